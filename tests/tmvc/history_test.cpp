/*
 * Drives single edits through the controller and grouped ones through a transaction, then checks
 * what the history stores, announces and restores. An edit changes the model and leaves an entry
 * in the history; undo and redo take an entry back out of the history and hand it to the
 * controller, which changes the model and places the caret. A change counter runs beside the
 * entries and decides whether the text counts as modified. Each test builds its own engine, so no
 * state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using tmvc::position;
using tmvc::range;

// The connections are declared after the list they write to, so they are destroyed first and no
// handler can touch a dead list. The handlers capture this, so an engine must stay where it was
// built.
struct engine : penlark_test::engine_parts {
  std::vector<std::string> signals;
  boost::signals2::scoped_connection c1 =
      history.can_undo_changed.connect([this] { signals.push_back("undo"); });
  boost::signals2::scoped_connection c2 =
      history.can_redo_changed.connect([this] { signals.push_back("redo"); });
  boost::signals2::scoped_connection c3 =
      history.modified_changed.connect([this] { signals.push_back("modified"); });

  // Each character is its own do_char call and so its own history entry: typing "ab" takes two
  // undos to remove.
  void type(std::u16string_view s) {
    for (char16_t c : s)
      controller.do_char(c);
  }
};

TEST(modification_history, entries_and_their_signals) {
  engine e;
  e.type(u"a");
  // Signals report a change of state, not each edit. The first edit makes undo possible and the
  // text modified, while redo stays impossible and silent.
  EXPECT_EQ(e.signals, (std::vector<std::string>{"undo", "modified"}));
  e.signals.clear();
  e.type(u"b");
  EXPECT_TRUE(e.signals.empty());
  e.undo();
  EXPECT_EQ(e.text(), u"a");
  // One entry is still left to undo and the counter is 1, so only the redo state has changed.
  EXPECT_EQ(e.signals, (std::vector<std::string>{"redo"}));
  e.signals.clear();
  e.type(u"c");  // clears the redo list
  EXPECT_EQ(e.signals, (std::vector<std::string>{"redo"}));
  EXPECT_EQ(e.text(), u"ac");
  // Two edits, one undo and one more edit: 2 - 1 + 1 = 2.
  EXPECT_EQ(e.history.change_counter(), 2);
}

TEST(modification_history, empty_lists_do_nothing) {
  engine e;
  e.undo();
  e.redo();
  EXPECT_TRUE(e.signals.empty());
  EXPECT_EQ(e.history.change_counter(), 0);
}

TEST(modification_history, cap_of_one_thousand_entries) {
  engine e;
  for (int i = 0; i < 1001; ++i)
    e.controller.do_char(u'x');
  // The list drops its oldest entry at the cap, but the counter goes on counting edits, so the two
  // differ from here on.
  EXPECT_EQ(e.history.undo_size(), 1000u);
  EXPECT_EQ(e.history.change_counter(), 1001);
  // One undo more than there are entries; the last one finds an empty list and changes nothing.
  // The counter ends at 1001 - 1000 = 1, so the text rightly stays modified.
  for (int i = 0; i < 1001; ++i)
    e.undo();
  EXPECT_EQ(e.text(), u"x");  // the first edit fell off the list
  EXPECT_EQ(e.history.change_counter(), 1);
  EXPECT_TRUE(e.history.is_modified());
}

TEST(modification_history, clean_state_follows_undo_and_redo) {
  engine e;
  e.type(u"a");
  // The result tells whether the call changed the modified state: true for the first, false once
  // the text is already clean.
  EXPECT_TRUE(e.history.clear_change_counter());
  EXPECT_FALSE(e.history.clear_change_counter());
  e.signals.clear();
  e.undo();
  // Undoing past the clean point counts below zero, and a negative counter means modified just as
  // a positive one does.
  EXPECT_EQ(e.history.change_counter(), -1);
  EXPECT_TRUE(e.history.is_modified());
  EXPECT_EQ(e.signals, (std::vector<std::string>{"undo", "redo", "modified"}));
  e.signals.clear();
  e.redo();
  EXPECT_EQ(e.history.change_counter(), 0);
  EXPECT_EQ(e.signals, (std::vector<std::string>{"undo", "redo", "modified"}));

  // A new edit below the clean state makes it unreachable until it is cleared again.
  e.undo();
  // Typing discards the redo entry that led back to the clean text. Plain counting would give -1 +
  // 1 = 0 and call "b" clean, hence the special value.
  e.type(u"b");
  EXPECT_EQ(e.history.change_counter(), tmvc::modification_history<char16_t>::unreachable);
  e.undo();
  e.redo();
  e.undo();
  EXPECT_TRUE(e.history.is_modified());
  e.history.clear_change_counter();
  EXPECT_FALSE(e.history.is_modified());
}

TEST(modification_history, transaction_is_one_entry_undone_in_reverse) {
  engine e;
  e.controller.insert_chars({0, 0}, std::u16string_view(u"abcdef"));
  {
    // The scope matters: the transaction hands its single entry to the history when it is
    // destroyed.
    tmvc::transaction<char16_t> t(e.model, e.history);
    t.erase_characters({{0, 4}, {0, 6}});
    t.erase_characters({{0, 0}, {0, 1}});
    // Positions refer to the text as the earlier steps left it: "abcdef" is now "bcd", so column 1
    // lies between b and c.
    EXPECT_EQ(t.insert_characters({0, 1}, std::u16string_view(u"X\nY")), (range{{0, 1}, {1, 1}}));
    EXPECT_EQ(e.history.undo_size(), 1u);  // the entry waits for the end
  }
  EXPECT_EQ(e.text(), u"bX\nYcd");
  EXPECT_EQ(e.history.undo_size(), 2u);
  // The steps must be undone last to first. Putting "ef" back at column 4 only works once the
  // inserted lines are gone and "a" is back.
  e.undo();
  EXPECT_EQ(e.text(), u"abcdef");
  e.redo();
  EXPECT_EQ(e.text(), u"bX\nYcd");
}

TEST(modification_history, empty_transaction_adds_nothing) {
  engine e;
  {
    tmvc::transaction<char16_t> t(e.model, e.history);
    t.erase_characters({{0, 0}, {0, 0}});
    t.insert_characters({0, 0}, std::u16string_view(u""));
  }
  EXPECT_EQ(e.history.undo_size(), 0u);
  EXPECT_TRUE(e.signals.empty());
}

TEST(modification_history, carriage_return_only_insert_records_an_empty_entry) {
  engine e;
  e.controller.insert_chars({0, 0}, std::u16string_view(u"ab"));
  // The carriage returns are dropped, yet the call still records an entry, unlike an insert of
  // empty text in a transaction. The first undo below uses up that entry without changing the
  // text.
  const range r = e.controller.insert_chars({0, 1}, std::u16string_view(u"\r\r"));
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(e.history.undo_size(), 2u);
  e.undo();
  EXPECT_EQ(e.text(), u"ab");
  e.undo();
  EXPECT_EQ(e.text(), u"");
}

TEST(modification_history, undo_places_the_caret) {
  engine e;
  e.controller.insert_chars({0, 0}, std::u16string_view(u"hello world"));
  e.controller.delete_chars({{0, 5}, {0, 11}});
  e.undo();  // undone erase: caret behind the restored characters
  EXPECT_EQ(e.selection.pos(), (position{0, 11}));
  EXPECT_EQ(e.selection.anchor(), (position{0, 11}));
  e.undo();  // undone insert: caret at the range start
  EXPECT_EQ(e.selection.pos(), (position{0, 0}));
  e.redo();
  EXPECT_EQ(e.text(), u"hello world");
  EXPECT_EQ(e.selection.pos(), (position{0, 11}));
}

TEST(modification_history, replace_entry_restores_the_old_characters) {
  engine e;
  e.controller.insert_chars({0, 0}, std::u16string_view(u"abcd"));
  e.controller.replace({0, 1}, std::u16string_view(u"XY"));
  EXPECT_EQ(e.text(), u"aXYd");
  e.undo();
  EXPECT_EQ(e.text(), u"abcd");
  e.redo();
  EXPECT_EQ(e.text(), u"aXYd");
}

// An overwrite that ran past the line end wrote more characters than it replaced: undo and
// redo each take out exactly what stands there (so every listener is told of a range that
// exists), and the caret stays in the text.
TEST(modification_history, replace_past_the_line_end_undoes_and_redoes) {
  engine e;
  e.controller.insert_chars({0, 0}, std::u16string_view(u"abc\ndef"));
  e.controller.replace({0, 2}, std::u16string_view(u"XYZ"));
  EXPECT_EQ(e.text(), u"abXYZ\ndef");
  e.undo();
  EXPECT_EQ(e.text(), u"abc\ndef");
  // Connected after the undo, so it collects only what the redo erases.
  std::vector<range> erased;
  boost::signals2::scoped_connection c =
      e.model.after_erased.connect([&](const range& r) { erased.push_back(r); });
  e.redo();
  // Redo takes out just the "c". A range as long as "XYZ" would reach column 5 of a line that has
  // only three characters.
  EXPECT_EQ(erased, (std::vector<range>{{{0, 2}, {0, 3}}}));
  EXPECT_EQ(e.text(), u"abXYZ\ndef");
  EXPECT_EQ(e.selection.pos(), (position{0, 5}));
  EXPECT_EQ(e.selection.anchor(), (position{0, 5}));
  e.undo();
  EXPECT_EQ(e.text(), u"abc\ndef");
}

}  // namespace
