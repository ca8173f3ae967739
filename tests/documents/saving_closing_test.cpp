#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "document_manager_fixture.h"
#include "documents/cloud_ai_text_document.h"
#include "text/text_document.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using varnex::close_action;
using varnex::test::cloud_record;
using varnex::test::test_cloud_document;
using varnex::test::test_file_document;
using save_result = varnex::document::save_result;

const save_result ok = save_result::success(true);

class saving_closing_test : public varnex::test::document_manager_fixture {
 protected:
  void SetUp() override { start({cloud_record(1, u"Cloud A"), cloud_record(2, u"Cloud B")}); }
};

// save: a document with a path, each outcome of its save.
TEST_F(saving_closing_test, save_reports_each_outcome) {
  struct row {
    save_result result;
    std::vector<std::string> log;
  };
  const std::vector<row> rows = {
      {ok, {"status Saving a.txt...", "unmodified", "done Document a.txt saved.", "saved true"}},
      // The failure replaces "Saving ..." in the status bar and reaches the user.
      {save_result::failure(u"Disk full"),
       {"status Saving a.txt...", "done Document a.txt was not saved: Disk full",
        "save error: Disk full", "saved false"}},
      {save_result::success(false), {"status Saving a.txt...", "unmodified", "saved false"}},
  };
  for (const row& r : rows) {
    test_file_document* doc = add_file("/tmp/a.txt", true);
    doc->results.push_back(r.result);
    take_log();
    manager->save(doc, note("saved"));
    loop.run_pending();
    EXPECT_EQ(take_log(), r.log);
    manager->do_remove_document(doc);
  }
}

TEST_F(saving_closing_test, save_of_an_untitled_document_asks_for_a_path) {
  test_file_document* doc = add_file("", true, u"Untitled-1");
  ui.save_as_answers.push_back({});
  take_log();
  manager->save(doc, note("saved"));
  EXPECT_THAT(take_log(), ElementsAre("save as? Untitled-1", "saved false"));

  // Answered later, as a file dialog that is not modal would.
  manager->save(doc, note("saved"));
  ui.answer_held(ui.held_save_as, std::filesystem::path("/tmp/new.txt"));
  loop.run_pending();
  EXPECT_THAT(take_log(),
              ElementsAre("save as? Untitled-1", "status Saving Untitled-1...", "unmodified",
                          "done Document new.txt saved.", "recent", "saved true"));
  EXPECT_EQ(doc->path(), "/tmp/new.txt");
  EXPECT_EQ(manager->recent_files().front(), "/tmp/new.txt");
}

// The program's new documents are placeholders that keep their first name: the status texts
// name the file that the user saved to, on that save and on later ones.
TEST_F(saving_closing_test, a_placeholder_saved_under_a_new_name_is_reported_by_that_name) {
  test_file_document* file = nullptr;
  manager->add_document([&]() -> std::unique_ptr<varnex::document> {
    auto placeholder = std::make_unique<varnex::loadable_document>(u"Untitled-1", loop.queue);
    auto loaded = std::make_unique<test_file_document>(loop.queue, "", u"Untitled-1");
    file = loaded.get();
    placeholder->set_loaded_document(std::move(loaded));
    return placeholder;
  });
  varnex::document* doc = manager->documents().back().get();
  file->set_modified(true);
  ui.save_as_answers.push_back("/tmp/new.txt");
  take_log();
  manager->save(doc, note("saved"));
  loop.run_pending();
  EXPECT_THAT(take_log(),
              ElementsAre("save as? Untitled-1", "status Saving Untitled-1...", "unmodified",
                          "done Document new.txt saved.", "recent", "saved true"));

  file->set_modified(true);
  take_log();
  manager->save(doc, note("again"));
  loop.run_pending();
  EXPECT_THAT(take_log(), ElementsAre("status Saving new.txt...", "unmodified",
                                      "done Document new.txt saved.", "again true"));
}

TEST_F(saving_closing_test, save_as_failure_keeps_the_path_and_reports) {
  test_file_document* doc = add_file("/tmp/a.txt", true);
  doc->results.push_back(save_result::failure(u"Read-only"));
  ui.save_as_answers.push_back("/ro/b.txt");
  take_log();
  manager->save_as(doc, note("saved"));
  loop.run_pending();
  EXPECT_THAT(take_log(), ElementsAre("save as? a.txt", "status Saving a.txt...",
                                      "done Document a.txt was not saved: Read-only",
                                      "save error: Read-only", "saved false"));
  EXPECT_EQ(doc->path(), "/tmp/a.txt");
  manager->save(nullptr, note("nothing"));
  manager->save_as(open_cloud(0), note("cloud"));
  EXPECT_THAT(take_log(), testing::IsSupersetOf({"nothing false", "cloud false"}));
}

