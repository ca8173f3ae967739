/*
 * Turns a Qt key press into one operation of a controller, with copied and pasted text going
 * through the system clipboard. Editing keys are tried first, and what they don't claim goes on to
 * the copy, selection and movement keys. Both stages look up the platform's standard keys before
 * the raw key codes, so the order of the branches decides which meaning wins when a combination
 * fits several. A false result means that neither stage knew the key and the event's accepted flag
 * was left alone, which lets the caller pass it on.
 */
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

#include <optional>

#include "tmvc/position.h"
#include "tmvc_qt/chars.h"
#include "tmvc_qt/standard_keys.h"

namespace tmvc::qt::impl {

// Callers unpack this by position into ctrl, shift and alt. All three are bool, so reordering the
// fields would swap their meanings without a compile error.
struct key_modifiers {
  bool ctrl;
  bool shift;
  bool alt;
};

inline key_modifiers modifiers_of(const QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier),
          m.testFlag(Qt::AltModifier)};
}

// A copy or cut without a selection leaves the clipboard as it was, rather than emptying it.
inline void set_clipboard_text(const std::vector<char16_t>& chars) {
  if (!chars.empty()) QGuiApplication::clipboard()->setText(chars_to_qstring(chars));
}

// Copy, selection and movement keys. Each handled key accepts the event.
template <class Controller>
bool process_selection_key_event(Controller& c, QKeyEvent* event,
                                 std::optional<position> suggested) {
  const auto [ctrl, shift, alt] = modifiers_of(event);
  const int key = event->key();
  // Shift is left out of both tests: Alt+Up moves to the block start and Alt+Shift+Up selects up
  // to it. With Ctrl held as well they fail, and the key can reach do_up or do_down.
  const bool alt_up = alt && !ctrl && key == Qt::Key_Up;
  const bool alt_down = alt && !ctrl && key == Qt::Key_Down;
  const standard_keys keys(event);
  const auto is = [&keys](QKeySequence::StandardKey k) { return keys.has(k); };

  // In the paired calls below, false moves the caret and true extends the selection. Only line and
  // page moves take the suggested position, which is empty when the view has none to offer.
  if (is(QKeySequence::Copy)) {
    set_clipboard_text(c.copy());
  } else if (is(QKeySequence::SelectAll)) {
    c.select_all();
  } else if (is(QKeySequence::MoveToNextWord)) {
    c.move_next_word(false);
  } else if (is(QKeySequence::SelectNextWord)) {
    c.move_next_word(true);
  } else if (is(QKeySequence::MoveToPreviousWord)) {
    c.move_prev_word(false);
  } else if (is(QKeySequence::SelectPreviousWord)) {
    c.move_prev_word(true);
  } else if (is(QKeySequence::MoveToStartOfLine)) {
    c.move_line_start(false, suggested);
  } else if (is(QKeySequence::SelectStartOfLine)) {
    c.move_line_start(true, suggested);
  } else if (is(QKeySequence::MoveToEndOfLine)) {
    c.move_line_end(false, suggested);
  } else if (is(QKeySequence::SelectEndOfLine)) {
    c.move_line_end(true, suggested);
  } else if (is(QKeySequence::MoveToPreviousLine)) {
    c.move_prev_line(false, suggested);
  } else if (is(QKeySequence::SelectPreviousLine)) {
    c.move_prev_line(true, suggested);
  } else if (is(QKeySequence::MoveToNextLine)) {
    c.move_next_line(false, suggested);
  } else if (is(QKeySequence::SelectNextLine)) {
    c.move_next_line(true, suggested);
  } else if (is(QKeySequence::MoveToStartOfBlock)) {
    c.move_block_start(false);
  } else if (is(QKeySequence::SelectStartOfBlock)) {
    c.move_block_start(true);
  } else if (alt_up) {
    c.move_block_start(shift);
  } else if (is(QKeySequence::MoveToEndOfBlock)) {
    c.move_block_end(false);
  } else if (is(QKeySequence::SelectEndOfBlock)) {
    c.move_block_end(true);
  } else if (alt_down) {
    c.move_block_end(shift);
  } else if (is(QKeySequence::MoveToPreviousPage)) {
    c.move_prev_page(false, suggested);
  } else if (is(QKeySequence::SelectPreviousPage)) {
    c.move_prev_page(true, suggested);
  } else if (is(QKeySequence::MoveToNextPage)) {
    c.move_next_page(false, suggested);
  } else if (is(QKeySequence::SelectNextPage)) {
    c.move_next_page(true, suggested);
  } else if (key == Qt::Key_Home) {
    // The raw key rows get what no standard key above claimed. Where Ctrl+Home is bound to
    // MoveToStartOfDocument, for example, no branch asks for that key, so it arrives here with
    // ctrl set.
    c.do_home(ctrl, shift, alt);
  } else if (key == Qt::Key_End) {
    c.do_end(ctrl, shift, alt);
  } else if (key == Qt::Key_Left) {
    c.do_left(ctrl, shift, alt, suggested);
  } else if (key == Qt::Key_Up) {
    c.do_up(ctrl, shift, alt, suggested);
  } else if (key == Qt::Key_Right) {
    c.do_right(ctrl, shift, alt, suggested);
  } else if (key == Qt::Key_Down) {
    c.do_down(ctrl, shift, alt, suggested);
  } else if (key == Qt::Key_PageUp) {
    c.do_page_up(ctrl, shift, alt, suggested);
  } else if (key == Qt::Key_PageDown) {
    c.do_page_down(ctrl, shift, alt, suggested);
  } else {
    return false;
  }
  event->accept();
  return true;
}

