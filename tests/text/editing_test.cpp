/*
 * Tests what the key handlers and edit calls of a text_document do to the text, the caret and the
 * undo history. A test sets up text and a caret or selection, calls a handler and compares the
 * text, often undoing afterwards to see the old text return. Handlers with many cases use tables
 * of rows; one document serves all rows of a table, so each row loads its text anew. Of the three
 * flags the key handlers take, the first is control and the second shift.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "document_fixture.h"

namespace penlark_test {
namespace {

using strings = std::vector<std::string>;

class editing : public document_fixture {};

TEST_F(editing, typing_places_the_caret) {
  type(u"ab");
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  // With this off, c goes in at the caret and the caret stays in front of it, at column 2.
  doc.set_move_pos_after_insert(false);
  doc.do_char(u'c');
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(doc.pos(), (position{0, 2}));
}

TEST_F(editing, typing_over_a_selection_is_two_entries) {
  load({u"hello world"});
  // Erasing hello and inserting J are recorded apart, so it takes two undos to get the old text
  // back; overwrite typing and Tab over a selection make one entry instead.
  caret({0, 0}, {0, 5});
  doc.do_char(u'J');
  EXPECT_EQ(text(), u"J world");
  EXPECT_EQ(undo_entries(), 2u);
  doc.undo();
  doc.undo();
  EXPECT_EQ(text(), u"hello world");
}

// Overwriting is an edit like any other: undoable, it marks the document modified, and the
// listeners of inserts and erases (popups, text_changed, the late signals) see it.
TEST_F(editing, overwrite_typing_is_recorded_and_seen) {
  load({u"abcd"});
  test_popup* popup = add_popup({{0, 2}, {0, 4}});
  caret({0, 1});
  doc.do_insert(false, false, false);
  ASSERT_TRUE(doc.is_overwrite_mode());
  record();
  doc.do_char(u'X');
  EXPECT_EQ(text(), u"aXcd");
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  EXPECT_FALSE(doc.has_selection());
  EXPECT_TRUE(doc.is_modified());
  EXPECT_EQ(undo_entries(), 1u);
  EXPECT_EQ(log,
            (strings{"before_erase 0,1-0,2", "popup erase 0,1-0,2", "after_erased 0,1-0,2",
                     "after_erased_late 0,1-0,2", "before_insert 0,1-0,2", "popup insert 0,1-0,2",
                     "after_inserted 0,1-0,2", "after_inserted_late 0,1-0,2", "text_changed",
                     "selection_changed", "can_undo_changed", "modified_changed true"}));
  // The erase pulls the popup to 1 to 3 and the insert at its start pushes it back to 2 to 4, so
  // an overwrite right before a popup leaves it in place.
  EXPECT_EQ(popup->range(), (range{{0, 2}, {0, 4}}));

  doc.do_char(u'Y');
  EXPECT_EQ(text(), u"aXYd");
  EXPECT_EQ(doc.pos(), (position{0, 3}));
  EXPECT_TRUE(doc.popups().empty());  // the overwrite hit the popup's text
  doc.undo();
  EXPECT_EQ(text(), u"aXcd");
  doc.undo();
  EXPECT_EQ(text(), u"abcd");
  EXPECT_FALSE(doc.is_modified());
  doc.redo();
  EXPECT_EQ(text(), u"aXcd");
}

// A line break cannot stand in one column: typed in overwrite mode it breaks the line as in
// insert mode, and the caret and the undo entry stay inside the text.
TEST_F(editing, overwrite_mode_inserts_line_breaks) {
  // Two of the three break the line, while \r changes nothing and leaves the caret at column 1.
  // The cast keeps the list's elements of one type, which the loop needs to deduce it.
  for (char16_t c : {u'\n', char16_t(0x2029), u'\r'}) {
    SCOPED_TRACE(static_cast<int>(c));
    load({u"abc"});
    doc.do_insert(false, false, false);
    caret({0, 1});
    doc.do_char(c);
    const bool breaks = c != u'\r';
    EXPECT_EQ(text(), breaks ? u"a\nbc" : u"abc");
    EXPECT_EQ(doc.pos(), breaks ? (position{1, 0}) : (position{0, 1}));
    doc.do_char(u'X');  // overwrites the character after the break
    EXPECT_EQ(text(), breaks ? u"a\nXc" : u"aXc");
    while (doc.can_undo())
      doc.undo();
    EXPECT_EQ(text(), u"abc");
    // The same document serves all three rounds and this call toggles, so the mode has to be
    // switched off here for the next round's first call to switch it on.
    doc.do_insert(false, false, false);
  }
}

TEST_F(editing, overwrite_at_line_end_or_over_a_selection_inserts) {
  load({u"ab", u"cd"});
  doc.do_insert(false, false, false);
  // At the end of a line there is no character to write over, and the line break is not taken for
  // one.
  caret({0, 2});
  doc.do_char(u'x');
  EXPECT_EQ(text(), u"abx\ncd");
  caret({1, 0}, {1, 1});
  doc.do_char(u'y');
  EXPECT_EQ(text(), u"abx\nyd");
  doc.do_insert(true, false, false);
  doc.do_insert(false, true, false);
  EXPECT_TRUE(doc.is_overwrite_mode());
  doc.do_insert(false, false, false);
  EXPECT_FALSE(doc.is_overwrite_mode());
}

TEST_F(editing, enter_and_automatic_indentation) {
  struct row {
    const char* name;
    std::vector<std::u16string_view> lines;
    position anchor, caret;
    std::u16string expected;
    position expected_caret;
  };
  // The new line takes the indentation of the caret's line or, if that is blank, of the nearest
  // line above with text, plus a tab when { stands right before the caret. A blank caret line
  // loses its spaces, also when a selection ends there. With the caret at column 2 of four leading
  // spaces, the two behind it are kept after the four new ones, which makes six.
  const std::vector<row> rows = {
      {"after an opening brace", {u"    if {"}, {0, 8}, {0, 8}, u"    if {\n    \t", {1, 5}},
      {"in the middle of an indented line", {u"  ab"}, {0, 3}, {0, 3}, u"  a\n  b", {1, 2}},
      {"inside the leading indentation of line 0",
       {u"    x"},
       {0, 2},
       {0, 2},
       u"  \n      x",
       {1, 4}},
      {"on a line of spaces", {u"\tcode", u"   "}, {1, 3}, {1, 3}, u"\tcode\n\n\t", {2, 1}},
      {"after blank lines", {u"  code", u"", u""}, {2, 0}, {2, 0}, u"  code\n\n\n  ", {3, 2}},
      {"brace before the caret only counts on the caret's line",
       {u"a{b"},
       {0, 3},
       {0, 3},
       u"a{b\n",
       {1, 0}},
      {"brace in the text before the caret", {u"a{b"}, {0, 2}, {0, 2}, u"a{\n\tb", {1, 1}},
      {"over a selection", {u"\tone two three"}, {0, 4}, {0, 8}, u"\tone\n\t three", {1, 1}},
      {"a selection whose caret line is blank",
       {u"\tfirst", u"second", u"    "},
       {0, 3},
       {2, 2},
       u"\tfi\n\t",
       {1, 1}},
      {"a backward selection from a blank line",
       {u"ab", u"  ", u"cd"},
       {2, 1},
       {1, 1},
       u"ab\n\nd",
       {2, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(r.lines);
    caret(r.anchor, r.caret);
    doc.do_enter(false, false, false);
    EXPECT_EQ(narrow(text()), narrow(r.expected));
    EXPECT_EQ(doc.pos(), r.expected_caret);
    EXPECT_FALSE(doc.has_selection());
    while (doc.can_undo())
      doc.undo();
    EXPECT_FALSE(doc.is_modified());
  }
}

TEST_F(editing, closing_brace_removes_one_level) {
  load({u"    if {", u"        "});
  caret({1, 8});
  // The brace takes away four of the eight spaces before it goes in, so it lines up with the if.
  // The removal is an entry of its own: the first undo takes back only the brace and leaves the
  // shorter indentation.
  doc.do_char(u'}');
  EXPECT_EQ(text(), u"    if {\n    }");
  EXPECT_EQ(undo_entries(), 2u);
  doc.undo();
  EXPECT_EQ(text(), u"    if {\n    ");

  load({u"\tif {", u"\t\t"});
  caret({1, 2});
  doc.do_char(u'}');
  EXPECT_EQ(text(), u"\tif {\n\t}");

  // No removal when the line does not start with the indentation of the block above, or is
  // not blank, or the caret is not at its end.
  for (const auto& lines :
       std::vector<std::vector<std::u16string_view>>{{u"\tx", u"   "}, {u"x", u"  a"}}) {
    load(lines);
    caret({1, doc.line_size(1)});
    doc.do_char(u'}');
    EXPECT_EQ(undo_entries(), 1u);
  }
  load({u"x", u"    "});
  caret({1, 2});
  doc.do_char(u'}');
  EXPECT_EQ(text(), u"x\n  }  ");
}

TEST_F(editing, tab_indents_blocks) {
  load({u"abcd", u"", u"efgh"});
  // The last line is touched only at its column 0 and is indented all the same, as is the empty
  // one. Both ends move one column with their lines, and the three tabs make one undo entry.
  caret({0, 3}, {2, 0});
  doc.do_tab(false, false, false);
  EXPECT_EQ(text(), u"\tabcd\n\t\n\tefgh");
  EXPECT_EQ(doc.anchor_pos(), (position{0, 4}));
  EXPECT_EQ(doc.pos(), (position{2, 1}));
  EXPECT_EQ(undo_entries(), 1u);
  doc.undo();
  EXPECT_EQ(text(), u"abcd\n\nefgh");

  // A whole line selected forwards and backwards.
  load({u"abcd"});
  // A selection that starts at column 0 keeps its start there and so grows to take in the new tab,
  // whichever end the caret is.
  caret({0, 0}, {0, 4});
  doc.do_tab(false, false, false);
  EXPECT_EQ(text(), u"\tabcd");
  EXPECT_EQ(doc.anchor_pos(), (position{0, 0}));
  EXPECT_EQ(doc.pos(), (position{0, 5}));
  load({u"abcd"});
  caret({0, 4}, {0, 0});
  doc.do_tab(false, false, false);
  EXPECT_EQ(doc.anchor_pos(), (position{0, 5}));
  EXPECT_EQ(doc.pos(), (position{0, 0}));
}

TEST_F(editing, tab_without_block) {
  load({u"abcd"});
  caret({0, 2});
  doc.do_tab(false, false, false);
  EXPECT_EQ(text(), u"ab\tcd");
  EXPECT_EQ(doc.pos(), (position{0, 3}));
  caret({0, 0}, {0, 2});
  doc.do_tab(false, false, false);
  EXPECT_EQ(text(), u"\t\tcd");
  EXPECT_EQ(undo_entries(), 2u);  // the erase and the tab are one step
  doc.undo();
  EXPECT_EQ(text(), u"ab\tcd");
}

TEST_F(editing, shift_tab_outdents_blocks) {
  load({u"\tone", u"  two", u"     three", u"four"});
  // Each line loses one tab or up to four spaces: five become one, two become none, and the line
  // without indentation stays as it is. The anchor moves from 2 to 1 with its line, and the caret
  // on the unchanged line stays.
  caret({0, 2}, {3, 2});
  doc.do_tab(false, true, false);
  EXPECT_EQ(text(), u"one\ntwo\n three\nfour");
  EXPECT_EQ(doc.anchor_pos(), (position{0, 1}));
  EXPECT_EQ(doc.pos(), (position{3, 2}));
  EXPECT_EQ(undo_entries(), 1u);
  doc.undo();
  EXPECT_EQ(text(), u"\tone\n  two\n     three\nfour");
}

TEST_F(editing, shift_tab_without_block) {
  struct row {
    std::u16string_view line;
    std::uint64_t column;
    std::u16string expected;
  };
  // Spaces are removed back to the previous multiple of four, so from column 6 two go and from
  // column 4 four, but the run stops at other text: in the third row just two go. A tab goes
  // alone, and with no blank before the caret nothing happens.
  const std::vector<row> rows = {
      {u"      x", 6, u"    x"}, {u"    x", 4, u"x"}, {u"ab  x", 4, u"abx"},
      {u"a\tx", 2, u"ax"},       {u"abc", 0, u"abc"}, {u"ab x", 4, u"ab x"},
  };
  for (const auto& r : rows) {
    load({r.line});
    caret({0, r.column});
    doc.do_tab(false, true, false);
    EXPECT_EQ(narrow(text()), narrow(r.expected)) << narrow(r.line);
  }
  // A selection within one line is erased.
  load({u"abcd"});
  caret({0, 1}, {0, 3});
  doc.do_tab(false, true, false);
  EXPECT_EQ(text(), u"ad");
}

TEST_F(editing, backspace) {
  load({u"ab", u"cd", u"ef", u"gh"});
  caret({3, 0});
  doc.do_backspace(false, false, false);
  EXPECT_EQ(text(), u"ab\ncd\nefgh");
  EXPECT_EQ(doc.pos(), (position{2, 2}));
  doc.do_backspace(false, false, false);
  EXPECT_EQ(text(), u"ab\ncd\negh");
  caret({0, 0});
  doc.do_backspace(false, false, false);
  EXPECT_EQ(undo_entries(), 2u);

  load({u"x abc y"});
  caret({0, 4});
  // Erases back to the start of the word, here ab; c behind the caret stays. With a selection, as
  // in the next call, control makes no difference and only the selection goes.
  doc.do_backspace(true, false, false);
  EXPECT_EQ(text(), u"x c y");
  caret({0, 0}, {0, 2});
  doc.do_backspace(true, false, false);
  EXPECT_EQ(text(), u"c y");
}

TEST_F(editing, delete_key) {
  load({u"ab", u"cd"});
  caret({0, 2});
  doc.do_delete(false, false, false);
  EXPECT_EQ(text(), u"abcd");
  caret({0, 4});
  doc.delete_();
  EXPECT_EQ(undo_entries(), 1u);
  load({u"one, two"});
  caret({0, 0});
  // The first call stops at the end of the word; the second takes the comma together with the
  // space after it, up to the next word.
  doc.do_delete(true, false, false);
  EXPECT_EQ(text(), u", two");
  doc.do_delete(true, false, false);
  EXPECT_EQ(text(), u"two");
}

TEST_F(editing, clipboard) {
  load({u"abc", u"def"});
  EXPECT_FALSE(doc.can_copy());
  EXPECT_TRUE(doc.copy().empty());
  caret({1, 1}, {0, 1});
  EXPECT_TRUE(doc.can_cut());
  EXPECT_TRUE(doc.can_delete());
  const auto copied = doc.copy();
  EXPECT_EQ(std::u16string(copied.begin(), copied.end()), u"bc\nd");
  EXPECT_EQ(text(), u"abc\ndef");
  const auto cut = doc.cut();
  EXPECT_EQ(std::u16string(cut.begin(), cut.end()), u"bc\nd");
  EXPECT_EQ(text(), u"aef");

  // Cut without a selection deletes the character after the caret, like Delete.
  caret({0, 0});
  EXPECT_TRUE(doc.cut().empty());
  EXPECT_EQ(text(), u"ef");

  caret({0, 0}, {0, 1});
  doc.paste(u"X\r\nY");
  EXPECT_EQ(text(), u"X\nYf");
  EXPECT_EQ(doc.pos(), (position{1, 1}));
  const std::size_t before = undo_entries();
  caret({0, 0}, {0, 1});
  doc.paste(std::vector<char16_t>{});
  EXPECT_EQ(text(), u"\nYf");
  EXPECT_EQ(undo_entries(), before + 1);
}

TEST_F(editing, insert_erase_and_replace_operations) {
  load({u"hello"});
  EXPECT_EQ(doc.insert({0, 5}, u" world\n!"), (range{{0, 5}, {1, 1}}));
  // Empty inserts, erases and overwrites leave no entry, so only the first insert counts.
  EXPECT_EQ(doc.insert({0, 0}, u""), (range{{0, 0}, {0, 0}}));
  doc.erase({{0, 0}, {0, 0}});
  doc.replace({0, 0}, u"");
  EXPECT_EQ(undo_entries(), 1u);
  doc.replace({0, 0}, u"J");
  EXPECT_EQ(text(), u"Jello world\n!");
  doc.erase({{0, 5}, {1, 0}});
  EXPECT_EQ(text(), u"Jello!");
  EXPECT_EQ(undo_entries(), 3u);
  doc.undo();
  doc.undo();
  doc.undo();
  EXPECT_EQ(text(), u"hello");
}

// An in-place overwrite writes over whole characters: a surrogate pair counts as one
// character overwritten, a position inside a pair is refused and changes nothing, and one
// undo step puts the pair back.
TEST_F(editing, replace_overwrites_surrogate_pairs_whole) {
  struct row {
    std::u16string text;
    // Columns count UTF-16 units, so a pair takes two: in the last row {0, 2} is the start of the
    // second pair.
    position at;
    std::u16string chars, expected;
  };
  // Each given character overwrites one whole character, not one unit: xy over a and a pair
  // removes three units and writes two. When the line ends first, as with xyz in the third row,
  // the rest is appended.
  const std::vector<row> rows = {
      {u"\U0001F600b", {0, 0}, u"x", u"xb"},
      {u"a\U0001F600b", {0, 0}, u"xy", u"xyb"},
      {u"a\U0001F600", {0, 1}, u"xyz", u"axyz"},
      {u"ab\U0001F600", {0, 0}, u"x", u"xb\U0001F600"},
      {u"\U0001F600\U0001F600", {0, 2}, u"x", u"\U0001F600x"},
  };
  for (const row& r : rows) {
    const std::string context = narrow(r.text) + " at " + std::to_string(r.at.column);
    load({r.text});
    doc.replace(r.at, r.chars);
    EXPECT_EQ(text(), r.expected) << context;
    EXPECT_EQ(undo_entries(), 1u) << context;
    doc.undo();
    EXPECT_EQ(text(), r.text) << context;
  }
  load({u"\U0001F600b"});
  EXPECT_THROW(doc.replace({0, 1}, u"x"), std::invalid_argument);
  // Even an empty overwrite, which elsewhere does nothing, is refused between the halves of a
  // pair.
  EXPECT_THROW(doc.replace({0, 1}, u""), std::invalid_argument);
  EXPECT_EQ(text(), u"\U0001F600b");
  EXPECT_EQ(undo_entries(), 0u);
}

// Backspace, Delete, their word forms and overwrite typing remove a surrogate pair whole, so
// no edit of the user's leaves half a pair behind.
TEST_F(editing, surrogate_pairs_are_deleted_whole) {
  const std::u16string smile = u"\U0001F600";
  struct row {
    const char* name;
    std::u16string text;
    position caret;
    std::function<void(text_document&)> edit;
    std::u16string expected;
  };
  const std::vector<row> rows = {
      {"backspace",
       u"a" + smile,
       {0, 3},
       [](auto& d) { d.do_backspace(false, false, false); },
       u"a"},
      {"delete",
       u"a" + smile + u"b",
       {0, 1},
       [](auto& d) { d.do_delete(false, false, false); },
       u"ab"},
      {"delete_", smile, {0, 0}, [](auto& d) { d.delete_(); }, u""},
      {"cut without a selection", smile + u"b", {0, 0}, [](auto& d) { d.cut(); }, u"b"},
      {"control backspace",
       u"x " + smile + smile,
       {0, 6},
       [](auto& d) { d.do_backspace(true, false, false); },
       u"x "},
      {"control delete",
       smile + smile + u" y",
       {0, 0},
       [](auto& d) { d.do_delete(true, false, false); },
       u"y"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load({r.text});
    caret(r.caret);
    r.edit(doc);
    EXPECT_EQ(text(), r.expected);
    doc.undo();
    EXPECT_EQ(text(), r.text);
  }

  // Overwrite typing replaces both halves; one undo puts the pair back.
  load({u"a" + smile + u"b"});
  doc.do_insert(false, false, false);
  caret({0, 1});
  doc.do_char(u'X');
  EXPECT_EQ(text(), u"aXb");
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  doc.undo();
  EXPECT_EQ(text(), u"a" + smile + u"b");
  doc.redo();
  EXPECT_EQ(text(), u"aXb");
}

}  // namespace
}  // namespace penlark_test
