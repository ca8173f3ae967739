#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolBar>
#include <QWheelEvent>

#include <string>

#include "editor_fixture.h"
#include "event_wait.h"
#include "ui/editor/text_action_widgets.h"
#include "ui/editor/text_rewrite_widget.h"

namespace penlark_test {
namespace {

class text_document_view_test : public editor_fixture {
 protected:
  // Sizes the view so that the area between its frame and the scroll bar is `width` wide.
  void set_area_width(int width, int height = 500) {
    const int bar = view->width() - view->content_area_width();
    view->resize(width + bar, height);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->content_area_width(), width);
  }

  // Where the text column stands in the area: the first character's left edge, the right
  // edge of a wrapped line, and the first line's top.
  struct column {
    int left;
    int right;
    int top;
  };
  column measured_column() {
    const QTextBlock block = view->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const int x0 = view->viewport()->x();
    const QRect first = view->cursorRect(cursor_at({0, 0}));
    const int line_right = int(line.x() + line.width());
    return {x0 + first.left(), view->content_area_width() - (x0 + line_right), first.top()};
  }
};

struct margin_case {
  int width;
  int left;
  int right;
  int top;
};

TEST_F(text_document_view_test, margins_by_width_after_a_resize_and_a_font_change) {
  load(std::u16string(3000, u'w'));
  make_view({1000, 500});
  const std::vector<margin_case> cases = {
      {799, 50, 50, 50},    {800, 50, 50, 50},     {899, 99, 100, 50}, {900, 100, 100, 100},
      {901, 100, 101, 100}, {1300, 300, 300, 100}, {300, 50, 50, 50}};
  for (bool large_font : {false, true}) {
    if (large_font) {
      QFont f = view->font();
      f.setPointSize(f.pointSize() * 2);
      view->setFont(f);
    }
    for (const margin_case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + (large_font ? " large font" : ""));
      set_area_width(c.width);
      EXPECT_EQ(text_document_view::margins_for_width(c.width),
                (text_document_view::content_margins{c.left, c.right, c.top}));
      EXPECT_EQ(view->current_margins(),
                (text_document_view::content_margins{c.left, c.right, c.top}));
      const column m = measured_column();
      EXPECT_EQ(m.left, c.left);
      EXPECT_EQ(m.right, c.right);
      EXPECT_EQ(m.top, c.top);
    }
  }
}

TEST_F(text_document_view_test,
       the_last_line_scrolls_up_to_the_top_and_the_top_margin_scrolls_away) {
  std::u16string text;
  for (int i = 0; i < 200; ++i)
    text += u"line\n";
  text += u"last";
  load(text);
  make_view({900, 400});
  set_area_width(900, 400);
  QScrollBar* bar = view->verticalScrollBar();
  // At the top the first line stands below the top margin; one line down the margin is gone.
  EXPECT_EQ(view->cursorRect(cursor_at({0, 0})).top(), 100);
  bar->setValue(1);
  EXPECT_EQ(view->cursorRect(cursor_at({1, 0})).top(), 0);

  const auto check_bottom = [&](const char* when) {
    SCOPED_TRACE(when);
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QRect last = view->cursorRect(cursor_at({200, 0}));
    const int spacing = QFontMetrics(view->font()).lineSpacing();
    EXPECT_EQ(last.top(), 0);
    // Below the last line: the viewport's height less one line.
    EXPECT_EQ(view->viewport()->height() - (last.top() + spacing),
              view->viewport()->height() - spacing);
    EXPECT_GE(last.height(), spacing - 1);
  };
  check_bottom("shown");
  set_area_width(900, 250);
  check_bottom("after a resize");
  QFont f = view->font();
  f.setPointSize(f.pointSize() * 3);
  view->setFont(f);
  check_bottom("after a font change");
}