TEST_F(saving_closing_test, save_all_with_nothing_to_save_answers_at_once) {
  add_file("/tmp/a.txt");
  open_cloud(0);
  take_log();
  manager->save_all(note("all"));
  EXPECT_THAT(take_log(), ElementsAre("all true"));
}

// Two modified local documents and one modified cloud document, for each answer.
TEST_F(saving_closing_test, save_all_by_answer) {
  struct row {
    close_action answer;
    int local_saves;
    int cloud_saves;
    std::vector<std::string> log;
  };
  const std::vector<row> rows = {
      {close_action::save,
       1,
       1,
       {"save all? 2", "blocked Saving all documents...", "status Saving a.txt...",
        "done Document a.txt saved.", "status Saving b.txt...", "unmodified",
        "done Document b.txt saved.", "unblocked", "all true"}},
      {close_action::discard,
       0,
       1,
       {"save all? 2", "blocked Saving all documents...", "unblocked", "all true"}},
      {close_action::cancel, 0, 0, {"save all? 2", "all false"}},
  };
  for (const row& r : rows) {
    close_everything();
    test_file_document* a = add_file("/tmp/a.txt", true);
    test_cloud_document* c = open_cloud(0, true);
    test_file_document* b = add_file("/tmp/b.txt", true);
    ui.exit_answers.push_back(r.answer);
    take_log();
    manager->save_all(note("all"));
    loop.run_pending();
    EXPECT_EQ(take_log(), r.log);
    EXPECT_EQ(a->saves, r.local_saves);
    EXPECT_EQ(b->saves, r.local_saves);
    EXPECT_EQ(c->saves, r.cloud_saves);
  }
}

TEST_F(saving_closing_test, a_failure_in_the_middle_of_save_all_stops_it) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  test_file_document* b = add_file("/tmp/b.txt", true);
  test_cloud_document* c = open_cloud(0, true);
  a->results.push_back(save_result::failure(u"Disk full"));
  ui.exit_answers.push_back(close_action::save);
  take_log();
  manager->close_all(note("all"));
  loop.run_pending();
  EXPECT_THAT(take_log(),
              ElementsAre("save all? 2", "blocked Saving all documents...",
                          "status Saving a.txt...", "done Document a.txt was not saved: Disk full",
                          "save error: Disk full", "unblocked", "all false"));
  EXPECT_EQ(b->saves, 0);
  EXPECT_EQ(c->saves, 0);
  EXPECT_EQ(manager->documents().size(), 3u);
}

// Once the autosave ends the document is looked at again: saved only if still modified.
TEST_F(saving_closing_test, save_all_waits_for_a_running_autosave_and_does_not_save_again) {
  struct row {
    save_result autosave;
    bool edited_meanwhile;
    std::deque<save_result> later;  // the results of saves after the autosave
    int saves;
    std::vector<std::string> log;
  };
  const std::vector<row> rows = {
      {ok, false, {}, 0, {"done Document Cloud A saved.", "unblocked", "all true"}},
      // The text changed while the autosave ran: those edits are saved too.
      {ok, true, {}, 1, {"done Document Cloud A saved.", "unmodified", "unblocked", "all true"}},
      {save_result::failure(u"Offline"),
       true,
       {},
       1,
       {"done Document Cloud A was not saved: Offline", "unmodified", "unblocked", "all true"}},
      {save_result::failure(u"Offline"),
       true,
       {save_result::failure(u"Still offline")},
       1,
       {"done Document Cloud A was not saved: Offline", "unblocked", "save error: Still offline",
        "save all? 1", "all true"}},
  };
  for (const row& r : rows) {
    close_everything();
    test_cloud_document* c = open_cloud(0);
    c->results = r.later;
    c->start_autosave();
    if (r.edited_meanwhile) c->set_modified(true);
    ui.exit_answers.push_back(close_action::discard);
    take_log();
    manager->save_all(note("all"));
    loop.run_pending();
    EXPECT_THAT(take_log(), ElementsAre("blocked Saving all documents..."));
    c->end_autosave(r.autosave, r.edited_meanwhile);
    loop.run_pending();
    EXPECT_EQ(take_log(), r.log);
    EXPECT_EQ(c->saves, r.saves);
    EXPECT_EQ(c->is_modified(), !r.later.empty());
    ui.exit_answers.clear();
  }
}