// Editing keys, then the selection keys. Each handled key accepts the event.
template <class Controller>
bool process_edit_key_event(Controller& c, QKeyEvent* event, std::optional<position> suggested) {
  const auto [ctrl, shift, alt] = modifiers_of(event);
  const int key = event->key();
  const standard_keys keys(event);
  const auto is = [&keys](QKeySequence::StandardKey k) { return keys.has(k); };
  const QString text = event->text();
  // Meta counts here although key_modifiers doesn't carry it, so a shortcut held with Ctrl or Meta
  // isn't typed as text.
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);

  // Cut and Paste must stay above the Delete and Insert rows: where the platform binds
  // Shift+Delete to Cut, the raw Delete row would otherwise take it.
  if (is(QKeySequence::Cut)) {
    set_clipboard_text(c.cut());
  } else if (is(QKeySequence::Paste)) {
    // An empty clipboard pastes an empty text, which erases the selection.
    c.paste(QGuiApplication::clipboard()->text().toStdU16String());
  } else if (is(QKeySequence::Undo)) {
    c.undo();
  } else if (is(QKeySequence::Redo)) {
    c.redo();
  } else if (is(QKeySequence::DeleteStartOfWord)) {
    // With nothing to delete yet, the selection is first extended back by a word. The second test
    // covers a move that selected nothing, as may happen at the start of the text; the key still
    // counts as handled.
    if (!c.can_delete()) c.move_prev_word(true);
    if (c.can_delete()) c.delete_();
  } else if (is(QKeySequence::DeleteEndOfWord)) {
    if (!c.can_delete()) c.move_next_word(true);
    if (c.can_delete()) c.delete_();
  } else if (key == Qt::Key_Tab) {
    c.do_tab(ctrl, shift, alt);
  } else if (key == Qt::Key_Backtab) {
    // Qt reports Shift+Tab as a key of its own, so shift is passed as true whatever the modifiers
    // say.
    c.do_tab(ctrl, true, alt);
  } else if (key == Qt::Key_Backspace) {
    c.do_backspace(ctrl, shift, alt);
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    c.do_enter(ctrl, shift, alt);
  } else if (key == Qt::Key_Insert && !is(QKeySequence::Copy)) {
    // Ctrl+Insert is the platform's Copy key; it goes on to the copy row.
    c.do_insert(ctrl, shift, alt);
  } else if (key == Qt::Key_Delete) {
    c.do_delete(ctrl, shift, alt);
  } else if (!command && text.size() == 1 && text.front().isPrint()) {
    // Keys whose text is a control character, such as Escape, fail isPrint, and arrow keys carry
    // no text, so both go on to the selection keys.
    c.do_char(text.front().unicode());
  } else {
    // Returned directly, because that function accepts the event itself and an unknown key must
    // not reach the accept below.
    return process_selection_key_event(c, event, suggested);
  }
  event->accept();
  return true;
}

}  // namespace tmvc::qt::impl
