/*
 * Drives a text action list through edits whose saves succeed, fail or are abandoned, and checks
 * what the list then shows, signals and counts as unsaved. The fixture loads A, B and C, counts
 * change signals and records what the latest completion was told. A test queues outcomes, makes an
 * edit, keeps the returned handle and runs the loop, which delivers the answers. Outcomes have to
 * be queued before the edit, because save takes one the moment it is called. Failed adds, updates
 * and deletes are rolled back, while a failed whole replacement stays in place as unsaved.
 */
#include "actions/text_action_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scripted_text_action_list.h"
#include "virtual_event_queue.h"

using varnex::action_type;
using varnex::app_icon;
using varnex::text_action;
using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::wstring;
using varnex::async::async_result;
using varnex::async::operation_handle;

namespace {

// What a completion was told, as the tests compare it.
std::string describe(const async_result<void>& r) {
  // The error is narrowed one code unit at a time, which keeps it readable as long as the scripted
  // messages are plain ASCII.
  return r.ok() ? std::string("ok") : "failed: " + std::string(r.error().begin(), r.error().end());
}

// Fills in name and prompt and leaves the other fields at their defaults. The prompt follows from
// the name, so named(u"B2") differs from named(u"B") in both fields, and an undo has to restore
// both.
text_action_info named(const wstring& name) {
  text_action_info info;
  info.name = name;
  info.prompt = u"prompt " + name;
  return info;
}

// Three loaded actions A, B, C and a recorder of what the list tells its observers.
class text_action_list_test : public ::testing::Test {
 protected:
  text_action_list_test() {
    // Loading comes before connecting, so changes counts only the signals sent once A, B and C are
    // in place.
    list.load({named(u"A"), named(u"B"), named(u"C")});
    connection = list.changed.connect([this] { ++changes; });
  }

  std::vector<wstring> names() const {
    std::vector<wstring> out;
    for (const auto& action : list.actions())
      out.push_back(action->name());
    return out;
  }

  // Copies the current records, so a test can alter the result and compare it with the untouched
  // list.
  std::vector<text_action_info> infos() const {
    std::vector<text_action_info> out;
    for (const auto& action : list.actions())
      out.push_back(action->info());
    return out;
  }

  // A completion that records what it was told.
  varnex::text_action_list::done_callback recorder() {
    // A later completion overwrites the text of an earlier one, so done holds the most recent
    // answer, and stays empty while none has arrived.
    return [this](const async_result<void>& r) { done = describe(r); };
  }

