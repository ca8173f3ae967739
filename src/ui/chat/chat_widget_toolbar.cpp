/*
 * Lays out the row with the document access button and the send button. It decides nothing itself:
 * a menu choice is announced through access_selected and a send through send_requested. What the
 * row shows is set from outside, through update_access_mode and set_send_enabled, so picking a
 * mode in the menu does not by itself change the button.
 */
#include "ui/chat/chat_widget_toolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "ui/dock_widget.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

namespace {

// Texts are stored untranslated and go through tr() when shown. The order of the table has to
// match the values of doc_access_mode, or a mode would appear with another one's icon and text.
struct access_look {
  const char* icon;
  const char* text;
  const char* tool_tip;
};

// Indexed by the access mode's value.
constexpr access_look access_looks[] = {
    {"document-off", QT_TRANSLATE_NOOP("QWidget", "No document access"),
     QT_TRANSLATE_NOOP("QWidget", "Document access: No")},
    {"document-16", QT_TRANSLATE_NOOP("QWidget", "Read document"),
     QT_TRANSLATE_NOOP("QWidget", "Document access: Read")},
    {"document-edit-16", QT_TRANSLATE_NOOP("QWidget", "Write document"),
     QT_TRANSLATE_NOOP("QWidget", "Document access: Write")},
};

}  // namespace

chat_widget_toolbar::chat_widget_toolbar() : QWidget(nullptr) {
  setObjectName("chat_widget_toolbar");
  const int m = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(m / 2, 0, m / 2, 0);
  layout->setSpacing(0);

  auto* bar = new QToolBar;
  bar->setIconSize(QSize(16, 16));
  layout->addWidget(bar, 1);

  access_button_ = new QToolButton;
  access_button_->setAutoRaise(true);
  access_button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Reads the theme through ui_theme::theme_, so that must be set before a toolbar is created.
  access_button_->setFont(ui_theme::theme_->small_text_font());
  update_access_mode(text::doc_access_mode::none, access_button_->isEnabled());
  bar->addWidget(access_button_);

  access_menu_ = new QMenu(access_button_);
  // The mode is captured by value because the connected handler runs long after this lambda has
  // returned.
  const auto add_choice = [this](text::doc_access_mode mode) {
    const access_look& look = access_looks[static_cast<int>(mode)];
    QAction* action = access_menu_->addAction(load_icon(look.icon), tr(look.text));
    connect(action, &QAction::triggered, this, [this, mode] { access_selected(mode); });
  };
  // Read and edit is shown when set but cannot be chosen here.
  add_choice(text::doc_access_mode::none);
  add_choice(text::doc_access_mode::read);
  connect(access_button_, &QToolButton::clicked, this, [this] {
    access_menu_->exec(access_button_->mapToGlobal(access_button_->rect().bottomLeft()));
  });

  send_action_ = new QAction(load_icon("send"), tr("Send"), this);
  send_action_->setEnabled(false);
  connect(send_action_, &QAction::triggered, this, [this] { send_requested(); });
  auto* send_button = new QToolButton;
  // The button takes its icon, text and enabled state from the action, so set_send_enabled only
  // has to switch the action.
  send_button->setDefaultAction(send_action_);
  send_button->setAutoRaise(true);
  send_button->setIconSize(QSize(24, 24));
  layout->addWidget(send_button, 0);
}

void chat_widget_toolbar::paintEvent(QPaintEvent*) {
  paint_top_border_line(this);
}

void chat_widget_toolbar::set_send_enabled(bool enabled) {
  send_action_->setEnabled(enabled);
}

void chat_widget_toolbar::trigger_send() {
  // Takes the same path as a click on the button, ending in send_requested.
  send_action_->activate(QAction::Trigger);
}

void chat_widget_toolbar::update_access_mode(text::doc_access_mode mode, bool enabled) {
  // Applied before the range check, so a mode outside the table still switches the button on or
  // off but keeps the previous icon, text and tool tip. With three entries, 0 to 2 are shown and 3
  // returns early.
  access_button_->setEnabled(enabled);
  const int index = static_cast<int>(mode);
  if (index < 0 || index >= static_cast<int>(std::size(access_looks))) return;
  const access_look& look = access_looks[index];
  access_button_->setIcon(load_icon(look.icon));
  access_button_->setText(tr(look.text));
  access_button_->setToolTip(tr(look.tool_tip));
}

}  // namespace varnex::ui
