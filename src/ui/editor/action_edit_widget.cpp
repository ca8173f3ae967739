/*
 * Shows one text action record in a set of editors and reads it back from them. Records enter
 * through set_action, set_info or clear, which all pass through fill, and leave through info,
 * which builds a fresh record from what the editors hold. User edits end in the changed signal,
 * while filling_ mutes it as code sets the editors. The combo boxes carry no values of their own,
 * so the index functions must agree with the order of the entries in the constructor.
 */
#include "ui/editor/action_edit_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSizePolicy>

#include "ui/auto_hide_scrollbars.h"
#include "ui/editor/icon_select_widget.h"
#include "ui/editor/key_combination_edit.h"
#include "ui/icon_loader.h"
#include "ui/plain_text_edit.h"

namespace varnex::ui {
namespace {

struct combo_entry {
  const char* text;
  const char* tooltip;
};

QComboBox* make_combo(std::initializer_list<combo_entry> entries) {
  auto* combo = new QComboBox;
  for (const combo_entry& entry : entries) {
    combo->addItem(QIcon(), QWidget::tr(entry.text));
    combo->setItemData(combo->count() - 1, QWidget::tr(entry.tooltip), Qt::ToolTipRole);
  }
  return combo;
}

int type_index(action_type type) {
  switch (type) {
    case action_type::insert:
      return 1;
    case action_type::insert_after:
      return 2;
    case action_type::rewrite:
      break;
  }
  return 0;
}

// The inverse of type_index; index 0 and the -1 of a combo with nothing selected both give
// rewrite.
action_type type_at(int index) {
  switch (index) {
    case 1:
      return action_type::insert;
    case 2:
      return action_type::insert_after;
    default:
      return action_type::rewrite;
  }
}

// document_write has no entry and shows as index 0, the same as none; fill records the real mode
// in kept_access_ so that access_mode can still return it.
int access_index(text_action_access_mode mode) {
  switch (mode) {
    case text_action_access_mode::context:
      return 1;
    case text_action_access_mode::document_read:
      return 2;
    case text_action_access_mode::none:
    case text_action_access_mode::document_write:
      break;
  }
  return 0;
}

text_action_access_mode access_at(int index) {
  switch (index) {
    case 1:
      return text_action_access_mode::context;
    case 2:
      return text_action_access_mode::document_read;
    default:
      return text_action_access_mode::none;
  }
}

}  // namespace

action_edit_widget::action_edit_widget(QWidget* parent)
    : form_widget(parent, true, -1),
      name_(new QLineEdit),
      type_(make_combo({
          {"Rewrite text", "Rewrite selected text in place. Requires text selection."},
          {"Insert text", "Generate and insert text at cursor, or replace selection."},
          {"Insert text after",
           "Generate text and insert it after the selection. Requires text selection."},
      })),
      access_(make_combo({
          {"None",
           "Action runs without chat context and document access. The AI sees only the selected "
           "text."},
          {"Chat context", "The AI sees the chat conversation, but has no document access."},
          {"Read document",
           "The AI can read the full document using tools before generating its result."},
      })),
      prompt_(new plain_text_edit),
      icon_(new icon_select_widget),
      shortcut_(new key_combination_edit),
      toolbar_(new QCheckBox(QWidget::tr("Display in toolbar"))) {
  add_row(QWidget::tr("Name:"), name_);
  connect(name_, &QLineEdit::textChanged, name_, [this] { emit_changed(); });

  add_row(QWidget::tr("Type:"), type_);
  connect(type_, &QComboBox::currentIndexChanged, type_, [this] { emit_changed(); });

  add_row(QWidget::tr("Context access:"), access_);
  connect(access_, &QComboBox::currentIndexChanged, access_, [this] {
    // Outside fill an index change is a new choice, so the kept mode gives way and access_mode
    // reads the combo again.
    if (!filling_) kept_access_.reset();
    emit_changed();
  });

  add_row(QWidget::tr("Icon:"), icon_);
  icon_->changed.connect([this] { on_icon_changed(); });

  add_row(QWidget::tr("Shortcut:"), shortcut_);
  // The clear button sits in the line edit inside the shortcut editor; if none is found,
  // clear_shortcut_ stays null and update_clear_shortcut does nothing.
  if (auto* line = shortcut_->findChild<QLineEdit*>()) {
    clear_shortcut_ =
        line->addAction(load_icon(QStringLiteral("delete-16")), QLineEdit::TrailingPosition);
    clear_shortcut_->setToolTip(QWidget::tr("Clear shortcut"));
    connect(clear_shortcut_, &QAction::triggered, shortcut_, [this] { shortcut_->clear(); });
  }
  // The signal is connected only below, so the button's first state is set by hand: hidden while
  // there is no shortcut.
  update_clear_shortcut();
  connect(shortcut_, &QKeySequenceEdit::keySequenceChanged, shortcut_, [this] {
    update_clear_shortcut();
    emit_changed();
  });

  toolbar_->setEnabled(false);
  add_widget(toolbar_);
  connect(toolbar_, &QCheckBox::toggled, toolbar_, [this] { emit_changed(); });

  QSizePolicy policy = prompt_->sizePolicy();
  policy.setVerticalStretch(1);
  prompt_->setSizePolicy(policy);
  add_row(QWidget::tr("Prompt:"), prompt_);
  install_auto_hide_scrollbars(prompt_);
  connect(prompt_, &QPlainTextEdit::textChanged, prompt_, [this] { emit_changed(); });
}

action_edit_widget::~action_edit_widget() {
  // Listeners are dropped before the members and then the child editors are destroyed, so tearing
  // the form down calls no slot.
  changed.disconnect_all_slots();
}

void action_edit_widget::emit_changed() {
  if (!filling_) changed();
}

void action_edit_widget::update_clear_shortcut() {
  if (clear_shortcut_) clear_shortcut_->setVisible(!shortcut_->keySequence().isEmpty());
}

// An icon choice also decides the toolbar flag: setting an icon checks the box, removing it
// unchecks it. filling_ mutes the toggled signal this causes, so listeners get one changed, sent
// when box and icon already agree.
void action_edit_widget::on_icon_changed() {
  filling_ = true;
  const bool has_icon = icon_->icon().has_value();
  toolbar_->setEnabled(has_icon);
  toolbar_->setChecked(has_icon);
  filling_ = false;
  changed();
}

void action_edit_widget::fill(const text_action_info& info, bool toolbar_checked) {
  filling_ = true;
  name_->setText(QString::fromStdU16String(info.name));
  type_->setCurrentIndex(type_index(info.type));
  access_->setCurrentIndex(access_index(info.access_mode));
  // With document_write the combo stands at 0 and the optional holds the mode; for the other modes
  // it must be empty, or access_mode would return the value left from the previous record.
  kept_access_.reset();
  if (info.access_mode == text_action_access_mode::document_write) kept_access_ = info.access_mode;
  prompt_->setPlainText(QString::fromStdU16String(info.prompt));
  icon_->set_icon(info.icon);
  shortcut_->setKeySequence(QKeySequence::fromString(QString::fromStdU16String(info.shortcut),
                                                     QKeySequence::PortableText));
  toolbar_->setEnabled(info.icon.has_value());
  toolbar_->setChecked(toolbar_checked);
  filling_ = false;
}

void action_edit_widget::set_action(const text_action* action) {
  if (!action) return clear();
  fill(action->info(), action->display_in_toolbar());
}

void action_edit_widget::set_info(const text_action_info& info) {
  // A toolbar flag without an icon is shown unchecked, so info then returns it as false.
  fill(info, info.icon.has_value() && info.display_in_toolbar);
}

void action_edit_widget::clear() {
  fill(text_action_info{}, false);
}

text_action_access_mode action_edit_widget::access_mode() const {
  // The kept mode wins: for a document_write record the combo alone would give none.
  return kept_access_.value_or(access_at(access_->currentIndex()));
}

text_action_info action_edit_widget::info() const {
  text_action_info info;
  info.name = name_->text().toStdU16String();
  info.prompt = prompt_->toPlainText().toStdU16String();
  info.icon = icon_->icon();
  info.shortcut = shortcut_->keySequence().toString(QKeySequence::PortableText).toStdU16String();
  info.display_in_toolbar = toolbar_->isChecked();
  info.type = type_at(type_->currentIndex());
  info.access_mode = access_mode();
  return info;
}

QSize action_edit_widget::sizeHint() const {
  // The width is fifty times that of an x: at 7 pixels each, the form asks for 350.
  return QSize(50 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')),
               form_widget::sizeHint().height());
}

}  // namespace varnex::ui