  // The order of these members matters: the list keeps a reference to the loop's queue, so the
  // loop is built first and destroyed last, and the connection is released before the list it
  // observes.
  varnex::test::virtual_event_loop loop;
  varnex::test::scripted_text_action_list list{loop.queue};
  boost::signals2::scoped_connection connection;
  int changes = 0;
  std::optional<std::string> done;
};

enum class operation { replace_all, add, update, remove };
// With dropped, the handle is released before the loop runs, so the save's answer never reaches
// the caller.
enum class outcome { success, failure, dropped };

struct case_row {
  operation op;
  outcome result;
  std::vector<wstring> final_names;
  // For each final entry, the index of the original object it must be, or -1 for a new one.
  std::vector<int> identity;
  // One signal for the change itself and a second when the answer confirms or undoes it. A failed
  // replacement stays at 1, because nothing is undone.
  int changes;
  // Empty when the completion must not have run at all.
  std::optional<std::string> done;
  bool still_to_save;  // are_actions_changed against the final content itself
};

// Each row gets its own loop and list, so no queued outcome or pending answer leaks into the next.
// Take a failed add: D appears at once (signal 1), the failure removes it again (signal 2), and A,
// B, C are the original objects with nothing left to save. A failed replacement instead keeps X
// and Y and still reports them as unsaved.
TEST_F(text_action_list_test, each_operation_against_each_save_outcome) {
  const std::string failed = "failed: disk full";
  const case_row table[] = {
      {operation::replace_all, outcome::success, {u"X", u"Y"}, {-1, -1}, 2, "ok", false},
      {operation::replace_all, outcome::failure, {u"X", u"Y"}, {-1, -1}, 1, failed, true},
      {operation::replace_all, outcome::dropped, {u"X", u"Y"}, {-1, -1}, 1, std::nullopt, true},
      {operation::add, outcome::success, {u"A", u"B", u"C", u"D"}, {0, 1, 2, -1}, 2, "ok", false},
      {operation::add, outcome::failure, {u"A", u"B", u"C"}, {0, 1, 2}, 2, failed, false},
      {operation::add,
       outcome::dropped,
       {u"A", u"B", u"C", u"D"},
       {0, 1, 2, -1},
       1,
       std::nullopt,
       true},
      {operation::update, outcome::success, {u"A", u"B2", u"C"}, {0, 1, 2}, 2, "ok", false},
      {operation::update, outcome::failure, {u"A", u"B", u"C"}, {0, 1, 2}, 2, failed, false},
      {operation::update, outcome::dropped, {u"A", u"B2", u"C"}, {0, 1, 2}, 1, std::nullopt, true},
      {operation::remove, outcome::success, {u"B", u"C"}, {1, 2}, 2, "ok", false},
      {operation::remove, outcome::failure, {u"A", u"B", u"C"}, {0, 1, 2}, 2, failed, false},
      {operation::remove, outcome::dropped, {u"B", u"C"}, {1, 2}, 1, std::nullopt, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(row.op) << " outcome "
                                    << static_cast<int>(row.result));
    varnex::test::virtual_event_loop case_loop;
    varnex::test::scripted_text_action_list l(case_loop.queue);
    l.load({named(u"A"), named(u"B"), named(u"C")});
    // Raw addresses taken before the edit, so the identity column can tell an entry kept in place
    // from one rebuilt with equal content.
    std::vector<const text_action*> before;
    for (const auto& action : l.actions())
      before.push_back(action.get());
    int count = 0;
    boost::signals2::scoped_connection c = l.changed.connect([&] { ++count; });
    std::optional<std::string> reported;
    const auto on_done = [&](const async_result<void>& r) { reported = describe(r); };
    // Success needs no scripting, since an empty outcome queue already answers with it, and for a
    // dropped save the outcome is irrelevant.
    if (row.result == outcome::failure)
      l.outcomes.push_back(async_result<void>::failure(u"disk full"));

    operation_handle handle;
    switch (row.op) {
      case operation::replace_all:
        handle = l.update_actions({named(u"X"), named(u"Y")}, on_done);
        break;
      case operation::add:
        handle = l.add_action(named(u"D"), on_done);
        break;
      case operation::update:
        // The update targets B, so its identity row stays 0, 1, 2: the object is changed in place.
        // The delete below targets A, which leaves the originals 1 and 2.
        handle = l.update_action(l.actions()[1].get(), named(u"B2"), on_done);
        break;
      case operation::remove:
        handle = l.delete_action(l.actions()[0].get(), on_done);
        break;
    }
    EXPECT_EQ(count, 1) << "the change is shown at once";
    EXPECT_FALSE(reported.has_value()) << "never inside the call";
    // This has to happen before the loop runs. The edit remains visible but is never confirmed,
    // which is why the dropped rows end as still to save.
    if (row.result == outcome::dropped) handle.reset();
    case_loop.run_pending();

    std::vector<wstring> final_names;
    std::vector<text_action_info> final_infos;
    for (const auto& action : l.actions()) {
      final_names.push_back(action->name());
      final_infos.push_back(action->info());
    }
    EXPECT_EQ(final_names, row.final_names);
    // Stops here on a wrong size, because the loop below indexes the list by the row's length.
    ASSERT_EQ(l.actions().size(), row.identity.size());
    for (std::size_t i = 0; i < row.identity.size(); ++i) {
      // A new entry has no earlier address to compare with, so -1 is skipped and its name check
      // has to do.
      if (row.identity[i] >= 0) {
        EXPECT_EQ(l.actions()[i].get(), before[static_cast<std::size_t>(row.identity[i])])
            << "entry " << i;
      }
    }
    EXPECT_EQ(count, row.changes);
    EXPECT_EQ(reported, row.done);
    // The list is asked about its own content, so no field can differ and a true answer can come
    // only from a change the save has not confirmed.
    EXPECT_EQ(l.are_actions_changed(final_infos), row.still_to_save);
  }
}

TEST_F(text_action_list_test, comparison_looks_at_every_field_exactly) {
  EXPECT_FALSE(list.are_actions_changed(infos()));
  // Each edit works on a fresh copy of the records, so one difference cannot hide the absence of
  // another.
  const auto differs = [this](auto edit) {
    auto records = infos();
    edit(records);
    return list.are_actions_changed(records);
  };
  EXPECT_TRUE(differs([](auto& r) { r.pop_back(); }));
  EXPECT_TRUE(differs([](auto& r) { r.push_back({}); }));
  // Case counts, as does the single trailing space added to a prompt in the next check.
  EXPECT_TRUE(differs([](auto& r) { r[2].name = u"c"; }));
  EXPECT_TRUE(differs([](auto& r) { r[0].prompt += u" "; }));
  // The loaded records have no icon, so merely having one is a difference.
  EXPECT_TRUE(differs([](auto& r) { r[1].icon = app_icon("", ""); }));
  EXPECT_TRUE(differs([](auto& r) { r[1].shortcut = u"Ctrl+1"; }));
  EXPECT_TRUE(differs([](auto& r) { r[1].display_in_toolbar = false; }));
  EXPECT_TRUE(differs([](auto& r) { r[1].type = action_type::insert; }));
  EXPECT_TRUE(differs([](auto& r) { r[1].access_mode = text_action_access_mode::context; }));

  // Icons compare by both texts.
  auto with_icon = infos();
  with_icon[0].icon = app_icon("AAA", "svg");
  // The handle is held until the loop has run. Released earlier, the save would stay unconfirmed
  // and the comparison below would report a change even for equal icons.
  auto handle = list.update_actions(with_icon, {});
  loop.run_pending();
  EXPECT_FALSE(list.are_actions_changed(with_icon));
  with_icon[0].icon = app_icon("AAA", "png");
  EXPECT_TRUE(list.are_actions_changed(with_icon));
  with_icon[0].icon = app_icon("AAB", "svg");
  EXPECT_TRUE(list.are_actions_changed(with_icon));

  // A list that was never loaded has nothing to save when compared with no records.
  varnex::test::scripted_text_action_list empty(loop.queue);
  EXPECT_FALSE(empty.are_actions_changed({}));
}

// A failed replacement keeps the user's edit instead of restoring A, B, C. Comparing the very same
// records therefore has to go on answering true, or the edit would never be sent again.
TEST_F(text_action_list_test, failed_replacement_is_sent_again_by_the_next_comparison) {
  list.outcomes.push_back(async_result<void>::failure(u"offline"));
  const std::vector<text_action_info> edited = {named(u"X")};
  auto handle = list.update_actions(edited, recorder());
  EXPECT_TRUE(list.are_actions_changed(edited)) << "still unconfirmed while the save runs";
  loop.run_pending();
  EXPECT_EQ(done, "failed: offline");
  EXPECT_EQ(names(), std::vector<wstring>{u"X"});
  ASSERT_TRUE(list.are_actions_changed(edited));

  // The dialog saves again; once the service confirms, nothing is left to save.
  handle = list.update_actions(edited, recorder());
  // The scripted failure was used up by the first save, so this one succeeds.
  loop.run_pending();
  EXPECT_EQ(done, "ok");
  EXPECT_FALSE(list.are_actions_changed(edited));
  EXPECT_EQ(list.saves, 2);
}

TEST_F(text_action_list_test, an_empty_replacement_whose_save_fails_leaves_the_list_empty) {
  list.outcomes.push_back(async_result<void>::failure(u"no"));
  auto handle = list.update_actions({}, {});
  loop.run_pending();
  EXPECT_TRUE(list.actions().empty());
  // Only the replacement itself signalled; a second signal would mean the failure had put
  // something back.
  EXPECT_EQ(changes, 1);
}

// The undo belongs to the list and does not depend on a completion being given. The two signals
// are the change of C to Z and its return to C.
TEST_F(text_action_list_test, empty_completion_still_undoes_a_failed_change) {
  list.outcomes.push_back(async_result<void>::failure(u"no"));
  auto handle = list.update_action(list.actions()[2].get(), named(u"Z"), {});
  loop.run_pending();
  EXPECT_EQ(names(), (std::vector<wstring>{u"A", u"B", u"C"}));
  EXPECT_EQ(changes, 2);
}

TEST_F(text_action_list_test, undo_after_interleaved_changes_stays_inside_the_list) {
  // B is updated and then deleted while both saves run; the update's failure finds B gone and
  // restores nothing, the delete's success destroys B.
  list.outcomes = {async_result<void>::failure(u"e1"), async_result<void>::success()};
  // The pointer stays good through both calls, because an update keeps the object and the delete's
  // answer arrives only when the loop runs. After that it must not be used.
  text_action* b = list.actions()[1].get();
  auto h1 = list.update_action(b, named(u"B2"), {});
  auto h2 = list.delete_action(b, {});
  loop.run_pending();
  EXPECT_EQ(names(), (std::vector<wstring>{u"A", u"C"}));

  // A failed add after a replacement removes nothing of the new list; failed deletes of the
  // last and then the first entry come back, the last one at the shortened list's end.
  list.outcomes = {async_result<void>::failure(u"e2"), async_result<void>::success(),
                   async_result<void>::failure(u"e3"), async_result<void>::failure(u"e4")};
  // Outcomes are handed out in the order the saves start, even across loop runs: e2 to this add,
  // success to the replacement, then e3 and e4 to the two deletes.
  auto h3 = list.add_action(named(u"D"), {});
  auto h4 = list.update_actions({named(u"P"), named(u"Q"), named(u"R")}, {});
  loop.run_pending();
  EXPECT_EQ(names(), (std::vector<wstring>{u"P", u"Q", u"R"}));
  // After both deletes only Q is left. The first failure brings R back, whose old index 2 is
  // beyond the end, so it lands after Q; the second puts P back at index 0.
  auto h5 = list.delete_action(list.actions()[2].get(), {});
  auto h6 = list.delete_action(list.actions()[0].get(), {});
  loop.run_pending();
  EXPECT_EQ(names(), (std::vector<wstring>{u"P", u"Q", u"R"}));

  // An action that is not an entry changes nothing and starts no save.
  const text_action stranger(named(u"S"));
  const int saves = list.saves;
  // The cast only satisfies the parameter type: the object is const, so the list has to reject it
  // before writing to it. The empty handle tells the caller that no save is under way.
  EXPECT_FALSE(list.update_action(const_cast<text_action*>(&stranger), named(u"T"), {}));
  EXPECT_FALSE(list.delete_action(nullptr, {}));
  EXPECT_EQ(list.saves, saves);
}

// A list loaded meanwhile (the next sign-in, perhaps of another account) gets nothing back
// from the failing saves of the list it replaced, and has nothing to save.
TEST_F(text_action_list_test, a_failed_save_never_undoes_into_a_list_loaded_meanwhile) {
  list.outcomes = {async_result<void>::failure(u"e1"), async_result<void>::failure(u"e2"),
                   async_result<void>::failure(u"e3")};
  auto h1 = list.delete_action(list.actions()[0].get(), recorder());
  // A is already gone from the list, so index 0 is now B.
  auto h2 = list.update_action(list.actions()[0].get(), named(u"B2"), {});
  auto h3 = list.add_action(named(u"D"), {});
  list.load({named(u"X"), named(u"Y")});
  loop.run_pending();
  EXPECT_EQ(names(), (std::vector<wstring>{u"X", u"Y"}));
  // The caller still hears that its delete failed, even though there is nothing left to restore.
  EXPECT_EQ(done, "failed: e1");
  EXPECT_FALSE(list.are_actions_changed(infos()));
}

TEST_F(text_action_list_test, completion_may_drop_its_own_handle) {
  // Declared apart from the call so the lambda can capture it. The completion runs from the loop,
  // after the assignment, and so resets the very handle that is delivering it.
  operation_handle handle;
  handle = list.delete_action(list.actions()[0].get(), [&](const async_result<void>&) {
    handle.reset();
    done = "ran";
  });
  loop.run_pending();
  EXPECT_EQ(done, "ran");
  EXPECT_EQ(names(), (std::vector<wstring>{u"B", u"C"}));
}

TEST_F(text_action_list_test, a_save_answering_after_the_list_is_gone_does_nothing) {
  // A separate loop that outlives the list. The handle stays alive too, so it is the end of the
  // list, not a released handle, that has to silence the answer.
  varnex::test::virtual_event_loop outer;
  operation_handle handle;
  bool called = false;
  {
    varnex::test::scripted_text_action_list gone(outer.queue);
    gone.load({named(u"A")});
    handle = gone.delete_action(gone.actions()[0].get(), [&](const auto&) { called = true; });
  }
  outer.run_pending();
  EXPECT_FALSE(called);
}

}  // namespace