// A forced close after an autosave that failed keeps the edits unless the user gives them up.
TEST_F(saving_closing_test, a_forced_close_after_a_failed_autosave_asks_before_dropping_edits) {
  struct row {
    close_action answer;
    bool stays_open;
  };
  for (const row& r : {row{close_action::discard, false}, row{close_action::cancel, true},
                       row{close_action::save, false}}) {
    close_everything();
    test_cloud_document* c = open_cloud(0);
    const std::shared_ptr<int> saves = c->saves_total;
    ui.close_answers.push_back(r.answer);
    c->start_autosave();
    c->set_modified(true);
    take_log();
    manager->close_document(c, true);
    c->end_autosave(save_result::failure(u"Offline"), true);
    loop.run_pending();
    const auto log = take_log();
    EXPECT_THAT(log, testing::Contains("save error: Offline"));
    EXPECT_THAT(log, testing::Contains("close? Cloud A"));
    EXPECT_EQ(manager->documents().size(), r.stays_open ? 1u : 0u);
    EXPECT_EQ(*saves, r.answer == close_action::save ? 1 : 0);
  }
}

// An autosave that starts while close_all saves the local documents is waited for, and a
// failure of it and of the save after it is shown and asked about before the edits go.
TEST_F(saving_closing_test, close_all_after_a_failed_autosave_asks_before_dropping_edits) {
  struct row {
    close_action answer;
    bool stays_open;
    std::string result;
  };
  for (const row& r :
       {row{close_action::discard, false, "all true"}, row{close_action::cancel, true, "all false"},
        row{close_action::save, false, "all true"}}) {
    close_everything();
    add_file("/tmp/a.txt", true);
    test_cloud_document* c = open_cloud(0);
    const std::shared_ptr<int> saves = c->saves_total;
    c->results.push_back(save_result::failure(u"Still offline"));
    ui.exit_answers = {close_action::save, r.answer};
    take_log();
    manager->close_all(note("all"));
    // Starts while the local file is saved, so the closing waits for it.
    c->start_autosave();
    c->set_modified(true);
    loop.run_pending();
    EXPECT_EQ(manager->documents().size(), 2u);
    c->end_autosave(save_result::failure(u"Offline"), true);
    loop.run_pending();
    const auto log = take_log();
    EXPECT_THAT(log, testing::IsSupersetOf({"done Document Cloud A was not saved: Offline",
                                            "save error: Still offline", "save all? 1"}));
    EXPECT_EQ(log.back(), r.result);
    EXPECT_EQ(manager->documents().size(), r.stays_open ? 2u : 0u);
    EXPECT_EQ(*saves, r.answer == close_action::save ? 2 : 1);
    if (r.stays_open) {
      EXPECT_TRUE(c->is_modified());
    }
  }
}

// A cloud document that cannot be saved at exit is never dropped without a word: the user
// sees the error and is asked again, with the number still unsaved.
TEST_F(saving_closing_test, a_failed_cloud_save_at_exit_is_shown_and_asked_again) {
  struct row {
    close_action answer;
    std::vector<std::string> tail;
  };
  const std::vector<row> rows = {
      {close_action::save, {"blocked Saving all documents...", "unblocked", "all true"}},
      {close_action::discard, {"all true"}},
      {close_action::cancel, {"all false"}},
  };
  for (const row& r : rows) {
    close_everything();
    test_cloud_document* c = open_cloud(0, true);
    test_cloud_document* d = open_cloud(1, true);
    c->results.push_back(save_result::failure(u"Offline"));
    ui.exit_answers.push_back(r.answer);
    take_log();
    manager->save_all(note("all"));
    loop.run_pending();
    std::vector<std::string> expected = {"blocked Saving all documents...", "unmodified",
                                         "unblocked", "save error: Offline", "save all? 1"};
    expected.insert(expected.end(), r.tail.begin(), r.tail.end());
    EXPECT_EQ(take_log(), expected);
    EXPECT_EQ(c->saves, r.answer == close_action::save ? 2 : 1);
    EXPECT_EQ(d->saves, 1);
  }
}

// close_document of a modified local document, for each answer and outcome.
TEST_F(saving_closing_test, closing_a_modified_local_document) {
  struct row {
    close_action answer;
    save_result result;
    bool stays_open;
    std::vector<std::string> log;
  };
  const std::vector<row> rows = {
      {close_action::save,
       ok,
       false,
       {"close? a.txt", "blocked Saving a.txt...", "status Saving a.txt...",
        "done Document a.txt saved.", "unblocked", "removed a.txt", "loaded none", "after"}},
      {close_action::save,
       save_result::failure(u"Disk full"),
       true,
       {"close? a.txt", "blocked Saving a.txt...", "status Saving a.txt...",
        "done Document a.txt was not saved: Disk full", "save error: Disk full", "unblocked"}},
      {close_action::discard, ok, false, {"close? a.txt", "removed a.txt", "loaded none", "after"}},
      {close_action::cancel, ok, true, {"close? a.txt"}},
  };
  for (const row& r : rows) {
    close_everything();
    add_file("/tmp/other.txt");
    test_file_document* doc = add_file("/tmp/a.txt", true);
    manager->set_selected_document(nullptr);
    doc->results.push_back(r.result);
    ui.close_answers.push_back(r.answer);
    take_log();
    manager->close_document(doc, false);
    loop.run_pending();
    EXPECT_EQ(take_log(), r.log);
    EXPECT_EQ(manager->documents().size(), r.stays_open ? 2u : 1u);
  }
}

