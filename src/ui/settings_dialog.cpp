/*
 * Builds a two-tab dialog that edits the text actions and the editor font, and applies both. Apply
 * compares the edited actions with the list: when they differ it starts an asynchronous update
 * that ends in finish_save, otherwise it saves the font at once. The font is saved only after the
 * actions went through, so a failed update never reaches save_app_settings.
 */
#include "ui/settings_dialog.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QObject>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/editor/actions_edit_widget.h"
#include "ui/font_select_widget.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

settings_dialog::settings_dialog(QWidget* parent, const ui_app_settings& settings,
                                 text_action_list& list)
    : async_dialog(buttons::ok_cancel_apply, parent),
      tabs_(new QTabWidget),
      actions_editor_(new actions_edit_widget(list.actions())),
      font_selector_(new font_select_widget(settings.font,
                                            QFontDatabase::systemFont(QFontDatabase::GeneralFont))),
      action_list_(list) {
  set_title(QObject::tr("Settings"));
  auto* body = new QWidget;
  auto* body_layout = new QVBoxLayout(body);
  body_layout->setContentsMargins(0, 0, 0, 0);
  body_layout->addWidget(tabs_);

  auto* actions_page = new QWidget;
  auto* actions_layout = new QVBoxLayout(actions_page);
  ui_theme::theme_->set_tab_content_margins(actions_layout);
  actions_layout->addWidget(actions_editor_);
  tabs_->addTab(actions_page, QObject::tr("Actions"));
  actions_editor_->changed.connect([this] { on_changed(); });

  auto* editor_page = new QWidget;
  auto* editor_layout = new QFormLayout(editor_page);
  ui_theme::theme_->set_tab_content_margins(editor_layout);
  auto* group = new QGroupBox(QObject::tr("Editor font"));
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(font_selector_);
  editor_layout->addRow(group);
  tabs_->addTab(editor_page, QObject::tr("Editor"));
  font_selector_->changed.connect([this] { on_changed(); });

  set_body_widget(body);
}

settings_dialog::~settings_dialog() {
  // A running save is cancelled: its completion never reaches this dialog.
  pending_save_.reset();
}

// Starts from a default-constructed object, so only the font comes from the dialog.
ui_app_settings settings_dialog::settings() const {
  ui_app_settings out;
  out.font = font_selector_->selected_font();
  return out;
}

bool settings_dialog::actions_changed() const {
  return action_list_.are_actions_changed(actions_editor_->actions());
}

bool settings_dialog::show_editor_font_select() {
  return false;
}

void settings_dialog::on_changed() {}

void settings_dialog::apply() {
  // A second Apply during an update is dropped; it would otherwise replace the handle of the
  // update still running.
  if (applying_) return;
  if (!actions_changed()) {
    save_app_settings(settings());
    on_changed();
    set_enabled(true);
    if (accept_after_apply) accept();
    return;
  }
  applying_ = true;
  // The tabs stay disabled until the result comes, so the font that finish_save reads is the one
  // the user saw when applying.
  tabs_->setEnabled(false);
  pending_save_ = action_list_.update_actions(
      actions_editor_->actions(),
      [this](const async::async_result<void>& result) { finish_save(result); });
}

void settings_dialog::finish_save(const async::async_result<void>& result) {
  // The operation has ended, so its handle is let go of here rather than reset, which the
  // destructor uses to cancel a running one.
  pending_save_.release();
  applying_ = false;
  tabs_->setEnabled(true);
  if (result.ok()) {
    save_app_settings(settings());
    on_changed();
    set_enabled(true);
    if (accept_after_apply) accept();
    return;
  }
  // Nothing is accepted on this path, even after Ok: the dialog stays open with the edits in
  // place.
  set_enabled(true);
  // The list still counts as unsaved, so Apply stays able to try again.
  on_changed();
  ui_theme::theme_->show_critical(
      nullptr, QObject::tr("Error"),
      QObject::tr("Can't save settings: ") + QString::fromStdU16String(result.error()));
}

}  // namespace varnex::ui
