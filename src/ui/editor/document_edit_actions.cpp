/*
 * Ties one set of edit actions to the text of whichever document is loaded and selected. The
 * constructor gives each action its icon, label, shortcuts and command from one table. Signals
 * from the document manager, the current text and the clipboard all end in update_state, which
 * sets the enabled flags afresh. Menus and toolbars get the same action objects, so one update
 * shows in all of them.
 */
#include "ui/editor/document_edit_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>

#include <functional>

#include "documents/ai_text_document.h"
#include "documents/document_kind.h"
#include "documents/document_manager.h"
#include "text/text_document.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

QString clipboard_text() {
  return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void set_clipboard_text(const text::text_document::chars_type& text) {
  // Reads the characters as QChar, so they must be 16-bit units stored in one block. QString
  // copies them, and the text may go afterwards.
  QGuiApplication::clipboard()->setText(
      QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())),
      QClipboard::Clipboard);
}

// Uses the same copy() as the Copy command but leaves the clipboard alone, so starting a search
// does not replace what the user copied.
wstring selected_text(const text::text_document& doc) {
  const text::text_document::chars_type chars = doc.copy();
  return wstring(chars.begin(), chars.end());
}

}  // namespace

document_edit_actions::document_edit_actions(document_manager& manager) : manager_(manager) {
  struct spec {
    QAction& action;
    const char* text;
    const char* icon;
    QKeySequence::StandardKey key;
    std::function<void(ai_text_document&)> command;
  };
  // QT_TRANSLATE_NOOP only marks a label for the translation tools. The lookup happens in the loop
  // below, under the same context.
  const spec specs[] = {
      {undo_, QT_TRANSLATE_NOOP("", "Undo"), "undo", QKeySequence::Undo,
       [](ai_text_document& d) { d.text_doc().undo(); }},
      {redo_, QT_TRANSLATE_NOOP("", "Redo"), "redo", QKeySequence::Redo,
       [](ai_text_document& d) { d.text_doc().redo(); }},
      {cut_, QT_TRANSLATE_NOOP("", "Cut"), "cut", QKeySequence::Cut,
       [](ai_text_document& d) { set_clipboard_text(d.text_doc().cut()); }},
      {copy_, QT_TRANSLATE_NOOP("", "Copy"), "copy", QKeySequence::Copy,
       [](ai_text_document& d) { set_clipboard_text(d.text_doc().copy()); }},
      {paste_, QT_TRANSLATE_NOOP("", "Paste"), "paste", QKeySequence::Paste,
       [](ai_text_document& d) { d.text_doc().paste(clipboard_text().toStdU16String()); }},
      {delete_, QT_TRANSLATE_NOOP("", "Delete"), "delete", QKeySequence::Delete,
       [](ai_text_document& d) { d.text_doc().delete_(); }},
      {select_all_, QT_TRANSLATE_NOOP("", "Select All"), "select-all", QKeySequence::SelectAll,
       [](ai_text_document& d) { d.text_doc().select_all(); }},
      {find_, QT_TRANSLATE_NOOP("", "Find"), "search", QKeySequence::Find,
       [](ai_text_document& d) { d.find_requested(selected_text(d.text_doc())); }},
      {replace_, QT_TRANSLATE_NOOP("", "Replace"), "find-replace", QKeySequence::Replace,
       [](ai_text_document& d) { d.replace_requested(selected_text(d.text_doc())); }},
  };
  for (const spec& s : specs) {
    s.action.setIcon(load_icon(QString::fromLatin1(s.icon)));
    s.action.setText(QCoreApplication::translate("", s.text));
    // A platform may bind several keys to one command, so the whole list is set, not just the
    // first.
    QList<QKeySequence> keys = QKeySequence::keyBindings(s.key);
    // Some platforms have no standard replace key.
    if (keys.isEmpty() && s.key == QKeySequence::Replace)
      keys = {QKeySequence(Qt::CTRL | Qt::Key_H)};
    s.action.setShortcuts(keys);
    // The command is copied because the table ends with the constructor. The document is looked up
    // when the action fires, so no action holds on to an old one.
    QObject::connect(&s.action, &QAction::triggered, [this, command = s.command] {
      if (ai_text_document* doc = current()) command(*doc);
    });
  }
  loaded_document_ = manager_.selected_loaded_document_changed.connect(
      [this](document* doc) { on_loaded_document_changed(doc); });
  // Asking the clipboard goes to the display server (a round trip on X11): it is asked when it
  // changes, not on every move of the caret.
  clipboard_has_text_ = !clipboard_text().isEmpty();
  // The clipboard object outlives this one, so the connection is kept for the destructor to cut.
  // Otherwise the lambda would run with a dead this.
  clipboard_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
    clipboard_has_text_ = !clipboard_text().isEmpty();
    update_state();
  });
  // The signal reports only later changes, so the document already loaded is taken up here. This
  // comes last because update_state reads clipboard_has_text_.
  on_loaded_document_changed(manager_.selected_loaded_document());
}