TEST_F(saving_closing_test, closing_with_force_or_unmodified_or_loading_removes_at_once) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  test_cloud_document* c = open_cloud(0, true);
  manager->add_document([this] {
    return std::make_unique<varnex::test::test_loading_file>(loop.queue, "/tmp/l.txt");
  });
  manager->close_document(manager->documents().back().get(), false);
  manager->close_document(a, true);
  manager->close_document(c, true);
  EXPECT_TRUE(manager->documents().empty());
  EXPECT_EQ(manager->selected_document(), nullptr);
  EXPECT_THAT(ui.log, testing::Contains("removed a.txt"));
  EXPECT_THAT(ui.log, testing::Not(testing::Contains(testing::HasSubstr("?"))));
  EXPECT_THAT(ui.log, testing::Not(testing::Contains(testing::HasSubstr("Saving"))));
}

// A modified cloud document is saved without a question; a failed save is shown and the user
// decides, instead of the edits being dropped.
TEST_F(saving_closing_test, closing_a_modified_cloud_document) {
  struct row {
    std::optional<close_action> answer;  // asked only after a failure
    int saves;
    bool stays_open;
  };
  for (const row& r : {row{std::nullopt, 1, false}, row{close_action::save, 2, false},
                       row{close_action::discard, 1, false}, row{close_action::cancel, 1, true}}) {
    close_everything();
    test_cloud_document* c = open_cloud(0, true);
    std::vector<std::string> expected = {"blocked Saving Cloud A...", "unblocked"};
    if (r.answer) {
      c->results.push_back(save_result::failure(u"Offline"));
      ui.close_answers.push_back(*r.answer);
      expected = {"blocked Saving Cloud A...", "unblocked",
                  "done Document Cloud A was not saved: Offline", "save error: Offline",
                  "close? Cloud A"};
      if (*r.answer == close_action::save)
        expected.insert(expected.end(), {"blocked Saving Cloud A...", "unmodified", "unblocked"});
    } else {
      expected.insert(expected.begin() + 1, "unmodified");
    }
    if (!r.stays_open)
      expected.insert(expected.end(), {"before", "removed Cloud A", "loaded none", "after"});
    const std::shared_ptr<int> saves = c->saves_total;
    take_log();
    manager->close_document(c, false);
    loop.run_pending();
    EXPECT_EQ(take_log(), expected);
    EXPECT_EQ(*saves, r.saves);
    EXPECT_EQ(manager->documents().size(), r.stays_open ? 1u : 0u);
    if (r.stays_open) {
      EXPECT_TRUE(c->is_modified());
    }
  }
}

TEST_F(saving_closing_test, closing_during_an_autosave_waits_then_tries_again) {
  test_cloud_document* c = open_cloud(0, true);
  c->start_autosave();
  const std::shared_ptr<int> saves = c->saves_total;
  take_log();
  manager->close_document(c, false);
  EXPECT_THAT(take_log(), ElementsAre("blocked Saving Cloud A..."));
  // Changed again meanwhile: the close saves it once more.
  c->end_autosave(ok, true);
  loop.run_pending();
  EXPECT_EQ(*saves, 1);
  EXPECT_THAT(take_log(), ElementsAre("done Document Cloud A saved.", "unblocked",
                                      "blocked Saving Cloud A...", "unmodified", "unblocked",
                                      "before", "removed Cloud A", "loaded none", "after"));
}

// Two waiters on one autosave: both get their turn, in order, and no dialog stays open.
TEST_F(saving_closing_test, two_waiters_on_one_autosave_both_run) {
  test_cloud_document* c = open_cloud(0, true);
  c->start_autosave();
  take_log();
  manager->save_all(note("all"));
  manager->close_document(c, false);
  c->end_autosave(ok);
  loop.run_pending();
  EXPECT_THAT(take_log(),
              ElementsAre("blocked Saving all documents...", "blocked Saving Cloud A...",
                          "unmodified", "done Document Cloud A saved.", "unblocked", "all true",
                          "unblocked", "before", "removed Cloud A", "loaded none", "after"));
}

