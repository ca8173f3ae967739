/*
 * Sends synthetic key, mouse, drag and input method events to the Qt view and checks that edits
 * and caret moves happen in the document and come back to the widget. Most tests take the same
 * path: load a text, make the view, place the caret, send an event, then compare the document with
 * the expected state. The call to mirrors() closes the loop by comparing the widget's lines,
 * caret, anchor and undo state with the document. Columns count UTF-16 units, so a character
 * outside the basic plane takes two.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QWidget>

#include <memory>
#include <vector>

#include "view_fixture.h"

namespace penlark_test {
namespace {

// A parent that records what reaches it from the view.
class parent_widget : public QWidget {
 public:
  // Key codes in order of arrival. Only presses are recorded, so the release that the fixture's
  // key() also sends adds nothing.
  std::vector<int> keys;
  int context_menus = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
  void contextMenuEvent(QContextMenuEvent*) override { ++context_menus; }
};

// Gives these tests a suite name of their own; gtest builds a new fixture, and with it a new
// document, for each test.
class text_view : public view_fixture {};

TEST_F(text_view, init_shows_the_document_and_its_caret) {
  load(u"first line\nsecond\n\nlast");
  // The anchor comes first and the caret second. Both are set before the view exists, so only its
  // construction can bring them to the widget.
  doc.set_pos_and_anchor({1, 2}, {3, 1});
  make_view();
  EXPECT_TRUE(mirrors());
  EXPECT_FALSE(view->isReadOnly());
  // The undo history belongs to the document. With its own stack on, the widget would record the
  // mirrored edits a second time.
  EXPECT_FALSE(view->document()->isUndoRedoEnabled());
}

TEST_F(text_view, typing_reaches_the_widget_through_the_document) {
  load(u"ab\ncd");
  make_view();
  doc.set_pos_move_anchor({0, 1});
  std::vector<std::string> seen;
  // Declared after seen, so the connection ends before the vector that its slot writes to is
  // destroyed.
  boost::signals2::scoped_connection c = doc.after_inserted.connect([&](const range&) {
    // The widget has the character by now; the caret is still the document's old one.
    seen.push_back(view->toPlainText().toStdString() + " " + to_string(doc.pos()));
  });
  type("x");
  // Exactly one entry: one typed character gives one notification, with the caret still at 0,1
  // although it ends at 0,2.
  EXPECT_EQ(seen, (std::vector<std::string>{"axb\ncd 0,1"}));
  EXPECT_EQ(doc.plain_text(), u"axb\ncd");
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  EXPECT_TRUE(mirrors());
  EXPECT_TRUE(doc.can_undo());
}

// What a keystroke costs the widget must not grow with its line: one typed character or its
// Backspace at the end of a long line is one change of one character in the widget's text.
TEST_F(text_view, a_keystroke_on_a_long_line_changes_one_character_of_the_widget) {
  load(std::u16string(30000, u'a'));
  make_view();
  doc.set_pos_move_anchor({0, 30000});
  std::vector<std::string> changes;
  // Connected after the load and the caret move, so that only the two keystrokes are recorded, as
  // position, removed count and added count.
  QObject::connect(view->document(), &QTextDocument::contentsChange, view.get(),
                   [&](int at, int removed, int added) {
                     changes.push_back(std::to_string(at) + " -" + std::to_string(removed) +
                                       " +" + std::to_string(added));
                   });
  type("x");
  key(Qt::Key_Backspace);
  // The x goes in at 30000 and Backspace takes it out at 30000. A view that rewrote the line would
  // report counts of about 30000 instead.
  EXPECT_EQ(changes, (std::vector<std::string>{"30000 -0 +1", "30000 -1 +0"}));
  EXPECT_TRUE(mirrors());
}

// One row: the state before the key, the key, and the state expected after it. Anchor and caret
// are separate fields so that the direction of a selection is checked too. The text views point at
// string literals, which outlive the table.
struct key_case {
  const char* name;
  std::u16string_view text;
  position anchor;
  position caret;
  int key;
  Qt::KeyboardModifiers mods;
  std::u16string_view text_after;
  position anchor_after;
  position caret_after;
};

TEST_F(text_view, editing_and_movement_keys) {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  // Some rows worth tracing: Return at column 3 of "  ab" copies the two leading spaces, so the
  // caret lands at {1, 2}. Ctrl+Backspace at column 7 of "one two three" removes columns 4 to 6
  // and leaves both spaces, while Ctrl+Delete at column 4 takes "two" with the space after it.
  // With a selection from 4 to 6, Ctrl+Backspace erases just "tw" and does not go on to a word
  // boundary.
  const std::vector<key_case> cases = {
      {"backspace", u"abc", {0, 2}, {0, 2}, Qt::Key_Backspace, none, u"ac", {0, 1}, {0, 1}},
      {"backspace joins lines",
       u"ab\ncd",
       {1, 0},
       {1, 0},
       Qt::Key_Backspace,
       none,
       u"abcd",
       {0, 2},
       {0, 2}},
      {"delete", u"abc", {0, 0}, {0, 0}, Qt::Key_Delete, none, u"bc", {0, 0}, {0, 0}},
      {"return", u"  ab", {0, 3}, {0, 3}, Qt::Key_Return, none, u"  a\n  b", {1, 2}, {1, 2}},
      {"enter", u"ab", {0, 1}, {0, 1}, Qt::Key_Enter, none, u"a\nb", {1, 0}, {1, 0}},
      {"tab", u"ab", {0, 1}, {0, 1}, Qt::Key_Tab, none, u"a\tb", {0, 2}, {0, 2}},
      {"backtab", u"a\tb", {0, 2}, {0, 2}, Qt::Key_Backtab, shift, u"ab", {0, 1}, {0, 1}},
      {"ctrl+backspace deletes the selection only",
       u"one two three",
       {0, 4},
       {0, 6},
       Qt::Key_Backspace,
       ctrl,
       u"one o three",
       {0, 4},
       {0, 4}},
      {"ctrl+backspace deletes back to the word start",
       u"one two three",
       {0, 7},
       {0, 7},
       Qt::Key_Backspace,
       ctrl,
       u"one  three",
       {0, 4},
       {0, 4}},
      {"ctrl+delete deletes to the next word",
       u"one two three",
       {0, 4},
       {0, 4},
       Qt::Key_Delete,
       ctrl,
       u"one three",
       {0, 4},
       {0, 4}},
      {"left", u"ab\ncd", {1, 0}, {1, 0}, Qt::Key_Left, none, u"ab\ncd", {0, 2}, {0, 2}},
      {"shift+right", u"ab", {0, 0}, {0, 0}, Qt::Key_Right, shift, u"ab", {0, 0}, {0, 1}},
      {"ctrl+right", u"one two", {0, 0}, {0, 0}, Qt::Key_Right, ctrl, u"one two", {0, 4}, {0, 4}},
      {"ctrl+shift+left",
       u"one two",
       {0, 7},
       {0, 7},
       Qt::Key_Left,
       ctrl | shift,
       u"one two",
       {0, 7},
       {0, 4}},
      {"home", u"abc", {0, 2}, {0, 2}, Qt::Key_Home, none, u"abc", {0, 0}, {0, 0}},
      {"shift+end", u"abc", {0, 1}, {0, 1}, Qt::Key_End, shift, u"abc", {0, 1}, {0, 3}},
      {"alt+down goes to the end of the line",
       u"abc\nd",
       {0, 1},
       {0, 1},
       Qt::Key_Down,
       Qt::AltModifier,
       u"abc\nd",
       {0, 3},
       {0, 3}},
      {"insert toggles overwrite, typing stays an insert",
       u"ab",
       {0, 0},
       {0, 0},
       Qt::Key_Insert,
       none,
       u"ab",
       {0, 0},
       {0, 0}},
  };
  // One view serves all rows, so each load below is also a reload under a live view.
  make_view();
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading a text is not relied on to reset overwrite mode; the Insert row is the last one, so
    // that its effect can still be checked after the loop.
    if (doc.is_overwrite_mode()) doc.do_insert(false, false, false);
    load(c.text);
    doc.set_pos_and_anchor(c.anchor, c.caret);
    EXPECT_TRUE(key(c.key, c.mods));
    // Converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(narrow(doc.plain_text()), narrow(c.text_after));
    EXPECT_EQ(to_string(doc.anchor_pos()), to_string(c.anchor_after));
    EXPECT_EQ(to_string(doc.pos()), to_string(c.caret_after));
    EXPECT_TRUE(mirrors());
  }
  // The last row left overwrite on with the caret at {0, 0} of "ab", so the typed X takes the
  // place of the a and gives "Xb".
  EXPECT_TRUE(doc.is_overwrite_mode());
  type("X");
  EXPECT_EQ(doc.plain_text(), u"Xb");
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, undo_redo_and_select_all_are_the_documents) {
  load(u"abc");
  make_view();
  doc.set_pos_move_anchor({0, 3});
  type("de");
  EXPECT_TRUE(key(QKeySequence::Undo));
  // Each typed letter is an undo step of its own: one undo of "de" takes back only the e.
  EXPECT_EQ(doc.plain_text(), u"abcd");
  EXPECT_TRUE(mirrors());
  EXPECT_TRUE(key(QKeySequence::Redo));
  EXPECT_EQ(doc.plain_text(), u"abcde");
  EXPECT_TRUE(mirrors());
  EXPECT_TRUE(key(QKeySequence::SelectAll));
  EXPECT_EQ(doc.selection_range(), (range{{0, 0}, {0, 5}}));
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, clipboard_keys) {
  // The clipboard is shared by the whole process and is not reset by the fixture, so the test puts
  // a known text there before it relies on one.
  QClipboard* clipboard = QGuiApplication::clipboard();
  load(u"one two");
  make_view();
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  EXPECT_TRUE(key(QKeySequence::Copy));
  EXPECT_EQ(clipboard->text(), "one");
  // Ctrl+Insert is a Copy binding too, ahead of the Insert key's own row.
  clipboard->setText("other");
  // The text was changed to "other" first; otherwise a key that copied nothing would still find
  // "one" there.
  EXPECT_TRUE(key(Qt::Key_Insert, Qt::ControlModifier));
  EXPECT_EQ(clipboard->text(), "one");
  EXPECT_FALSE(doc.is_overwrite_mode());

  // The caret moves to the end with no selection, so the paste adds "one" after "one two" and
  // replaces nothing.
  doc.set_pos_move_anchor({0, 7});
  EXPECT_TRUE(key(QKeySequence::Paste));
  EXPECT_EQ(doc.plain_text(), u"one twoone");
  EXPECT_TRUE(mirrors());

  // Columns 4 to 6 hold "two"; cutting them from "one twoone" leaves "one one" with the caret at
  // column 4, where the next cut starts.
  doc.set_pos_and_anchor({0, 4}, {0, 7});
  EXPECT_TRUE(key(QKeySequence::Cut));
  EXPECT_EQ(clipboard->text(), "two");
  EXPECT_EQ(doc.plain_text(), u"one one");
  EXPECT_TRUE(mirrors());

  // Without a selection, cut deletes the character after the caret as Delete does; neither
  // cut nor copy then empties the clipboard. An empty clipboard pastes an empty text, which
  // erases the selection.
  EXPECT_TRUE(key(QKeySequence::Cut));
  EXPECT_TRUE(key(QKeySequence::Copy));
  EXPECT_EQ(clipboard->text(), "two");
  // The cut took the o at column 4: "one one" became "one ne".
  EXPECT_EQ(doc.plain_text(), u"one ne");
  EXPECT_TRUE(mirrors());
  clipboard->clear();
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  EXPECT_TRUE(key(QKeySequence::Paste));
  // The selected "one" is gone and the caret is at column 0, which is where the two-line text goes
  // in next.
  EXPECT_EQ(doc.plain_text(), u" ne");
  EXPECT_FALSE(doc.has_selection());
  EXPECT_TRUE(mirrors());

  // Multi-line text comes back as lines.
  clipboard->setText("x\ny");
  EXPECT_TRUE(key(QKeySequence::Paste));
  EXPECT_EQ(doc.plain_text(), u"x\ny ne");
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, keys_the_document_does_not_handle_go_to_the_parent) {
  parent_widget parent;
  load(u"abc");
  make_view();
  // With a parent, Qt passes a key press that the view ignores on to parent_widget, where it can
  // be observed.
  view->setParent(&parent);
  const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_Escape, Qt::NoModifier},
      {Qt::Key_F5, Qt::NoModifier},
      {Qt::Key_Q, Qt::ControlModifier},
  };
  for (const auto& [k, mods] : keys) {
    // Escape and Ctrl+Q carry a control character as their text and F5 carries none. A view that
    // typed whatever text a key brings would insert the first two.
    const QString text =
        k == Qt::Key_Escape ? QString(QChar(0x1B)) : (k == Qt::Key_Q ? QString("\x11") : QString());
    key(k, mods, text);
  }
  // Comparing the whole list also proves the order and that no key arrived twice.
  EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_F5, Qt::Key_Q}));
  // Ctrl with a printable letter types nothing either.
  key(Qt::Key_B, Qt::ControlModifier, "b");
  EXPECT_EQ(doc.plain_text(), u"abc");
  EXPECT_TRUE(mirrors());
  // Detached before parent goes out of scope: a QWidget deletes its children, and the fixture's
  // unique_ptr would then delete the view again.
  view->setParent(nullptr);
}

TEST_F(text_view, characters_outside_the_basic_plane) {
  load(u"");
  make_view();
  const QString smile = QString::fromUcs4(U"\U0001F600", 1);
  ASSERT_EQ(smile.size(), 2);
  // A key press with a two-unit text is not accepted and types nothing; the same text committed by
  // an input method is inserted.
  EXPECT_FALSE(key(Qt::Key_unknown, Qt::NoModifier, smile));
  EXPECT_EQ(doc.plain_text(), u"");
  QInputMethodEvent commit;
  commit.setCommitString(smile);
  QCoreApplication::sendEvent(view.get(), &commit);
  EXPECT_EQ(doc.plain_text(), u"\U0001F600");
  // One visible character, but the caret moves by its two UTF-16 units.
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  EXPECT_TRUE(mirrors());
}

// Keys and clicks through the widget never stop between the halves of a surrogate pair, and
// Backspace and Delete take the pair whole.
TEST_F(text_view, keys_and_clicks_keep_surrogate_pairs_whole) {
  const std::u16string smile = u"\U0001F600";
  // The units are a at 0, the pairs at 1-2 and 3-4, and b at 5, so columns 2 and 4 are the ones
  // inside a pair.
  load(u"a" + smile + smile + u"b");
  make_view();
  doc.set_pos_move_anchor({0, 5});
  key(Qt::Key_Left);
  EXPECT_EQ(doc.pos(), (position{0, 3}));
  key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(doc.selection_range(), (range{{0, 1}, {0, 3}}));
  // Column 3 is both the end of the selection and one whole character to the right of the caret at
  // 1.
  key(Qt::Key_Right);
  EXPECT_EQ(doc.pos(), (position{0, 3}));
  EXPECT_TRUE(mirrors());
  // Backspace at 3 removes the first pair and leaves the caret at 1, right in front of the second,
  // which Delete then removes.
  key(Qt::Key_Backspace);
  EXPECT_EQ(doc.plain_text(), u"a" + smile + u"b");
  key(Qt::Key_Delete);
  EXPECT_EQ(doc.plain_text(), u"ab");
  EXPECT_TRUE(mirrors());

  load(u"x" + smile + u"y");
  // The offsets lie on both sides of the pair's left edge. Which neighbour a click picks depends
  // on the font, so the check only rules out column 2, the middle of the pair.
  for (const int dx : {-4, -1, 0, 1, 4}) {
    const QPoint at = point_of({0, 1}) + QPoint(dx, 0);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(doc.pos(), (position{0, 2})) << dx;
    EXPECT_TRUE(mirrors());
  }
}

TEST_F(text_view, input_method_text_goes_through_the_document) {
  load(u"hello world");
  make_view();
  // Composing over a selection removes the selected text, through the document.
  doc.set_pos_and_anchor({0, 0}, {0, 6});
  QInputMethodEvent preedit("wo", {});
  QCoreApplication::sendEvent(view.get(), &preedit);
  EXPECT_EQ(doc.plain_text(), u"world");
  EXPECT_TRUE(mirrors());
  // The composed text lives only in the block's layout. It is in neither the widget's text nor the
  // document, so mirrors() holds while it is shown.
  EXPECT_EQ(view->textCursor().block().layout()->preeditAreaText(), "wo");

  // A commit that replaces text before the caret.
  doc.set_pos_move_anchor({0, 5});
  QInputMethodEvent replace;
  // The replacement starts 2 units before the caret and is 2 long: from column 5 that is "ld" at 3
  // and 4, which turns "world" into "worLD!".
  replace.setCommitString("LD!", -2, 2);
  QCoreApplication::sendEvent(view.get(), &replace);
  EXPECT_EQ(doc.plain_text(), u"worLD!");
  EXPECT_TRUE(mirrors());
  // The commit takes two undo steps to reverse, and the two bring back "world", not the "hello "
  // erased earlier.
  doc.undo();
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"world");

  // A selection that the input method asks for is the document's selection.
  QInputMethodEvent select("", {{QInputMethodEvent::Selection, 1, 3, QVariant()}});
  // Start 1 and length 3 put the anchor at 1 and the caret at 4.
  QCoreApplication::sendEvent(view.get(), &select);
  EXPECT_EQ(doc.anchor_pos(), (position{0, 1}));
  EXPECT_EQ(doc.pos(), (position{0, 4}));
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, vertical_moves_keep_the_pixel_column) {
  const QFontMetrics metrics(QApplication::font());
  // In a fixed-width font, pixel and character columns agree, and the column below 8 expected
  // further down could not occur.
  if (metrics.horizontalAdvance('i') == metrics.horizontalAdvance('W'))
    GTEST_SKIP() << "needs a proportional font";
  load(u"iiiiiiii\nWWWWWWWW\nab\niiiiiiii");
  make_view();
  doc.set_pos_move_anchor({0, 8});
  // By pixels, the end of eight narrow letters lies within the wide ones.
  EXPECT_TRUE(key(QKeySequence::MoveToNextLine));
  const position under = doc.pos();
  EXPECT_EQ(under.line, 1u);
  EXPECT_LT(under.column, 8u);
  // Across a short line and back out, the first column is kept.
  EXPECT_TRUE(key(QKeySequence::MoveToNextLine));
  EXPECT_EQ(doc.pos().line, 2u);
  EXPECT_TRUE(key(QKeySequence::MoveToNextLine));
  EXPECT_EQ(doc.pos(), (position{3, 8}));
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  EXPECT_EQ(doc.pos(), under);
  EXPECT_TRUE(mirrors());

  // Any other key forgets it: from one letter in, a move down lands one letter in.
  doc.set_pos_move_anchor({2, 2});
  EXPECT_TRUE(key(QKeySequence::MoveToNextLine));
  // Left is the key that clears the kept column; the move up then starts from where the caret is
  // now.
  EXPECT_TRUE(key(Qt::Key_Left));
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  const position after_left = doc.pos();
  EXPECT_EQ(after_left.line, 2u);
  EXPECT_LE(after_left.column, 2u);
  // So does a mouse press.
  doc.set_pos_move_anchor({3, 8});
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  // The move up before this press kept the column of {3, 8}. The press must drop it, or the two
  // moves up would end far to the right of column 1.
  mouse(QEvent::MouseButtonPress, point_of({3, 1}), Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, point_of({3, 1}), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(doc.pos(), (position{3, 1}));
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  EXPECT_TRUE(key(QKeySequence::MoveToPreviousLine));
  EXPECT_LE(doc.pos().column, 1u);

  // Without wrapping there is no suggestion, and the document keeps its own column.
  view->setLineWrapMode(view_type::NoWrap);
  EXPECT_FALSE(view->suggested_page_up_down_pos(false).has_value());
  EXPECT_FALSE(view->suggested_left_right_pos(true).has_value());
  doc.set_pos_move_anchor({0, 8});
  EXPECT_TRUE(key(QKeySequence::MoveToNextLine));
  // The document counts characters: column 8 stays 8, where the pixel rule gave a column below 8
  // for the same move.
  EXPECT_EQ(doc.pos(), (position{1, 8}));
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, page_moves_go_by_the_viewport) {
  std::u16string text;
  for (int i = 0; i < 200; ++i)
    text += u"line\n";
  load(text);
  make_view();
  const int spacing = QFontMetrics(view->font()).lineSpacing();
  // A page is the viewport less one line, in whole lines: with a height of 300 and a spacing of
  // 15, (300 - 15) / 15 gives 19.
  const int lines_per_page = (view->viewport()->height() - spacing) / spacing;
  // With a smaller page, the tolerance of one line below would accept a move that barely happened.
  ASSERT_GT(lines_per_page, 2);
  doc.set_pos_move_anchor({10, 2});
  // Asked before the key is sent, because the suggestion depends on the current caret.
  const auto suggested = view->suggested_page_up_down_pos(false);
  ASSERT_TRUE(suggested.has_value());
  EXPECT_NEAR(double(suggested->line), 10.0 + lines_per_page, 1.0);
  EXPECT_TRUE(key(QKeySequence::MoveToNextPage));
  EXPECT_EQ(doc.pos(), *suggested);
  EXPECT_TRUE(key(QKeySequence::SelectPreviousPage));
  EXPECT_EQ(doc.anchor_pos(), *suggested);
  EXPECT_NEAR(double(doc.pos().line), 10.0, 1.0);
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, wrapped_line_home_and_end_go_by_the_visual_line) {
  std::u16string long_line;
  // 60 times 5 makes 300 characters on one document line, which has to wrap in a view 420 pixels
  // wide. The next assertion makes sure that it did.
  for (int i = 0; i < 60; ++i)
    long_line += u"word ";
  load(long_line);
  make_view();
  ASSERT_GT(view->document()->firstBlock().layout()->lineCount(), 1);
  doc.set_pos_move_anchor({0, 0});
  EXPECT_TRUE(key(QKeySequence::MoveToEndOfLine));
  const position end_of_first = doc.pos();
  EXPECT_GT(end_of_first.column, 0u);
  // The document's own line end would be column 300, so a smaller column shows that End stopped at
  // the wrap.
  EXPECT_LT(end_of_first.column, long_line.size());
  EXPECT_TRUE(mirrors());
  // Steps from the end of the first visual line into the second, so that Home has a visual start
  // other than column 0 to go to.
  EXPECT_TRUE(key(Qt::Key_Right));
  EXPECT_TRUE(key(QKeySequence::MoveToStartOfLine));
  EXPECT_GT(doc.pos().column, 0u);
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, mouse) {
  load(u"one two three\nsecond line");
  make_view();
  // Press, drag and release select.
  EXPECT_TRUE(mouse(QEvent::MouseButtonPress, point_of({0, 4}), Qt::LeftButton, Qt::LeftButton));
  // In a move the changed button is none and the held one comes last; in the release it is the
  // other way round.
  EXPECT_TRUE(mouse(QEvent::MouseMove, point_of({1, 3}), Qt::NoButton, Qt::LeftButton));
  EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, point_of({1, 3}), Qt::LeftButton, Qt::NoButton));
  EXPECT_EQ(doc.anchor_pos(), (position{0, 4}));
  EXPECT_EQ(doc.pos(), (position{1, 3}));
  EXPECT_TRUE(mirrors());
  // A move without the button selects nothing.
  mouse(QEvent::MouseMove, point_of({0, 1}), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(doc.pos(), (position{1, 3}));
  // A double click selects the word.
  EXPECT_TRUE(mouse(QEvent::MouseButtonDblClick, point_of({0, 5}), Qt::LeftButton, Qt::LeftButton));
  // The word "two" covers columns 4 to 6, and the range ends behind it at 7, without the following
  // space.
  EXPECT_EQ(doc.selection_range(), (range{{0, 4}, {0, 7}}));
  EXPECT_TRUE(mirrors());
  mouse(QEvent::MouseButtonRelease, point_of({0, 5}), Qt::LeftButton, Qt::NoButton);
  // A right-button press moves neither caret.
  mouse(QEvent::MouseButtonPress, point_of({1, 8}), Qt::RightButton, Qt::RightButton);
  mouse(QEvent::MouseButtonRelease, point_of({1, 8}), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(doc.selection_range(), (range{{0, 4}, {0, 7}}));
  EXPECT_TRUE(mirrors());
}

// On Linux the widget pastes the primary selection on a middle click by itself; the view
// pastes it through the document when the platform has one, and never lets the widget do it.
TEST_F(text_view, middle_click_never_edits_the_widget_alone) {
  load(u"abc");
  make_view();
  QGuiApplication::clipboard()->setText("sel", QClipboard::Selection);
  // Platforms without a primary selection have nothing to paste, so the expected text depends on
  // this.
  const bool has_selection_clipboard = QGuiApplication::clipboard()->supportsSelection();
  mouse(QEvent::MouseButtonPress, point_of({0, 1}), Qt::MiddleButton, Qt::MiddleButton);
  EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, point_of({0, 1}), Qt::MiddleButton, Qt::NoButton));
  // The paste goes to the clicked column 1, between a and b, wherever the caret was.
  EXPECT_EQ(doc.plain_text(), has_selection_clipboard ? u"aselbc" : u"abc");
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, drops_are_pasted_through_the_document) {
  load(u"one two");
  make_view();
  QMimeData data;
  data.setText("NEW ");
  const QPoint at = point_of({0, 4});
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  // Enter, move and drop are sent in the order of a real drag, all to the viewport, where the
  // widget gets its drag events.
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &move);
  EXPECT_TRUE(mirrors());  // hovering moves no cursor
  QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Both actions were offered. Answering with a move would tell the source to remove its own text.
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the source keeps its text
  EXPECT_EQ(doc.plain_text(), u"one NEW two");
  EXPECT_TRUE(mirrors());
  // The whole drop is a single undo step.
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"one two");
  EXPECT_TRUE(mirrors());

  QMimeData image;
  // There is no text in this data, so the view has nothing to paste and must refuse the drag at
  // its start.
  image.setData("image/png", "\x89PNG");
  QDragEnterEvent refused(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(text_view, the_widgets_own_context_menu_never_opens) {
  parent_widget parent;
  parent.resize(420, 300);
  load(u"abc");
  make_view();
  view->setParent(&parent);
  parent.show();
  // Giving a widget a new parent hides it, so the view is shown again after parent.
  view->show();
  view->setFocus();
  QContextMenuEvent e(QContextMenuEvent::Mouse, point_of({0, 1}),
                      view->viewport()->mapToGlobal(point_of({0, 1})));
  QCoreApplication::sendEvent(view->viewport(), &e);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Exactly one: the view leaves the event to its parent and does not handle it itself.
  EXPECT_EQ(parent.context_menus, 1);
  // As above, the fixture owns the view, so it must leave parent before parent is destroyed.
  view->setParent(nullptr);
}

TEST_F(text_view, in_place_overwrite_stays_on_its_line) {
  load(u"ab\ncd");
  make_view();
  doc.set_pos_and_anchor({1, 0}, {1, 1});
  doc.replace(position{0, 1}, u"xyz");
  // Only b is left to overwrite after column 1; x takes its place, and y and z extend the line
  // without eating the line break or "cd".
  EXPECT_EQ(doc.plain_text(), u"axyz\ncd");
  EXPECT_TRUE(mirrors());
  doc.replace(position{0, 0}, u"Q");
  EXPECT_EQ(doc.plain_text(), u"Qxyz\ncd");
  EXPECT_TRUE(mirrors());
  doc.undo();
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"ab\ncd");
  EXPECT_TRUE(mirrors());
}

// Qt's text cursor breaks a block at U+FDD0 and U+FDD1; the widget shows them as U+FFFD so
// that its blocks stay the document's lines.
TEST_F(text_view, frame_marks_keep_lines_one_to_one) {
  load(u"a\uFDD0b\nc");
  make_view();
  EXPECT_EQ(view->document()->blockCount(), 2);
  // The widget's text differs from the document's here, so this test compares both by hand and not
  // with mirrors().
  EXPECT_EQ(view->document()->firstBlock().text(), QString::fromUtf16(u"a\uFFFDb"));
  // An insert must replace the marks as a load does. One unit stands for one unit, so columns stay
  // equal on both sides.
  doc.insert({1, 1}, u"\uFDD1d");
  EXPECT_EQ(view->document()->blockCount(), 2);
  EXPECT_EQ(view->document()->lastBlock().text(), QString::fromUtf16(u"c\uFFFDd"));
  EXPECT_EQ(doc.plain_text(), u"a\uFDD0b\nc\uFDD1d");
  doc.set_pos_move_anchor({1, 3});
  type("e");
  EXPECT_EQ(view->document()->lastBlock().text(), QString::fromUtf16(u"c\uFFFDde"));
}

// Qt moves a cursor at the insertion point behind the new text; the document keeps a caret or
// anchor there in front of it and signals no selection change.
TEST_F(text_view, text_inserted_at_the_caret_or_anchor) {
  load(u"abcd\nefgh");
  make_view();
  doc.set_pos_and_anchor({0, 2}, {0, 0});
  // The insert position is the anchor's, and the new text has a line break: an anchor carried
  // along would end up at {1, 1}.
  doc.insert({0, 2}, u"XY\nZ");
  EXPECT_EQ(doc.anchor_pos(), (position{0, 2}));
  EXPECT_TRUE(mirrors());
  // With this off, the document also leaves a caret at the insertion point in front of the new
  // text, so the widget's cursor has to be put back.
  doc.set_move_pos_after_insert(false);
  doc.set_pos_and_anchor({1, 1}, {1, 1});
  doc.insert({1, 1}, u"Q");
  EXPECT_EQ(doc.pos(), (position{1, 1}));
  EXPECT_TRUE(mirrors());
}

TEST_F(text_view, the_view_goes_before_the_document) {
  load(u"abc");
  make_view();
  // From here on, a signal still connected to the view would call into a destroyed object.
  view.reset();
  doc.insert({0, 0}, u"x");
  doc.set_pos_move_anchor({0, 2});
  EXPECT_EQ(doc.plain_text(), u"xabc");
}

TEST_F(text_view, loading_a_new_text_is_mirrored) {
  load(u"old text\nhere");
  make_view();
  doc.set_pos_move_anchor({1, 2});
  // The caret was set in the old text; the widget must follow to wherever the document puts it in
  // the new one.
  load(u"new\ntext\nlines");
  EXPECT_TRUE(mirrors());
  // An empty text is still one line in the document, as it is one block in the widget.
  load(u"");
  EXPECT_TRUE(mirrors());
}

}  // namespace
}  // namespace penlark_test