document_edit_actions::~document_edit_actions() {
  QObject::disconnect(clipboard_);
}

// Asked afresh on each use. Null means there is no document these commands can work on, and both
// callers test for it.
ai_text_document* document_edit_actions::current() const {
  return assistant_text_document(manager_.selected_loaded_document());
}

// Works from the present state, not from the signal that led here, so it can be called at any time
// after construction.
void document_edit_actions::update_state() {
  ai_text_document* doc = current();
  if (!doc) {
    for (QAction* a :
         {&undo_, &redo_, &cut_, &copy_, &paste_, &delete_, &select_all_, &find_, &replace_})
      a->setEnabled(false);
    return;
  }
  const text::text_document& text = doc->text_doc();
  undo_.setEnabled(text.can_undo());
  redo_.setEnabled(text.can_redo());
  cut_.setEnabled(text.can_cut());
  copy_.setEnabled(text.can_copy());
  delete_.setEnabled(text.can_delete());
  paste_.setEnabled(clipboard_has_text_);
  // These three need only a document, whatever its selection or undo history.
  select_all_.setEnabled(true);
  find_.setEnabled(true);
  replace_.setEnabled(true);
}

void document_edit_actions::on_loaded_document_changed(document* doc) {
  // Dropped first in every case, so a document that is no longer loaded cannot drive the actions.
  // The assignments below would replace them only when the new one is a text document.
  can_undo_.disconnect();
  can_redo_.disconnect();
  selection_.disconnect();
  if (ai_text_document* text_doc = assistant_text_document(doc)) {
    text::text_document& text = text_doc->text_doc();
    can_undo_ = text.can_undo_changed.connect([this] { update_state(); });
    can_redo_ = text.can_redo_changed.connect([this] { update_state(); });
    selection_ = text.selection_changed.connect([this] { update_state(); });
  }
  update_state();
}

// QWidget has addAction but no addSeparator, which QMenu and QToolBar each define for themselves,
// so the caller passes that step in. Adding an action does not transfer its ownership.
template <typename Add>
void document_edit_actions::add_all(Add add_separator, QWidget* to) {
  to->addAction(&undo_);
  to->addAction(&redo_);
  add_separator();
  for (QAction* a : {&cut_, &copy_, &paste_, &delete_})
    to->addAction(a);
  add_separator();
  to->addAction(&select_all_);
}

void document_edit_actions::add_main_menu_actions(QMenu* menu) {
  // The context menu's seven actions come first, and Find and Replace follow as a group of their
  // own.
  add_context_menu_actions(menu);
  menu->addSeparator();
  menu->addAction(&find_);
  menu->addAction(&replace_);
}

void document_edit_actions::add_main_toolbar_actions(QToolBar* toolbar) {
  add_all([toolbar] { toolbar->addSeparator(); }, toolbar);
  toolbar->addSeparator();
  toolbar->addAction(&find_);
  toolbar->addAction(&replace_);
}

void document_edit_actions::add_context_menu_actions(QMenu* menu) {
  add_all([menu] { menu->addSeparator(); }, menu);
}

}  // namespace varnex::ui