// An autosave that starts while save_all saves the local documents is waited for before
// anything is closed; then every document goes.
TEST_F(saving_closing_test, close_all_waits_for_an_autosave_that_starts_while_it_saves) {
  add_file("/tmp/a.txt", true);
  test_cloud_document* c = open_cloud(0);
  add_file("/tmp/b.txt");
  ui.exit_answers.push_back(close_action::save);
  take_log();
  manager->close_all(note("all"));
  c->start_autosave();
  loop.run_pending();
  EXPECT_THAT(open_names(), ElementsAre("a.txt", "Cloud A", "b.txt"));
  EXPECT_EQ(ui.log.back(), "done Document a.txt saved.");
  c->end_autosave(ok);
  loop.run_pending();
  EXPECT_TRUE(manager->documents().empty());
  EXPECT_EQ(manager->selected_document(), nullptr);
  const auto log = take_log();
  EXPECT_EQ(log.back(), "all true");
  EXPECT_EQ(std::count(log.begin(), log.end(), "blocked Saving all documents..."), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "unblocked"), 1);
}

// An edit that lands while a close saves (the assistant writes while the progress dialog is
// up) is asked about again before the document goes.
TEST_F(saving_closing_test, an_edit_made_while_a_close_saves_is_asked_about_again) {
  struct row {
    close_action second;
    bool stays_open;
    int saves;
  };
  for (const row& r : {row{close_action::discard, false, 1}, row{close_action::save, false, 2},
                       row{close_action::cancel, true, 1}}) {
    close_everything();
    test_file_document* a = add_file("/tmp/a.txt", true);
    const std::shared_ptr<int> saves = a->saves_total;
    ui.close_answers = {close_action::save, r.second};
    take_log();
    manager->close_document(a, false);
    a->set_modified(true);
    loop.run_pending();
    const auto log = take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "close? a.txt"), 2);
    EXPECT_EQ(manager->documents().size(), r.stays_open ? 1u : 0u);
    EXPECT_EQ(*saves, r.saves);
  }
}

// The groups of save_all are made once the user has answered: what changed while the
// question was open is saved too, and close_all closes nothing whose edits were not saved.
TEST_F(saving_closing_test, close_all_saves_what_changed_while_the_user_answered) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  test_file_document* b = add_file("/tmp/b.txt");
  test_cloud_document* c = open_cloud(0);
  const std::shared_ptr<int> a_saves = a->saves_total;
  const std::shared_ptr<int> b_saves = b->saves_total;
  const std::shared_ptr<int> c_saves = c->saves_total;
  take_log();
  manager->close_all(note("all"));
  EXPECT_THAT(take_log(), ElementsAre("save all? 1"));
  b->set_modified(true);
  c->set_modified(true);
  ui.answer_held(ui.held_exits, close_action::save);
  loop.run_pending();
  EXPECT_EQ(*a_saves, 1);
  EXPECT_EQ(*b_saves, 1);
  EXPECT_EQ(*c_saves, 1);
  EXPECT_TRUE(manager->documents().empty());
  EXPECT_EQ(ui.log.back(), "all true");
}

// What save_all saved and that changed again before it ended is saved again (cloud) or
// asked about again (local): a sign-out right after it loses nothing.
TEST_F(saving_closing_test, save_all_looks_again_at_what_changed_while_it_saved) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  test_cloud_document* c = open_cloud(0, true);
  ui.exit_answers = {close_action::save, close_action::save};
  take_log();
  manager->save_all(note("all"));
  a->set_modified(true);
  loop.run_pending();
  const auto log = take_log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "save all? 1"), 2);
  EXPECT_EQ(log.back(), "all true");
  EXPECT_EQ(a->saves, 2);
  EXPECT_EQ(c->saves, 1);
  EXPECT_FALSE(a->is_modified());
}

// A document that had nothing to save when save_all started and is edited while the others
// are saved (the assistant writes while the progress dialog is up) is saved too, or asked
// about: a sign-out right after the answer loses nothing.
TEST_F(saving_closing_test, save_all_saves_what_was_edited_elsewhere_while_it_saved) {
  for (const bool cloud : {false, true}) {
    close_everything();
    using varnex::test::scripted_document;
    scripted_document* first =
        cloud ? static_cast<scripted_document*>(open_cloud(0, true)) : add_file("/tmp/a.txt", true);
    scripted_document* second =
        cloud ? static_cast<scripted_document*>(open_cloud(1)) : add_file("/tmp/b.txt");
    ui.exit_answers = {close_action::save, close_action::save};
    take_log();
    manager->save_all(note("all"));
    second->set_modified(true);
    loop.run_pending();
    const auto log = take_log();
    EXPECT_EQ(log.back(), "all true");
    EXPECT_EQ(std::count(log.begin(), log.end(), "save all? 1"), cloud ? 0 : 2);
    EXPECT_EQ(first->saves, 1);
    EXPECT_EQ(second->saves, 1);
    EXPECT_FALSE(second->is_modified());
  }
}