TEST_F(text_document_view_test, clicks_and_wheel_turns_in_the_side_margins_reach_the_text) {
  std::u16string text;
  for (int i = 0; i < 100; ++i)
    text += u"a line of text\n";
  load(text);
  make_view();
  set_area_width(1200, 400);
  ASSERT_GT(view->viewport()->x(), 100);
  const int y = view->viewport()->y() + view->cursorRect(cursor_at({2, 0})).center().y();
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &e);
  };
  // Left of the column: the start of the line beside the click.
  send(QEvent::MouseButtonPress, {20, y}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {20, y}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(doc.pos(), (position{2, 0}));
  // Right of it: the line's end.
  const int right = view->viewport()->geometry().right() + 20;
  send(QEvent::MouseButtonPress, {right, y}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {right, y}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(doc.pos(), (position{2, 14}));

  // A drag from the margin into the text selects.
  const QPoint word =
      view->viewport()->mapTo(view.get(), view->cursorRect(cursor_at({3, 6})).center());
  send(QEvent::MouseButtonPress, {20, y}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, word, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(doc.anchor_pos(), (position{2, 0}));
  EXPECT_EQ(doc.pos(), (position{3, 6}));
  // A hover in the margin is not over the text.
  doc.set_pos_move_anchor({0, 0});
  send(QEvent::MouseMove, {20, y}, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonRelease, {20, y}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(doc.pos(), (position{0, 0}));

  QWheelEvent wheel(QPointF(20, y), view->mapToGlobal(QPointF(20, y)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view.get(), &wheel);
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

std::string color_of(const QTextEdit::ExtraSelection& s) {
  const QColor c = s.format.background().color();
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
         std::to_string(c.blue()) + "," + std::to_string(c.alpha());
}

struct expected_highlight {
  int from;
  int to;
  std::string color;
};

void expect_highlights(const QList<QTextEdit::ExtraSelection>& list,
                       const std::vector<expected_highlight>& expected) {
  ASSERT_EQ(list.size(), qsizetype(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[qsizetype(i)].cursor.selectionStart(), expected[i].from);
    EXPECT_EQ(list[qsizetype(i)].cursor.selectionEnd(), expected[i].to);
    EXPECT_EQ(color_of(list[qsizetype(i)]), expected[i].color);
  }
}

TEST_F(text_document_view_test, highlights_of_a_rewrite_result_in_order_and_colour) {
  // "a slow brown fox runs" became "a quick fox runs fast".
  load(u"a quick fox runs fast");
  make_view();
  add_rewrite_result({{0, 0}, {0, 21}}, u"a slow brown fox runs",
                     {{{{0, 2}, {0, 7}}, u"slow", u"quick"},
                      {{{0, 8}, {0, 8}}, u"brown ", u""},
                      {{{0, 16}, {0, 21}}, u"", u" fast"}});
  const std::vector<expected_highlight> plain = {{0, 21, "200,220,240,100"},
                                                 {2, 7, "120,210,120,160"},
                                                 {7, 8, "220,80,80,180"},
                                                 {16, 21, "120,210,120,160"}};
  expect_highlights(view->build_extra_selections(), plain);
  expect_highlights(view->extraSelections(), plain);

  // The rewrite of a shown tooltip is marked darker.
  auto* result = dynamic_cast<rewrite_action_result*>(doc.popups().front().get());
  view->show_rewrite_tooltip(result->rewrite_list()[1]);
  expect_highlights(view->extraSelections(), {{0, 21, "200,220,240,100"},
                                              {2, 7, "120,210,120,160"},
                                              {7, 8, "205,45,45,215"},
                                              {16, 21, "120,210,120,160"}});
  view->show_rewrite_tooltip(result->rewrite_list()[0]);
  expect_highlights(view->extraSelections(), {{0, 21, "200,220,240,100"},
                                              {2, 7, "70,175,90,210"},
                                              {7, 8, "220,80,80,180"},
                                              {16, 21, "120,210,120,160"}});
  view->hide_rewrite_tooltip();
  expect_highlights(view->extraSelections(), plain);
}

// A keystroke hands Qt again only the highlights that it changed: the others keep the cursors
// that followed the edit, and a highlight whose fragment did not follow as Qt's cursor did is
// made again from the result.
TEST_F(text_document_view_test, a_keystroke_keeps_the_highlights_it_leaves_alone) {
  load(u"a quick fox runs fast");
  make_view();
  rewrite_action_result* result =
      add_rewrite_result({{0, 0}, {0, 21}}, u"a slow brown fox runs",
                         {{{{0, 2}, {0, 7}}, u"slow", u"quick"},
                          {{{0, 8}, {0, 8}}, u"brown ", u""},
                          {{{0, 16}, {0, 21}}, u"", u" fast"}});
  const QList<QTextEdit::ExtraSelection> before = view->extraSelections();
  ASSERT_EQ(before.size(), 4);

  // Between the fragments: every highlight stays.
  doc.set_pos_move_anchor({0, 12});
  ASSERT_TRUE(key(Qt::Key_X, "x"));
  QCoreApplication::processEvents();
  const QList<QTextEdit::ExtraSelection> typed = view->extraSelections();
  expect_highlights(typed, {{0, 22, "200,220,240,100"},
                            {2, 7, "120,210,120,160"},
                            {7, 8, "220,80,80,180"},
                            {17, 22, "120,210,120,160"}});
  for (qsizetype i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(typed[i].cursor.isCopyOf(before[i].cursor));
  }

  // At the end of the first fragment Qt's cursor would take the new character in; the
  // highlight shows what the result holds.
  doc.set_pos_move_anchor({0, 7});
  ASSERT_TRUE(key(Qt::Key_Y, "y"));
  QCoreApplication::processEvents();
  const QList<QTextEdit::ExtraSelection> at_end = view->extraSelections();
  ASSERT_EQ(at_end.size(), 4);
  const std::vector<text_rewrite*> rewrites = result->rewrite_list();
  ASSERT_EQ(rewrites.size(), 3u);
  for (std::size_t i = 0; i < rewrites.size(); ++i) {
    SCOPED_TRACE(i);
    const range r = rewrites[i]->highlight_range();
    EXPECT_EQ(at_end[qsizetype(i) + 1].cursor.selectionStart(), int(r.start.column));
    EXPECT_EQ(at_end[qsizetype(i) + 1].cursor.selectionEnd(), int(r.end.column));
  }
  expect_highlights(view->build_extra_selections(), [&] {
    std::vector<expected_highlight> shown;
    for (const QTextEdit::ExtraSelection& s : at_end)
      shown.push_back({s.cursor.selectionStart(), s.cursor.selectionEnd(), color_of(s)});
    return shown;
  }());
}

TEST_F(text_document_view_test, running_actions_and_insert_results_are_highlighted_in_list_order) {
  load(u"one two three\n\nfour");
  make_view();
  doc.add_popup(std::make_unique<insert_action_result>(&doc, range{{0, 13}, {2, 4}}, true));
  doc.add_popup(std::make_unique<text_action>(range{{0, 4}, {0, 7}}));
  // Text inserted after the selection leaves its two line breaks out of the highlight.
  expect_highlights(view->extraSelections(),
                    {{15, 19, "180,230,180,120"}, {4, 7, "255,255,0,160"}});
}

TEST_F(text_document_view_test, find_matches_are_highlighted_up_to_999) {
  for (int n : {999, 1000}) {
    SCOPED_TRACE(n);
    std::u16string text;
    for (int i = 0; i < n; ++i)
      text += u"ab ";
    load(text);
    make_view();
    doc.find(u"ab", {});
    ASSERT_EQ(doc.find_results().size(), std::size_t(n));
    view->update_extra_selections();
    const QList<QTextEdit::ExtraSelection> list = view->extraSelections();
    if (n == 999) {
      ASSERT_EQ(list.size(), 999);
      EXPECT_EQ(color_of(list.front()), "234,92,0,85");
      EXPECT_EQ(list.back().cursor.selectionStart(), 998 * 3);
      EXPECT_EQ(list.back().cursor.selectionEnd(), 998 * 3 + 2);
    } else {
      EXPECT_TRUE(list.isEmpty());
    }
  }
}

TEST_F(text_document_view_test, find_highlights_cover_the_shown_lines_and_follow_scrolling) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i)
    text += i % 4 == 0 ? u"ab line\n" : u"plain line\n";
  load(text);
  make_view({900, 500});
  doc.find(u"ab", {});
  ASSERT_EQ(doc.find_results().size(), 500u);
  view->update_extra_selections();
  auto highlighted_lines = [&] {
    std::vector<int> out;
    for (const QTextEdit::ExtraSelection& s : view->extraSelections())
      out.push_back(s.cursor.block().blockNumber());
    return out;
  };
  // Every shown match and none beyond the screen: the next match line lies below it.
  auto check_screen = [&](const std::vector<int>& lines) {
    ASSERT_FALSE(lines.empty());
    for (int line : lines) {
      const QRect r = view->cursorRect(cursor_at({std::uint64_t(line), 0}));
      EXPECT_LT(r.top(), view->viewport()->height());
      EXPECT_GE(r.bottom(), 0);
    }
    if (lines.back() + 4 < 2000) {
      const QRect next = view->cursorRect(cursor_at({std::uint64_t(lines.back() + 4), 0}));
      EXPECT_GE(next.top(), view->viewport()->height());
    }
  };
  std::vector<int> lines = highlighted_lines();
  EXPECT_EQ(lines.front(), 0);
  check_screen(lines);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  check_screen(highlighted_lines());
  view->verticalScrollBar()->setValue(1990);  // the bar counts lines
  lines = highlighted_lines();
  check_screen(lines);
  EXPECT_EQ(lines.front(), 1992);
  EXPECT_EQ(lines.back(), 1996);
}

// A result with a fragment on each of 2,000 lines, the first word of each rewritten.
class large_result_test : public text_document_view_test {
 protected:
  static constexpr std::uint64_t lines = 2000;
  rewrite_action_result* result = nullptr;

  void SetUp() override {
    std::u16string text;
    for (std::uint64_t i = 0; i < lines; ++i)
      text += u"word and more words\n";
    load(text);
    make_view({900, 500});
    auto r = std::make_unique<rewrite_action_result>(&doc, range{{0, 0}, {lines, 0}}, u"");
    for (std::uint64_t l = 0; l < lines; ++l)
      r->add_rewrite({{l, 0}, {l, 4}}, u"term", u"word");
    result = r.get();
    doc.add_popup(std::move(r));
    QCoreApplication::processEvents();
  }

  // The lines that the fragments' highlights stand on; the result's own comes first.
  std::vector<int> fragment_lines() const {
    std::vector<int> out;
    const QList<QTextEdit::ExtraSelection> list = view->extraSelections();
    for (qsizetype i = 1; i < list.size(); ++i)
      out.push_back(list[i].cursor.block().blockNumber());
    return out;
  }
};

TEST_F(large_result_test, only_the_shown_lines_are_highlighted_and_scrolling_brings_in_others) {
  for (int top : {0, 1000, int(lines) - 5}) {
    SCOPED_TRACE(top);
    view->verticalScrollBar()->setValue(top);
    const std::vector<int> shown = fragment_lines();
    ASSERT_FALSE(shown.empty());
    // From the line above the first shown one to the one below the last.
    EXPECT_EQ(shown.front(), std::max(0, top - 1));
    EXPECT_LT(shown.size(), 40u);
    // Up to the line below the last shown one, or the last fragment.
    if (shown.back() + 1 < int(lines)) {
      const QRect below = view->cursorRect(cursor_at({std::uint64_t(shown.back()), 0}));
      EXPECT_GE(below.top(), view->viewport()->height());
    } else {
      EXPECT_EQ(shown.back(), int(lines) - 1);
    }
    // The result's own highlight covers the same lines, not the whole result.
    const QTextCursor whole = view->extraSelections().front().cursor;
    EXPECT_EQ(view->document()->findBlock(whole.selectionStart()).blockNumber(), shown.front());
    EXPECT_LE(view->document()->findBlock(whole.selectionEnd()).blockNumber(), shown.back() + 1);
  }
  // The caret scrolls the text too.
  view->verticalScrollBar()->setValue(0);
  doc.set_pos_move_anchor({0, 0});
  for (int i = 0; i < 10; ++i)
    key(Qt::Key_PageDown);
  QCoreApplication::processEvents();
  const int top = view->cursorForPosition(QPoint(0, 0)).blockNumber();
  ASSERT_GT(top, 100);
  EXPECT_EQ(fragment_lines().front(), top - 1);
  // The rewrite under the pointer is found on the lines scrolled to.
  view->verticalScrollBar()->setValue(1000);
  EXPECT_EQ(view->rewrite_at(char_center({1000, 1})), result->rewrite_list()[1000]);
}

// Reject All edits the widget twice a fragment; it takes them in one edit block, so that it
// lays out and repaints once, and then shows the model's text and caret.
TEST_F(large_result_test, reject_all_reaches_the_widget_as_one_change) {
  doc.set_pos_move_anchor({lines, 0});
  int changes = 0;
  QObject::connect(view->document(), &QTextDocument::contentsChange, view.get(),
                   [&changes] { ++changes; });
  doc.reject_all();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(doc.has_action_results());
  // Each fragment is an undo entry of its own, as far as the history keeps them.
  EXPECT_EQ(doc.history().undo_size(), text_document::history_type::max_undo_entries);
  EXPECT_EQ(view->toPlainText().toStdU16String(), doc.plain_text());
  EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
  EXPECT_EQ(doc.pos(), (position{lines, 0}));
  EXPECT_TRUE(view->extraSelections().isEmpty());
  // Typing goes on in the widget as in the model.
  key(Qt::Key_A, "a");
  EXPECT_EQ(view->toPlainText().toStdU16String(), doc.plain_text());
}

// The bar's lower edge 5 pixels above the line of its text's start, its left edge at the first
// character.
void expect_bar_above(text_document_view& view, QWidget* bar, position start) {
  QTextCursor c(view.document());
  c.setPosition(view.document()->findBlockByNumber(int(start.line)).position() + int(start.column));
  const QRect r = view.cursorRect(c);
  EXPECT_EQ(bar->parentWidget(), view.viewport());
  EXPECT_EQ(bar->x(), r.left());
  EXPECT_EQ(bar->y() + bar->height(), r.top() - 5);
}

TEST_F(text_document_view_test, bars_float_above_their_text_after_scrolling_and_resizing) {
  std::u16string text;
  for (int i = 0; i < 60; ++i)
    text += u"some words on a line\n";
  load(text);
  make_view({900, 400});
  QFont large = view->font();
  large.setPointSize(40);
  view->setFont(large);
  doc.add_popup(std::make_unique<insert_action_result>(&doc, range{{3, 5}, {3, 10}}, false));
  auto* result =
      add_rewrite_result({{8, 0}, {8, 4}}, u"any", {{{{8, 0}, {8, 4}}, u"any", u"some"}});
  QWidget* insert_bar = view->popup_widget(doc.popups().front().get());
  QWidget* rewrite_bar = view->popup_widget(result);
  ASSERT_TRUE(insert_bar && rewrite_bar);
  EXPECT_TRUE(insert_bar->isVisible());
  EXPECT_EQ(insert_bar->size(), insert_bar->sizeHint());
  // The bars keep the application's font under a large editor font.
  EXPECT_EQ(insert_bar->font(), QApplication::font());
  EXPECT_EQ(rewrite_bar->font(), QApplication::font());

  expect_bar_above(*view, insert_bar, {3, 5});
  expect_bar_above(*view, rewrite_bar, {8, 0});
  view->verticalScrollBar()->setValue(2);
  QCoreApplication::processEvents();
  expect_bar_above(*view, insert_bar, {3, 5});
  expect_bar_above(*view, rewrite_bar, {8, 0});
  // The caret scrolls the text as the bar does.
  doc.set_pos_move_anchor({12, 0});
  QCoreApplication::processEvents();
  ASSERT_GT(view->verticalScrollBar()->value(), 0);
  expect_bar_above(*view, insert_bar, {3, 5});
  expect_bar_above(*view, rewrite_bar, {8, 0});
  doc.set_pos_move_anchor({0, 0});
  QCoreApplication::processEvents();
  view->verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  view->resize(500, 300);
  QCoreApplication::processEvents();
  expect_bar_above(*view, insert_bar, {3, 5});
  expect_bar_above(*view, rewrite_bar, {8, 0});
  // Text typed above moves them along.
  doc.set_pos_move_anchor({0, 0});
  key(Qt::Key_Return);
  expect_bar_above(*view, insert_bar, {4, 5});
}

TEST_F(text_document_view_test,
       a_running_action_takes_the_selection_away_and_typing_keeps_the_text) {
  load(u"keep these words\nsecond");
  make_view();
  doc.set_pos_and_anchor({0, 5}, {0, 10});
  auto owned = std::make_unique<text_action>(doc.selection_range());
  text_action* action = owned.get();
  doc.add_popup(std::move(owned));
  // Gone from the document, not only from the widget; the caret stays.
  EXPECT_FALSE(doc.has_selection());
  EXPECT_EQ(doc.pos(), (position{0, 10}));
  EXPECT_FALSE(view->textCursor().hasSelection());
  auto* bar = dynamic_cast<varnex::ui::text_action_widget*>(view->popup_widget(action));
  ASSERT_TRUE(bar);
  expect_bar_above(*view, bar, {0, 5});

  key(Qt::Key_X, "x");
  EXPECT_EQ(doc.plain_text(), u"keep thesex words\nsecond");
  key(Qt::Key_Backspace);
  EXPECT_EQ(doc.plain_text(), u"keep these words\nsecond");
  // With nothing selected, Cut and Delete each take the character after the caret, outside
  // the action's text.
  const QKeyCombination cut = QKeySequence::keyBindings(QKeySequence::Cut).front()[0];
  key(cut.key(), {}, cut.keyboardModifiers());
  EXPECT_EQ(doc.plain_text(), u"keep thesewords\nsecond");
  key(Qt::Key_Delete);
  EXPECT_EQ(doc.plain_text(), u"keep theseords\nsecond");
  // The action is still running over its text.
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(doc.popups().front().get(), action);
  EXPECT_EQ(action->range(), (range{{0, 5}, {0, 10}}));

  // Cancel takes the action and its bar away.
  bar->cancel_requested();
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(view->popup_widget(action), nullptr);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(view->extraSelections().isEmpty());
}

TEST_F(text_document_view_test, clicking_a_bar_button_ends_its_result_and_the_bar) {
  load(u"old text and more");
  make_view();
  add_rewrite_result({{0, 0}, {0, 8}}, u"new text", {{{{0, 0}, {0, 3}}, u"new", u"old"}});
  doc.add_popup(std::make_unique<insert_action_result>(&doc, range{{0, 13}, {0, 17}}, false));
  QPointer<QWidget> rewrite_bar = view->popup_widget(doc.popups()[0].get());
  QPointer<QWidget> insert_bar = view->popup_widget(doc.popups()[1].get());
  // The clicks come from the bars' own buttons, which are deleted only after them.
  rewrite_bar->findChild<QToolBar*>()->actions()[1]->trigger();  // Reject all
  EXPECT_EQ(doc.plain_text(), u"new text and more");
  insert_bar->findChild<QToolBar*>()->actions()[1]->trigger();  // Reject
  EXPECT_EQ(doc.plain_text(), u"new text and ");
  EXPECT_TRUE(doc.popups().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(rewrite_bar);
  EXPECT_FALSE(insert_bar);
  EXPECT_TRUE(view->extraSelections().isEmpty());
}

TEST_F(text_document_view_test, a_failed_action_shows_its_error_as_plain_text) {
  load(u"text");
  make_view();
  doc.error_occurred(u"<b>quota</b> exceeded");
  QMessageBox* box = view->findChild<QMessageBox*>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "Error executing text action");
  EXPECT_EQ(box->text(), "Error executing text action: <b>quota</b> exceeded");
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  box->close();
}

TEST_F(text_document_view_test, selected_text_has_newline_line_breaks) {
  load(u"one\ntwo");
  make_view();
  EXPECT_EQ(view->selected_text(), u"");
  doc.set_pos_and_anchor({0, 1}, {1, 2});
  EXPECT_EQ(view->selected_text(), u"ne\ntw");
}

}  // namespace
}  // namespace penlark_test

namespace penlark_test {
namespace {

// The view as the user sees it, with the tooltip drawn where it floats; written to
// $PENLARK_SCREENSHOT_DIR/editor_view.png when that is set, for a look by eye.
TEST_F(text_document_view_test, renders_actions_results_tooltip_and_find_matches) {
  load(
      u"A quiet harbour town wakes slowly.\n"
      u"Fishing boats come back with the tide, and the market opens.\n"
      u"\n"
      u"The baker sells bread to the early walkers by the harbour wall.\n"
      u"Gulls wait on the roofs for whatever falls from the carts.\n"
      u"\n"
      u"By noon the harbour is loud with voices and engines.\n");
  make_view({1000, 560});
  // A running action on the second line.
  doc.set_pos_and_anchor({1, 0}, {1, 13});
  doc.add_popup(std::make_unique<text_action>(doc.selection_range()));
  // An insert result after the first paragraph of the second block.
  doc.set_pos_move_anchor({4, 57});
  tmvc::range inserted;
  {
    auto t = doc.begin_transaction();
    inserted = t.insert_characters({4, 57}, std::u16string_view(u" A dog sleeps in the sun."));
  }
  doc.add_popup(std::make_unique<insert_action_result>(&doc, inserted, false));
  // A rewrite of the last line.
  const std::u16string old_text = u"By noon the harbour is loud with voices and engines.";
  {
    auto t = doc.begin_transaction();
    t.erase_characters({{6, 0}, {6, 52}});
    t.insert_characters(
        {6, 0}, std::u16string_view(u"At midday the harbour is noisy with voices and motors."));
  }
  doc.add_popup(rewrite_action_result::from_difference(&doc, {{6, 0}, {6, 54}}, old_text));
  doc.find(u"harbour", {});
  view->update_extra_selections();
  auto* result = dynamic_cast<rewrite_action_result*>(doc.popups().back().get());
  ASSERT_TRUE(result);
  ASSERT_GE(result->rewrite_list().size(), 2u);
  text_rewrite* shown = result->rewrite_list().front();
  QCursor::setPos(view->viewport()->mapToGlobal(char_center(shown->highlight_range().start)) +
                  QPoint(0, 8));
  view->show_rewrite_tooltip(shown);
  QCoreApplication::processEvents();

  QPixmap picture = view->grab();
  {
    QPainter p(&picture);
    auto* tip = view->rewrite_tooltip();
    ASSERT_TRUE(tip);
    p.drawPixmap(view->mapFromGlobal(tip->pos()), tip->grab());
  }
  EXPECT_EQ(picture.size(), view->size() * picture.devicePixelRatio());
  // Every bar lies inside the viewport.
  for (const auto& popup : doc.popups()) {
    QWidget* bar = view->popup_widget(popup.get());
    if (!bar) continue;
    EXPECT_TRUE(view->viewport()->rect().contains(bar->geometry()));
  }
  const QByteArray dir = qgetenv("PENLARK_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromUtf8(dir) + "/editor_view.png"));
  }
}

}  // namespace
}  // namespace penlark_test
