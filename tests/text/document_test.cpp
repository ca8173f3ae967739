/*
 * Checks what a text_document tells its listeners and callers: the exact order of signals for an
 * edit, what becomes of popups, the caret and the undo history, and which input is refused. The
 * usual shape is to load lines, place the caret or popups, call record() so that signals land as
 * strings in the fixture's log, make one edit and compare the log with a full list. Setup would
 * signal too, so record() or log.clear() has to come right before the edit under test. Positions
 * are {line, column} from zero, and the end of a range is exclusive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "document_fixture.h"
#include "tmvc/text_algorithms.h"

namespace penlark_test {
namespace {

using strings = std::vector<std::string>;

class document : public document_fixture {};

TEST_F(document, new_document) {
  EXPECT_EQ(doc.lines_size(), 1u);
  EXPECT_EQ(text(), u"");
  EXPECT_FALSE(doc.is_modified());
  EXPECT_FALSE(doc.can_undo());
  EXPECT_FALSE(doc.can_redo());
  EXPECT_FALSE(doc.has_selection());
  EXPECT_TRUE(doc.popups().empty());
}

TEST_F(document, plain_text_joins_lines_with_one_line_feed) {
  load({u"abc", u""});
  EXPECT_EQ(doc.lines_size(), 2u);
  EXPECT_EQ(text(), u"abc\n");
  EXPECT_EQ(tmvc::characters_str(doc, {{0, 1}, {1, 0}}), u"bc\n");
}

TEST_F(document, set_plain_text_loads_without_history) {
  record();
  // The pair \r\n counts as one break and U+2029 as another, so the text has three lines and the
  // insert ends at 2,1. The document was empty before, hence no erase in the log.
  doc.set_plain_text(u"a\r\nb\u2029c");
  EXPECT_EQ(doc.lines_size(), 3u);
  EXPECT_EQ(text(), u"a\nb\nc");
  EXPECT_EQ(doc.pos(), (position{0, 0}));
  EXPECT_FALSE(doc.can_undo());
  EXPECT_FALSE(doc.is_modified());
  // The caret follows the insert, then goes back to the start.
  EXPECT_EQ(log, (strings{"before_insert 0,0-2,1", "after_inserted 0,0-2,1",
                          "after_inserted_late 0,0-2,1", "text_changed", "selection_changed",
                          "selection_changed"}));
}

TEST_F(document, set_plain_text_removes_popups_before_the_text_changes) {
  load({u"hello world"});
  add_popup({{0, 0}, {0, 5}});
  add_popup({{0, 6}, {0, 11}});
  record();
  doc.set_plain_text(u"new");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "popup_removed");
  EXPECT_EQ(log[1], "popup_removed");
  EXPECT_EQ(log[2], "before_erase 0,0-0,11");
  EXPECT_TRUE(doc.popups().empty());
}

// Entries of the old text would edit the new one at stale places, so loading drops them.
TEST_F(document, set_plain_text_clears_the_undo_history) {
  load({u"first text"});
  type(u"abc");
  doc.undo();
  ASSERT_TRUE(doc.can_undo());
  ASSERT_TRUE(doc.can_redo());
  record();
  doc.set_plain_text(u"xy");
  EXPECT_FALSE(doc.can_undo());
  EXPECT_FALSE(doc.can_redo());
  EXPECT_EQ(log.back(), "can_redo_changed");
  EXPECT_EQ(log[log.size() - 2], "can_undo_changed");
  doc.undo();
  doc.redo();
  EXPECT_EQ(text(), u"xy");
  // It was modified and stays so: no undo can lead to a saved state of another text.
  EXPECT_TRUE(doc.is_modified());
  doc.set_modified(false);
  type(u"z");
  doc.undo();
  EXPECT_FALSE(doc.is_modified());
}

TEST_F(document, signal_order_of_a_typed_character) {
  load({u"ab"});
  caret({0, 1});
  record();
  doc.do_char(u'x');
  EXPECT_EQ(log, (strings{"before_insert 0,1-0,2", "after_inserted 0,1-0,2",
                          "after_inserted_late 0,1-0,2", "text_changed", "selection_changed",
                          "can_undo_changed", "modified_changed true"}));
  // For the second character can_undo and the modified flag are already true, and these two
  // signals come only when the value changes.
  log.clear();
  doc.do_char(u'y');
  EXPECT_EQ(log, (strings{"before_insert 0,2-0,3", "after_inserted 0,2-0,3",
                          "after_inserted_late 0,2-0,3", "text_changed", "selection_changed"}));
}

TEST_F(document, signal_order_of_an_erase) {
  load({u"abcd", u"efgh"});
  add_popup({{1, 2}, {1, 4}});
  caret({1, 3});
  record();
  doc.erase({{0, 3}, {1, 1}});
  EXPECT_EQ(log, (strings{"before_erase 0,3-1,1", "popup erase 0,3-1,1", "after_erased 0,3-1,1",
                          "after_erased_late 0,3-1,1", "text_changed", "selection_changed",
                          "can_undo_changed", "modified_changed true"}));
  EXPECT_EQ(doc.popups().front()->range(), (range{{0, 4}, {0, 6}}));
  EXPECT_EQ(doc.pos(), (position{0, 5}));
}

TEST_F(document, signal_order_of_an_in_place_replace) {
  load({u"abcd"});
  add_popup({{0, 0}, {0, 4}});
  record();
  // Writes X and Y over b and c. This path has its own pair of signals: the log holds no
  // text_changed or selection_changed, and the popup over the whole line is not asked to follow.
  doc.replace({0, 1}, u"XY");
  EXPECT_EQ(text(), u"aXYd");
  EXPECT_EQ(log, (strings{"before_replace 0,1-0,3", "after_replaced 0,1-0,3", "can_undo_changed",
                          "modified_changed true"}));
  doc.undo();
  EXPECT_EQ(text(), u"abcd");
}

// The document's listeners see the new text, the new matches and the popups that already
// follow it, but the caret where it stood before the edit.
TEST_F(document, late_listeners_see_the_caret_before_the_edit) {
  load({u"one two"});
  doc.find(u"two", {});
  caret({0, 3});
  std::vector<position> carets;
  std::size_t matches = 0;
  boost::signals2::scoped_connection c1 = doc.after_inserted.connect([&](const range&) {
    carets.push_back(doc.pos());
    matches = doc.find_results().size();
  });
  boost::signals2::scoped_connection c2 =
      doc.after_inserted_late.connect([&](const range&) { carets.push_back(doc.pos()); });
  doc.paste(u" two");
  EXPECT_EQ(carets, (std::vector<position>{{0, 3}, {0, 3}}));
  EXPECT_EQ(matches, 2u);
  EXPECT_EQ(doc.pos(), (position{0, 7}));
}

TEST_F(document, batch_update_gives_one_text_changed) {
  record();
  doc.begin_batch_update();
  // Batches nest by depth: the first end only closes the inner one, and text_changed waits for the
  // second.
  doc.begin_batch_update();
  type(u"abc");
  doc.end_batch_update();
  EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 0);
  doc.end_batch_update();
  EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 1);
  EXPECT_EQ(log.back(), "text_changed");
  log.clear();
  doc.begin_batch_update();
  doc.end_batch_update();
  EXPECT_EQ(log, (strings{"text_changed"}));
}

// A view groups its widget's edits between the outermost batch's start and finish, which
// comes before text_changed, and also when the batch is dismissed; listeners of the caret hear
// of it once a batch.
TEST_F(document, the_outermost_batch_starts_and_finishes_once) {
  record();
  std::vector<boost::signals2::scoped_connection> conns;
  conns.emplace_back(doc.batch_started.connect([this] { log.push_back("batch_started"); }));
  conns.emplace_back(doc.batch_finished.connect([this] { log.push_back("batch_finished"); }));
  {
    // inner is destroyed before outer, so the depth goes 1, 2, 1, 0, and only the step away from
    // zero and the step back to it signal.
    text_document::batch_update outer(doc);
    text_document::batch_update inner(doc);
  }
  EXPECT_EQ(log, (strings{"batch_started", "batch_finished", "text_changed"}));
  // Edits within a batch that each move the caret tell of it once, after the batch's end.
  load({u"abc"});
  doc.set_pos_move_anchor({0, 3});
  log.clear();
  {
    text_document::batch_update batch(doc);
    // Each insert at the line start pushes the caret one column on, from 3 to 5 in the end; both
    // moves are held back and told as one.
    doc.insert({0, 0}, u"x");
    doc.insert({0, 0}, u"y");
    EXPECT_EQ(std::count(log.begin(), log.end(), "selection_changed"), 0);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "selection_changed"), 1);
  EXPECT_EQ(log.back(), "text_changed");
  EXPECT_EQ(doc.pos(), (position{0, 5}));
  log.clear();
  {
    text_document::batch_update dismissed(doc);
    // dismiss() ends the batch at once and without text_changed. The destructor must then add
    // nothing, which the final count of two log entries checks.
    dismissed.dismiss();
    EXPECT_EQ(log, (strings{"batch_started", "batch_finished"}));
    EXPECT_FALSE(doc.in_batch_update());
  }
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(document, popup_that_cannot_follow_is_removed_before_after_inserted) {
  load({u"hello world"});
  // The popup over hello gets an insert in its middle and cannot follow; the one over world lies
  // wholly behind and moves by two columns, from 6 to 8 and from 11 to 13.
  test_popup* inside = add_popup({{0, 0}, {0, 5}});
  test_popup* behind = add_popup({{0, 6}, {0, 11}});
  std::vector<varnex::text::text_popup*> removed;
  boost::signals2::scoped_connection c =
      doc.popup_removed.connect([&](varnex::text::text_popup* p) {
        removed.push_back(p);
        log.push_back("popup_removed");
      });
  boost::signals2::scoped_connection c2 =
      doc.after_inserted.connect([&](const range&) { log.push_back("after_inserted"); });
  doc.insert({0, 2}, u"XX");
  EXPECT_EQ(removed, (std::vector<varnex::text::text_popup*>{inside}));
  // test_popup writes its own calls into the log, even without record(). The removal comes between
  // the two popups' calls, so a popup that refuses goes at once, not after all have been asked.
  EXPECT_EQ(log, (strings{"popup insert 0,2-0,4", "popup_removed", "popup insert 0,2-0,4",
                          "after_inserted"}));
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(doc.popups().front().get(), behind);
  EXPECT_EQ(behind->range(), (range{{0, 8}, {0, 13}}));
  // The erase lies wholly before this popup, so it could follow; only the flag makes it refuse.
  behind->refuse = true;
  doc.erase({{0, 0}, {0, 1}});
  EXPECT_TRUE(doc.popups().empty());
}

TEST_F(document, remove_popup_and_add_popup) {
  record();
  auto stranger = std::make_unique<test_popup>(&doc, range{});
  EXPECT_EQ(doc.remove_popup(stranger.get()), nullptr);
  EXPECT_TRUE(log.empty());
  test_popup* p = add_popup({});
  EXPECT_EQ(log, (strings{"popup_added"}));
  auto owner = doc.remove_popup(p);
  EXPECT_EQ(owner.get(), p);
  EXPECT_EQ(log.back(), "popup_removed");
  EXPECT_FALSE(doc.has_action_results());
}

TEST_F(document, accept_all_and_reject_all) {
  load({u"one two three"});
  record();
  doc.accept_all();
  EXPECT_EQ(log, (strings{"text_changed"}));

  add_popup({{0, 0}, {0, 3}});
  add_popup({{0, 4}, {0, 7}});
  EXPECT_TRUE(doc.has_action_results());
  log.clear();
  doc.accept_all();
  EXPECT_EQ(log, (strings{"popup_removed", "popup_removed", "text_changed"}));
  EXPECT_EQ(text(), u"one two three");

  add_popup({{0, 0}, {0, 4}});
  add_popup({{0, 8}, {0, 13}});
  log.clear();
  // Rejecting erases the text under each popup. Once the first four characters are gone, the
  // second popup has moved from column 8 to 4, so the second erase depends on that popup having
  // followed the first.
  doc.reject_all();
  EXPECT_EQ(text(), u"two ");
  EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 1);
  EXPECT_FALSE(doc.has_action_results());
  doc.undo();  // each rejection is its own step
  EXPECT_EQ(text(), u"two three");
}

TEST_F(document, modified_state) {
  record();
  doc.set_modified(false);
  doc.set_modified(true);
  EXPECT_TRUE(log.empty());
  type(u"a");
  EXPECT_TRUE(doc.is_modified());
  log.clear();
  // The saved state is now the text a. Undo leaves it and the document counts as modified; redo
  // returns to it and the flag clears.
  doc.set_modified(false);
  EXPECT_EQ(log, (strings{"modified_changed false"}));
  EXPECT_FALSE(doc.is_modified());
  log.clear();
  doc.undo();
  EXPECT_EQ(log.back(), "modified_changed true");
  doc.redo();
  EXPECT_FALSE(doc.is_modified());
}

TEST_F(document, transactions_are_one_undo_step) {
  load({u"hello world"});
  {
    // Both edits become one entry when t goes out of scope, so the entries may only be counted
    // after the block.
    auto t = doc.begin_transaction();
    t.erase_characters({{0, 0}, {0, 5}});
    t.insert_characters({0, 0}, std::u16string_view(u"goodbye"));
  }
  EXPECT_EQ(text(), u"goodbye world");
  EXPECT_EQ(undo_entries(), 1u);
  doc.undo();
  EXPECT_EQ(text(), u"hello world");
}

TEST_F(document, undo_cap_and_counter) {
  // One step more than the history keeps: the oldest of the 1001 entries drops out while the
  // counter goes on to 1001. Undoing the 1000 left cannot take back the first x, so the empty
  // saved state is out of reach and the document stays modified.
  for (int i = 0; i < 1001; ++i)
    doc.do_char(u'x');
  EXPECT_EQ(undo_entries(), 1000u);
  EXPECT_EQ(doc.history().change_counter(), 1001);
  while (doc.can_undo())
    doc.undo();
  EXPECT_EQ(text(), u"x");
  EXPECT_TRUE(doc.is_modified());
}

TEST_F(document, context_menu_entries) {
  using type = tmvc::standard_context_menu_action_type;
  const auto menu = doc.create_context_menu();
  std::vector<int> codes;
  for (const auto& entry : menu) {
    // An entry of another class gives null from the cast and is noted as -1, so the expected list
    // also fixes where such entries stand.
    if (auto* a = dynamic_cast<tmvc::standard_context_menu_action*>(entry.get()))
      codes.push_back(static_cast<int>(a->type));
    else
      codes.push_back(-1);
  }
  EXPECT_EQ(codes, (std::vector<int>{4, 5, -1, 2, 0, 3, -1, 1}));
  EXPECT_EQ(static_cast<int>(type::undo), 4);
}

// Every entry point that takes a position or a range checks it: a line or column past the end,
// or a range whose end comes before its start, throws std::out_of_range before anything is
// read, changed, signalled or recorded.
TEST_F(document, bad_positions_and_ranges_throw_and_change_nothing) {
  // Valid lines are 0 and 1, with columns 0 to 6 and 0 to 2; the column equal to the line's length
  // is still allowed, as the insert at {0, 6} near the end shows.
  load({u"abcdef", u"gh"});
  caret({0, 1}, {0, 2});
  record();
  struct row {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<row> rows = {
      {"char_at past the last line",
       [&] {
         (void)doc.char_at({5, 0});
       }},
      {"line_size", [&] { (void)doc.line_size(2); }},
      {"line_view", [&] { (void)doc.line_view(2); }},
      {"insert past the line end",
       [&] {
         doc.insert({0, 10}, u"X");
       }},
      {"empty insert past the last line",
       [&] {
         // An empty edit would change nothing, yet its position is checked too; the same goes for
         // the empty erase and the empty overwrite below.
         doc.insert({2, 0}, u"");
       }},
      {"erase of a reversed range",
       [&] {
         doc.erase({{0, 4}, {0, 1}});
       }},
      {"erase past the end",
       [&] {
         doc.erase({{0, 1}, {3, 0}});
       }},
      {"empty erase past the end",
       [&] {
         doc.erase({{3, 0}, {3, 0}});
       }},
      {"overwrite past the line end",
       [&] {
         doc.replace({0, 7}, u"X");
       }},
      {"empty overwrite past the last line",
       [&] {
         doc.replace({2, 0}, u"");
       }},
      {"caret and anchor",
       [&] {
         doc.set_pos_and_anchor({3, 0}, {0, 0});
       }},
      {"caret",
       [&] {
         doc.set_pos_move_anchor({0, 99});
       }},
      {"caret keeping the anchor",
       [&] {
         doc.set_pos_keep_anchor({1, 3});
       }},
      {"anchor",
       [&] {
         doc.set_anchor_pos({2, 0});
       }},
      {"select_text",
       [&] {
         doc.select_text({0, 0}, {9, 0});
       }},
      {"mouse press",
       [&] {
         doc.do_mouse_press({0, 99}, false, false);
       }},
      {"mouse move",
       [&] {
         doc.do_mouse_move({7, 0}, false, false);
       }},
      {"mouse release",
       [&] {
         doc.do_mouse_release({7, 0}, false, false);
       }},
      {"double click",
       [&] {
         doc.do_mouse_double_click({4, 0}, false, false);
       }},
      {"transaction erase",
       [&] {
         // The transaction is a temporary that is destroyed while the exception passes. It must
         // not leave an empty entry behind, which the check for zero undo entries after the loop
         // covers.
         doc.begin_transaction().erase_characters({{1, 2}, {0, 0}});
       }},
      {"transaction insert",
       [&] {
         doc.begin_transaction().insert_characters({9, 9}, u"X");
       }},
      {"advance_pos",
       [&] {
         (void)tmvc::advance_pos(doc, {0, 99}, 1);
       }},
      {"copy of a reversed range",
       [&] {
         (void)tmvc::characters_str(doc, {{0, 4}, {0, 1}});
       }},
  };
  for (const row& r : rows) {
    EXPECT_THROW(r.call(), std::out_of_range) << r.name;
    EXPECT_EQ(text(), u"abcdef\ngh") << r.name;
  }
  // Here the position is fine and the text is not: an in-place overwrite stays within its line, so
  // a line break in it is an invalid_argument.
  EXPECT_THROW(doc.replace({0, 1}, u"a\nb"), std::invalid_argument);
  EXPECT_EQ(text(), u"abcdef\ngh");
  EXPECT_EQ(doc.anchor_pos(), (position{0, 1}));
  EXPECT_EQ(doc.pos(), (position{0, 2}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(undo_entries(), 0u);
  // The document still works.
  doc.insert({0, 6}, u"!");
  EXPECT_EQ(text(), u"abcdef!\ngh");
}

// An exception from a listener in the middle of an edit leaves the batch depth where it was,
// so later edits still announce text_changed.
TEST_F(document, an_exception_inside_an_edit_keeps_text_changed_coming) {
  int changes = 0;
  boost::signals2::scoped_connection counting = doc.text_changed.connect([&] { ++changes; });
  // Counts the text_changed signals of one edit. A batch depth left too high would make this 0, as
  // the document would still take itself to be inside a batch.
  const auto heard_after = [&](const std::function<void()>& edit) {
    changes = 0;
    edit();
    return changes;
  };

  // Overwrite typing, failing between its erase and its insert.
  load({u"abcd"});
  doc.do_insert(false, false, false);
  caret({0, 1});
  {
    // The listener fails once the old character is erased and before X is inserted. Its own block
    // disconnects it, so the later edits run without it.
    boost::signals2::scoped_connection failing =
        doc.after_erased.connect([](const range&) { throw std::runtime_error("listener failed"); });
    EXPECT_THROW(doc.do_char(u'X'), std::runtime_error);
  }
  EXPECT_EQ(heard_after([&] { doc.do_char(u'Y'); }), 1);
  EXPECT_EQ(heard_after([&] { doc.insert({0, 0}, u"z"); }), 1);

  // Accepting all results, failing in one result's accept.
  struct failing_result : varnex::text::text_action_result {
    using text_action_result::text_action_result;
    bool handle_insert(const tmvc::range&) override { return true; }
    bool handle_erase(const tmvc::range&) override { return true; }
    void accept() override { throw std::runtime_error("accept failed"); }
    void reject() override {}
  };
  auto result = std::make_unique<failing_result>(range{{0, 0}, {0, 1}});
  failing_result* raw = result.get();
  doc.add_popup(std::move(result));
  EXPECT_THROW(doc.accept_all(), std::runtime_error);
  doc.remove_popup(raw);
  EXPECT_EQ(heard_after([&] { doc.insert({0, 0}, u"z"); }), 1);
}

}  // namespace
}  // namespace penlark_test