// The same for an autosave that starts while another cloud document is saved: save_all
// answers once it has ended.
TEST_F(saving_closing_test, save_all_waits_for_an_autosave_that_starts_while_it_saves) {
  open_cloud(0, true);
  test_cloud_document* c = open_cloud(1);
  take_log();
  manager->save_all(note("all"));
  c->set_modified(true);
  c->start_autosave();
  loop.run_pending();
  EXPECT_THAT(ui.log, testing::Not(testing::Contains("all true")));
  c->end_autosave(ok);
  loop.run_pending();
  EXPECT_EQ(ui.log.back(), "all true");
  EXPECT_EQ(c->saves, 0);
}

// Discard gives up only the documents that the question counted: one edited while it was up
// is asked about in a question of its own, and close_all closes it only when it was saved.
TEST_F(saving_closing_test, discard_gives_up_only_what_the_question_counted) {
  struct row {
    close_action second;
    std::size_t open;
    int b_saves;
  };
  for (const row& r : {row{close_action::cancel, 2, 0}, row{close_action::save, 0, 1}}) {
    close_everything();
    test_file_document* a = add_file("/tmp/a.txt", true);
    test_file_document* b = add_file("/tmp/b.txt");
    const std::shared_ptr<int> a_saves = a->saves_total;
    const std::shared_ptr<int> b_saves = b->saves_total;
    ui.exit_answers.clear();
    ui.held_exits.clear();
    take_log();
    manager->close_all(note("all"));
    b->set_modified(true);
    ui.exit_answers = {r.second};
    ui.answer_held(ui.held_exits, close_action::discard);
    loop.run_pending();
    const auto log = take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "save all? 1"), 2);
    EXPECT_EQ(log.back(), r.open == 0 ? "all true" : "all false");
    EXPECT_EQ(manager->documents().size(), r.open);
    EXPECT_EQ(*a_saves, 0);
    EXPECT_EQ(*b_saves, r.b_saves);
  }
}

// A cloud document whose closing save failed is given up while an autosave of it runs: the
// autosave is let finish, so the status tells what became of it, and then the document goes.
TEST_F(saving_closing_test, discard_after_a_failed_closing_save_waits_for_a_running_autosave) {
  test_cloud_document* c = open_cloud(0, true);
  c->results.push_back(save_result::failure(u"Offline"));
  manager->close_document(c, false);
  loop.run_pending();
  ASSERT_EQ(ui.held_closes.size(), 1u);
  c->start_autosave();
  take_log();
  ui.answer_held(ui.held_closes, close_action::discard);
  ASSERT_THAT(take_log(), ElementsAre("blocked Saving Cloud A..."));
  c->end_autosave(ok);
  loop.run_pending();
  EXPECT_THAT(take_log(), ElementsAre("unmodified", "done Document Cloud A saved.", "unblocked",
                                      "before", "removed Cloud A", "loaded none", "after"));
}

// Save As onto a file that another tab holds would leave two documents on one file, each
// overwriting the other's saves: refused before anything is written. The same file under
// another spelling of its path counts; the document's own file does not.
TEST_F(saving_closing_test, save_as_onto_a_file_open_in_another_tab_is_refused) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("penlark-save-as-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "held.txt") << "x"; }
  struct row {
    std::filesystem::path chosen;
    bool refused;
  };
  const row rows[] = {
      {dir / "held.txt", true},  {dir / "." / "held.txt", true}, {dir / "loading.txt", true},
      {dir / "mine.txt", false}, {dir / "new.txt", false},
  };
  for (const row& r : rows) {
    close_everything();
    add_file(dir / "held.txt");
    manager->add_document([&] {
      return std::make_unique<varnex::test::test_loading_file>(loop.queue, dir / "loading.txt");
    });
    test_file_document* mine = add_file(dir / "mine.txt", true);
    ui.save_as_answers.push_back(r.chosen);
    take_log();
    manager->save_as(mine, note("saved"));
    loop.run_pending();
    const auto log = take_log();
    if (r.refused) {
      EXPECT_THAT(log, ElementsAre("save as? mine.txt",
                                   "save error: The file \"" + r.chosen.string() +
                                       "\" is open in another tab. Nothing was saved.",
                                   "saved false"));
      EXPECT_EQ(mine->saves, 0);
      EXPECT_EQ(mine->path(), dir / "mine.txt");
    } else {
      EXPECT_EQ(log.back(), "saved true") << r.chosen;
      EXPECT_EQ(mine->path(), r.chosen);
    }
  }
  std::filesystem::remove_all(dir);
}

