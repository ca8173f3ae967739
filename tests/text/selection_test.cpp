/*
 * Checks where the caret and the selection's anchor land after edits, keyboard moves, setters and
 * mouse input. Each test loads lines, places both ends and then compares the exact positions, so
 * the steps within a test build on one another and their order matters. Positions are line and
 * column, both from zero, and a selection is backward when the caret stands before the anchor. The
 * change signal is counted where a call must stay silent or report a known number of changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document_fixture.h"

namespace penlark_test {
namespace {

class selection : public document_fixture {
 protected:
  // Compares the two ends separately, so a selection with the right range but the wrong direction
  // fails.
  void expect(position anchor, position pos) {
    EXPECT_EQ(doc.anchor_pos(), anchor);
    EXPECT_EQ(doc.pos(), pos);
  }
  // Counts only what the action itself emits: the connection is made just before it runs, and the
  // scoped connection drops the slot on return, before the counter it refers to goes away.
  int changes(const std::function<void()>& action) {
    int n = 0;
    boost::signals2::scoped_connection c = doc.selection_changed.connect([&] { ++n; });
    action();
    return n;
  }
};

TEST_F(selection, follows_edits_before_inside_and_after_it) {
  struct row {
    const char* name;
    position anchor, caret;
    std::function<void(text_document&)> edit;
    position expected_anchor, expected_caret;
  };
  // Two rules run through the rows: an edit strictly inside the selection or across one of its
  // ends collapses it at the shifted caret, while an edit outside only shifts the ends behind it.
  // Text inserted exactly at an end depends on which end it is.
  const std::vector<row> rows = {
      {"insert inside collapses at the shifted caret",
       {0, 2},
       {0, 6},
       [](auto& d) {
         d.insert({0, 4}, u"kk");
       },
       {0, 8},
       {0, 8}},
      {"insert at the start moves both",
       {0, 2},
       {0, 6},
       [](auto& d) {
         d.insert({0, 2}, u"xy");
       },
       {0, 4},
       {0, 8}},
      {"insert behind moves neither",
       {0, 2},
       {0, 6},
       [](auto& d) {
         d.insert({0, 7}, u"xy");
       },
       {0, 2},
       {0, 6}},
      {"insert at the caret end collapses behind it",
       {0, 2},
       {0, 6},
       [](auto& d) {
         // The caret at 6 is pushed to 8 by the two new units, and the anchor joins it instead of
         // the selection growing.
         d.insert({0, 6}, u"xy");
       },
       {0, 8},
       {0, 8}},
      {"insert at the anchor end leaves both",
       {0, 6},
       {0, 2},
       [](auto& d) {
         // The mirror of the row above: an anchor at the selection's far end is not pushed by text
         // inserted at its point, so nothing collapses.
         d.insert({0, 6}, u"xy");
       },
       {0, 6},
       {0, 2}},
      {"line break in front shifts lines",
       {1, 1},
       {1, 3},
       [](auto& d) {
         d.insert({0, 0}, u"a\nb");
       },
       {2, 1},
       {2, 3}},
      {"line break on the same line",
       {1, 4},
       {1, 6},
       [](auto& d) {
         // The inserted text ends at (2,2), so column 4 becomes 4 - 2 + 2 = 4 on the next line,
         // and 6 stays 6 likewise.
         d.insert({1, 2}, u"x\nyz");
       },
       {2, 4},
       {2, 6}},
      {"insert inside a backward selection",
       {0, 6},
       {0, 2},
       [](auto& d) {
         d.insert({0, 4}, u"k");
       },
       {0, 2},
       {0, 2}},
      {"erase around the caret",
       {0, 1},
       {0, 5},
       [](auto& d) {
         d.erase({{0, 3}, {0, 7}});
       },
       {0, 3},
       {0, 3}},
      {"erase in front",
       {1, 2},
       {1, 4},
       [](auto& d) {
         d.erase({{0, 1}, {1, 1}});
       },
       {0, 2},
       {0, 4}},
      {"erase over the anchor",
       {0, 4},
       {0, 8},
       [](auto& d) {
         // The caret moves from 8 back by the four erased units to 4. The anchor goes to that
         // caret, not to the erasure's start at 2.
         d.erase({{0, 2}, {0, 6}});
       },
       {0, 4},
       {0, 4}},
      {"erase behind the caret over the anchor",
       {0, 6},
       {0, 1},
       [](auto& d) {
         d.erase({{0, 3}, {0, 4}});
       },
       {0, 1},
       {0, 1}},
      {"erase behind both",
       {0, 1},
       {0, 2},
       [](auto& d) {
         d.erase({{0, 5}, {1, 2}});
       },
       {0, 1},
       {0, 2}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Reloading for each row keeps one row's edit from reaching the next.
    load({u"0123456789", u"abcdefgh"});
    caret(r.anchor, r.caret);
    r.edit(doc);
    expect(r.expected_anchor, r.expected_caret);
  }
}

TEST_F(selection, character_moves) {
  load({u"ab", u"cd"});
  // The anchor comes first, so this selection is backward with its caret at the text's start.
  caret({0, 2}, {0, 0});
  doc.do_left(false, false, false);
  expect({0, 0}, {0, 0});  // nothing to move to, but the selection collapses
  doc.do_right(false, false, false);
  doc.do_right(false, false, false);
  expect({0, 2}, {0, 2});
  // The second flag keeps the anchor; the step itself crosses the line break.
  doc.do_right(false, true, false);
  expect({0, 2}, {1, 0});
  doc.do_left(false, false, false);
  expect({0, 2}, {0, 2});  // collapses at the new caret, not at the selection's edge
  caret({0, 0}, {1, 2});
  doc.do_right(false, false, false);
  expect({1, 2}, {1, 2});
  // A position passed as the last argument replaces the computed step, here jumping from (1,2) to
  // (0,1).
  doc.do_left(false, false, false, position{0, 1});
  expect({0, 1}, {0, 1});
}

TEST_F(selection, word_moves_over_punctuation_blanks_and_letters) {
  load({u"foo_bar(x), \u00E9t\u00E9\u00A0 baz", u"  next"});
  // The no-break space is not white space to the C library: it is a run of its own.
  const std::vector<std::uint64_t> forward = {7, 8, 9, 12, 15, 17, 20};
  caret({0, 0});
  for (auto column : forward) {
    doc.move_next_word(false);
    EXPECT_EQ(doc.pos(), (position{0, column}));
  }
  doc.move_next_word(false);
  expect({1, 0}, {1, 0});
  doc.move_next_word(false);
  EXPECT_EQ(doc.pos(), (position{1, 2}));
  doc.move_next_word(false);
  doc.move_next_word(false);
  EXPECT_EQ(doc.pos(), (position{1, 6}));  // the last line's end stays put

  caret({1, 2});
  doc.move_prev_word(false);
  EXPECT_EQ(doc.pos(), (position{1, 0}));  // only blanks before the caret
  doc.move_prev_word(false);
  EXPECT_EQ(doc.pos(), (position{0, 20}));
  // The same stops in reverse; passing true leaves the anchor at 20 while the caret walks away
  // from it.
  const std::vector<std::uint64_t> backward = {17, 15, 12, 9, 8, 7, 0};
  for (auto column : backward) {
    doc.move_prev_word(true);
    EXPECT_EQ(doc.pos(), (position{0, column}));
    EXPECT_EQ(doc.anchor_pos(), (position{0, 20}));
  }
  doc.move_prev_word(false);
  EXPECT_EQ(doc.pos(), (position{0, 0}));

  load({u"   abc"});
  caret({0, 3});
  // The first flag turns a character step into a word step.
  doc.do_left(true, false, false);
  EXPECT_EQ(doc.pos(), (position{0, 0}));
  doc.do_right(true, false, false);
  EXPECT_EQ(doc.pos(), (position{0, 3}));
}

TEST_F(selection, vertical_moves_remember_the_column) {
  load({u"0123456789abcdef", u"abc", u"0123456789abcdefghij"});
  caret({0, 12});
  doc.do_down(false, false, false);
  EXPECT_EQ(doc.pos(), (position{1, 3}));
  doc.do_down(false, false, false);
  EXPECT_EQ(doc.pos(), (position{2, 12}));
  doc.do_down(false, false, false);  // the last line: nothing
  EXPECT_EQ(doc.pos(), (position{2, 12}));
  doc.do_up(false, true, false);
  doc.do_up(false, true, false);
  expect({2, 12}, {0, 12});
  doc.do_up(false, false, false);  // line 0: even the selection stays
  expect({2, 12}, {0, 12});
  // Any other move forgets the column.
  caret({2, 12});
  // Up lands at (1,3) with 12 remembered; the step left to (1,2) drops that, so down arrives at
  // column 2.
  doc.do_up(false, false, false);
  doc.do_left(false, false, false);
  doc.do_down(false, false, false);
  EXPECT_EQ(doc.pos(), (position{2, 2}));
  // A suggested position is clamped to the text and keeps the remembered column.
  doc.do_up(false, false, false, position{7, 40});
  EXPECT_EQ(doc.pos(), (position{2, 20}));
}

TEST_F(selection, page_moves) {
  load({u"aaaa", u"b", u"cccc", u"dddd", u"eeee"});
  caret({0, 3});
  // With no height set in this test yet, a page is one line.
  doc.do_page_down(false, false, false);
  EXPECT_EQ(doc.pos(), (position{1, 1}));
  doc.set_viewport_height(2);
  doc.do_page_down(false, true, false);
  expect({1, 1}, {3, 1});
  doc.set_viewport_height(10);
  doc.do_page_down(false, false, false);
  EXPECT_EQ(doc.pos(), (position{4, 1}));
  doc.do_page_up(false, false, false);
  EXPECT_EQ(doc.pos(), (position{0, 1}));
  doc.move_next_page(false, position{2, 2});
  EXPECT_EQ(doc.pos(), (position{2, 2}));
}

TEST_F(selection, line_ends) {
  load({u"abc", u"defg"});
  caret({1, 2});
  doc.do_end(false, true, false);
  expect({1, 2}, {1, 4});
  doc.do_home(false, false, false);
  expect({1, 0}, {1, 0});
  EXPECT_EQ(changes([&] { doc.do_home(false, false, false); }), 0);
  EXPECT_EQ(changes([&] { doc.do_home(false, true, false); }), 0);
  doc.move_line_end(true, position{1, 3});
  expect({1, 0}, {1, 3});
  doc.move_block_end(false);
  expect({1, 4}, {1, 4});
}

TEST_F(selection, select_all_select_text_and_setters) {
  load({u"abc", u"de"});
  caret({1, 1});
  // Both ends move, and two notifications arrive.
  EXPECT_EQ(changes([&] { doc.select_all(); }), 2);
  expect({0, 0}, {1, 2});
  EXPECT_EQ(doc.selection_range(), (range{{0, 0}, {1, 2}}));
  EXPECT_EQ(doc.selections(), (std::vector<range>{{{0, 0}, {1, 2}}}));
  // The arguments equal the current anchor and caret, in that order, so nothing is emitted.
  EXPECT_EQ(changes([&] { doc.set_pos_and_anchor({0, 0}, {1, 2}); }), 0);
  doc.select_text({1, 2}, {0, 1});
  EXPECT_EQ(doc.selection_range(), (range{{0, 1}, {1, 2}}));
  doc.set_anchor_pos({0, 2});
  expect({0, 2}, {0, 1});
  doc.set_pos_keep_anchor({1, 0});
  expect({0, 2}, {1, 0});
  doc.set_pos_move_anchor({0, 0});
  expect({0, 0}, {0, 0});
  EXPECT_TRUE(doc.selections().empty());
  load({});
  EXPECT_EQ(changes([&] { doc.select_all(); }), 0);
}

TEST_F(selection, mouse) {
  load({u"foo_bar(x)  y"});
  doc.do_mouse_press({0, 2}, false, true);
  expect({0, 2}, {0, 2});  // a press never extends
  doc.do_mouse_move({0, 5}, false, false);
  expect({0, 2}, {0, 5});
  doc.do_mouse_release({0, 5}, false, false);
  // After the release, moves no longer drag the selection.
  doc.do_mouse_move({0, 9}, false, false);
  expect({0, 2}, {0, 5});

  struct row {
    std::uint64_t column, start, end;
  };
  // A double click takes the run under it, and blanks are a run of their own here: column 10
  // selects 10 to 12. At the line's end there is nothing to take, so the selection is empty.
  for (const row& r :
       std::vector<row>{{1, 0, 7}, {7, 7, 8}, {8, 8, 9}, {10, 10, 12}, {13, 13, 13}}) {
    doc.do_mouse_double_click({0, r.column}, false, false);
    expect({0, r.start}, {0, r.end});
    doc.do_mouse_release({0, r.column}, false, false);
  }
  doc.do_mouse_double_click({0, 1}, false, false);
  // Dragging on after a double click keeps the anchor at the word's start and moves the caret by
  // character, to 9 inside the punctuation.
  doc.do_mouse_move({0, 9}, false, false);
  expect({0, 0}, {0, 9});
}

// A surrogate pair is one character to the caret: moves step over it whole, and a caret, a
// selection end or a mouse position never stands between its halves (columns still count
// UTF-16 units). U+1F600 is the pair D83D DE00.
TEST_F(selection, surrogate_pairs_are_one_character) {
  const std::u16string smile = u"\U0001F600";
  load({u"a" + smile + u"b", smile + smile});
  caret({0, 3});
  doc.do_left(false, false, false);
  expect({0, 1}, {0, 1});
  doc.do_left(false, false, false);
  expect({0, 0}, {0, 0});
  doc.do_right(false, false, false);
  doc.do_right(false, false, false);
  expect({0, 3}, {0, 3});
  caret({0, 1});
  doc.do_right(false, true, false);
  expect({0, 1}, {0, 3});
  caret({1, 4});
  doc.do_left(false, true, false);
  expect({1, 4}, {1, 2});
  // A vertical move that lands inside a pair stands in front of it.
  caret({0, 3});
  doc.do_down(false, false, false);
  expect({1, 2}, {1, 2});

  // Set from outside: a caret goes in front of the pair, a selection end takes the whole pair.
  caret({0, 2});
  expect({0, 1}, {0, 1});
  // An end at 2 would split the pair at 1 to 3, so it moves outward to 3.
  caret({0, 0}, {0, 2});
  expect({0, 0}, {0, 3});
  caret({0, 2}, {0, 0});
  expect({0, 3}, {0, 0});
  doc.select_text({1, 1}, {1, 3});
  expect({1, 0}, {1, 4});

  // The mouse.
  doc.do_mouse_press({1, 3}, false, false);
  expect({1, 2}, {1, 2});
  doc.do_mouse_move({0, 2}, false, false);
  expect({1, 2}, {0, 1});
  doc.do_mouse_release({0, 2}, false, false);
  // Two adjacent pairs form one run, so both are selected.
  doc.do_mouse_double_click({1, 1}, false, false);
  expect({1, 0}, {1, 4});

  // Word moves.
  load({u"x " + smile + smile + u" y"});
  caret({0, 0});
  doc.move_next_word(false);
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  doc.move_next_word(false);
  EXPECT_EQ(doc.pos(), (position{0, 7}));
  doc.move_prev_word(false);
  EXPECT_EQ(doc.pos(), (position{0, 2}));

  // An erase that joins the halves of a pair moves the caret out of it.
  doc.set_plain_text({char16_t(0xD83D), u'x', char16_t(0xDE00)});
  caret({0, 2});
  doc.erase({{0, 1}, {0, 2}});
  EXPECT_EQ(text(), smile);
  expect({0, 0}, {0, 0});
}

}  // namespace
}  // namespace penlark_test