// A document whose load failed has nothing to save: its save says so instead of "saved".
TEST_F(saving_closing_test, save_of_a_document_that_failed_to_load_says_nothing_was_saved) {
  varnex::test::test_loading_file* loading = nullptr;
  manager->add_document([&] {
    auto d = std::make_unique<varnex::test::test_loading_file>(loop.queue, "/tmp/gone.txt");
    loading = d.get();
    return d;
  });
  loading->fail(u"Can't open file \"/tmp/gone.txt\"");
  take_log();
  manager->save(loading, note("saved"));
  loop.run_pending();
  EXPECT_THAT(take_log(),
              ElementsAre("done Document gone.txt was not loaded. Nothing was saved.",
                          "save error: Document gone.txt was not loaded. Nothing was saved.",
                          "saved false"));
}

TEST_F(saving_closing_test, close_all_cancelled_closes_nothing) {
  add_file("/tmp/a.txt", true);
  ui.exit_answers.push_back(close_action::cancel);
  manager->close_all(note("all"));
  EXPECT_EQ(manager->documents().size(), 1u);
  EXPECT_EQ(ui.log.back(), "all false");
}

// A second close while the first question is open does not ask again.
TEST_F(saving_closing_test, a_second_close_while_asking_does_not_ask_again) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  take_log();
  manager->close_document(a, false);
  manager->close_document(a, false);
  EXPECT_THAT(take_log(), ElementsAre("close? a.txt"));
  ui.answer_held(ui.held_closes, close_action::discard);
  EXPECT_TRUE(manager->documents().empty());
}

// A document closed while its save runs: the completion may come after the manager's
// records of it have gone, or after the manager itself has gone.
TEST_F(saving_closing_test, a_save_that_ends_after_its_document_or_the_manager_is_harmless) {
  test_file_document* a = add_file("/tmp/a.txt", true);
  manager->save(a, note("saved"));
  take_log();
  manager->do_remove_document(a);
  EXPECT_THAT(take_log(),
              testing::IsSupersetOf({"removed a.txt",
                                     "done Document a.txt was not saved: The document was closed.",
                                     "save error: The document was closed.", "saved false"}));
  loop.run_pending();
  EXPECT_THAT(take_log(), IsEmpty());

  test_file_document* b = add_file("/tmp/b.txt", true);
  manager->save(b, note("saved"));
  manager.reset();
  take_log();
  loop.run_pending();
  EXPECT_THAT(take_log(), IsEmpty());
}

// Questions the user answers after the manager has gone change nothing.
TEST_F(saving_closing_test, answers_after_the_manager_has_gone_are_ignored) {
  add_file("/tmp/a.txt", true);
  test_file_document* u = add_file("", true, u"Untitled-1");
  manager->close_document(u, false);
  manager->save_as(u, note("save as"));
  manager->save_all(note("all"));
  manager->remove_cloud_document(at(0));
  manager->upload_cloud_document();
  manager.reset();
  take_log();
  ui.answer_held(ui.held_closes, close_action::save);
  ui.answer_held(ui.held_save_as, std::filesystem::path("/tmp/u.txt"));
  ui.answer_held(ui.held_exits, close_action::save);
  ui.answer_held(ui.held_removes, true);
  ui.held_uploads.front()(u"new.txt", {});
  loop.run_pending();
  EXPECT_THAT(take_log(), IsEmpty());
  EXPECT_TRUE(cloud.calls_of("delete_document").empty());
  EXPECT_TRUE(cloud.calls_of("create_document").empty());
}

// The item of a document that the manager is saving is deleted: the document goes at once,
// and whatever waited for that save is answered; its late completion changes nothing.
class deleted_while_saving_test : public varnex::test::document_manager_fixture {
 protected:
  using answer = varnex::test::scripted_cloud_client;

  void SetUp() override {
    real_cloud_documents = true;
    auto record = cloud_record(1, u"Cloud A");
    record.associated_chat_session_id = u"chat-1";
    start({record});
  }

  // Opens Cloud A with an edit, as a cloud document of the program's own kind.
  varnex::document* open_edited() {
    cloud.script("load_document", answer::ok(varnex::net::cloud_client::bytes{}));
    cloud.script("get_chat_log",
                 answer::ok(std::vector<varnex::net::cloud_client::chat_message>{}));
    manager->open_cloud_document(at(0));
    loop.run_pending();
    auto* loaded =
        dynamic_cast<varnex::cloud_ai_text_document*>(manager->selected_loaded_document());
    EXPECT_NE(loaded, nullptr);
    loaded->text_doc().insert({0, 0}, u"edit");
    cloud.script("save_document", answer::held(answer::ok(cloud_record(1, u"Cloud A"))));
    return manager->selected_document();
  }

  void delete_it() {
    take_log();
    cloud.script("delete_document", answer::ok(true));
    list->delete_document(at(0), [](const auto&) {});
    loop.run_pending();
  }

  // The save answers only now, after its document has gone.
  void late_answer() {
    take_log();
    cloud.release("save_document");
    loop.run_pending();
    EXPECT_THAT(take_log(), IsEmpty());
  }
};

TEST_F(deleted_while_saving_test, a_close_ends) {
  varnex::document* doc = open_edited();
  manager->close_document(doc, false);
  delete_it();
  EXPECT_TRUE(manager->documents().empty());
  EXPECT_THAT(take_log(), testing::Contains("unblocked"));
  late_answer();
}

TEST_F(deleted_while_saving_test, save_all_ends) {
  open_edited();
  manager->save_all(note("all"));
  delete_it();
  const auto log = take_log();
  EXPECT_THAT(log, testing::Contains("unblocked"));
  EXPECT_EQ(log.back(), "all true");
  late_answer();
}

TEST_F(deleted_while_saving_test, a_save_ends) {
  varnex::document* doc = open_edited();
  manager->save(doc, note("saved"));
  delete_it();
  const auto log = take_log();
  EXPECT_THAT(log,
              testing::Contains("done Document Cloud A was not saved: The document was closed."));
  EXPECT_EQ(log.back(), "saved false");
  late_answer();
}

// Cloud documents of the program's own kind, edited while the manager saves them.
class edited_while_saving_test : public deleted_while_saving_test {
 protected:
  varnex::text::text_document& text() {
    auto* loaded =
        dynamic_cast<varnex::cloud_ai_text_document*>(manager->selected_loaded_document());
    return loaded->text_doc();
  }
  std::string sent(std::size_t i) {
    return cloud.calls_of("save_document").at(i).args["content"].get<std::string>();
  }
  // The edit lands while the first save is on its way; then that save answers, and so does
  // every one after it.
  void edit_then_answer_the_save() {
    text().insert({0, 0}, u"more ");
    cloud.script("save_document", answer::ok(cloud_record(1, u"Cloud A")));
    EXPECT_TRUE(cloud.release("save_document"));
    loop.run_pending();
  }
};

// An edit that lands during a cloud document's closing save (a network round trip) is saved
// too before the document goes.
TEST_F(edited_while_saving_test, a_close_saves_an_edit_made_during_its_save) {
  varnex::document* doc = open_edited();
  manager->close_document(doc, false);
  loop.run_pending();
  ASSERT_EQ(cloud.calls_of("save_document").size(), 1u);
  edit_then_answer_the_save();
  ASSERT_EQ(cloud.calls_of("save_document").size(), 2u);
  EXPECT_EQ(sent(0), "edit");
  EXPECT_EQ(sent(1), "more edit");
  EXPECT_TRUE(manager->documents().empty());
}

// The same for save_all, which a sign-out runs before it drops every document.
TEST_F(edited_while_saving_test, save_all_saves_an_edit_made_during_its_save) {
  open_edited();
  manager->save_all(note("all"));
  loop.run_pending();
  edit_then_answer_the_save();
  ASSERT_EQ(cloud.calls_of("save_document").size(), 2u);
  EXPECT_EQ(sent(1), "more edit");
  EXPECT_EQ(ui.log.back(), "all true");
  EXPECT_FALSE(manager->selected_document()->is_modified());
}

// An autosave that starts while a close saves gets its end text in the status bar: the close
// waits for it, and every "Autosaving" is followed by what became of it.
TEST_F(edited_while_saving_test, an_autosave_during_a_closing_save_gets_its_end_text) {
  varnex::document* doc = open_edited();
  take_log();
  manager->close_document(doc, false);
  text().insert({0, 0}, u"more ");
  loop.advance(varnex::cloud_ai_text_document::autosave_delay);
  EXPECT_EQ(ui.log.back(), "status Autosaving Cloud A...");
  cloud.script("save_document", answer::ok(cloud_record(1, u"Cloud A")));
  EXPECT_TRUE(cloud.release("save_document"));
  loop.run_pending();
  const auto log = take_log();
  const auto autosaving = std::find(log.begin(), log.end(), "status Autosaving Cloud A...");
  ASSERT_NE(autosaving, log.end());
  EXPECT_NE(std::find(autosaving, log.end(), "done Document Cloud A saved."), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "blocked Saving Cloud A..."),
            std::count(log.begin(), log.end(), "unblocked"));
  EXPECT_TRUE(manager->documents().empty());
  EXPECT_EQ(sent(1), "more edit");
}

}  // namespace
