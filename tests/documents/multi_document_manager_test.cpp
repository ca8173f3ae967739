#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "document_manager_fixture.h"
#include "document_test_support.h"
#include "documents/loadable_file_ai_text_document.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using varnex::test::cloud_record;
using varnex::test::scripted_cloud_client;
using varnex::test::test_loading_file;
using path = std::filesystem::path;

class multi_document_manager_test : public varnex::test::document_manager_fixture {
 protected:
  void SetUp() override { start({cloud_record(1, u"Cloud A"), cloud_record(2, u"Cloud B")}); }

  std::vector<std::string> recent() const {
    std::vector<std::string> out;
    for (const auto& p : manager->recent_files())
      out.push_back(p.string());
    return out;
  }
  test_loading_file* add_loading(const path& p) {
    test_loading_file* raw = nullptr;
    manager->add_document([&] {
      auto d = std::make_unique<test_loading_file>(loop.queue, p);
      raw = d.get();
      return d;
    });
    return raw;
  }
};

// The base's listener of after_document_selected comes first, so "loaded" precedes the
// fixture's "after".
TEST_F(multi_document_manager_test, adding_announces_the_document_then_selects_it) {
  take_log();
  add_file("/tmp/a.txt");
  EXPECT_THAT(take_log(), ElementsAre("recent", "added a.txt", "before", "loaded a.txt", "after"));
  EXPECT_EQ(manager->selected_document(), manager->documents().front().get());
  add_file("");  // untitled: no recent file
  EXPECT_THAT(take_log(), ElementsAre("added ", "before", "loaded ", "after"));
}

TEST_F(multi_document_manager_test, untitled_numbers_count_on_and_are_never_reused) {
  const auto add = [this](const varnex::wstring& name) -> std::unique_ptr<varnex::document> {
    return std::make_unique<varnex::test::test_file_document>(loop.queue, path(), name);
  };
  manager->new_document(add);
  manager->new_document(add);
  manager->close_document(manager->documents().back().get(), false);
  manager->new_document(add);
  EXPECT_THAT(open_names(), ElementsAre("Untitled-1", "Untitled-3"));
}

TEST_F(multi_document_manager_test, a_cloud_item_is_opened_once) {
  {
    varnex::test::test_cloud_document* a = open_cloud(0);
    open_cloud(1);
    take_log();
    manager->open_cloud_document(at(0));
    EXPECT_EQ(manager->selected_document(), a);
    EXPECT_EQ(manager->documents().size(), 2u);
    EXPECT_THAT(take_log(), ElementsAre("before", "loaded Cloud A", "after"));
    EXPECT_TRUE(manager->is_cloud_document(a));
  }
  EXPECT_FALSE(manager->is_cloud_document(nullptr));
  EXPECT_FALSE(manager->is_cloud_document(add_file("/tmp/x.txt")));
}

TEST_F(multi_document_manager_test, selection_changes_and_modified_forwarding) {
  auto* a = add_file("/tmp/a.txt");
  auto* b = add_file("/tmp/b.txt");
  take_log();
  manager->set_selected_document(b);
  EXPECT_THAT(take_log(), IsEmpty());
  a->set_modified(true);  // not selected: not forwarded
  b->set_modified(true);
  EXPECT_TRUE(manager->modified());
  manager->set_selected_document(nullptr);
  EXPECT_FALSE(manager->modified());
  EXPECT_THAT(take_log(), ElementsAre("modified", "before", "loaded none", "after"));
}

// Which document is selected after a removal: (documents, selected, removed) -> selected,
// and whether `before` was emitted.
TEST_F(multi_document_manager_test, the_selection_after_a_removal) {
  struct row {
    int count, selected, removed;
    const char* next;
    bool before;
  };
  for (const row& r : {row{3, 1, 1, "f2", true}, row{3, 2, 2, "f1", true}, row{1, 0, 0, "", true},
                       row{3, 0, 2, "f0", false}, row{3, 2, 0, "f2", false}}) {
    SCOPED_TRACE(std::to_string(r.count) + " " + std::to_string(r.selected) + " " +
                 std::to_string(r.removed));
    close_everything();
    std::vector<varnex::document*> docs;
    for (int i = 0; i < r.count; ++i)
      docs.push_back(add_file("/tmp/f" + std::to_string(i)));
    manager->set_selected_document(docs[r.selected]);
    take_log();
    manager->do_remove_document(docs[r.removed]);
    const std::string removed = "removed f" + std::to_string(r.removed);
    const std::string loaded = std::string("loaded ") + (*r.next ? r.next : "none");
    if (r.before)
      EXPECT_THAT(take_log(), ElementsAre("before", removed, loaded, "after"));
    else
      EXPECT_THAT(take_log(), ElementsAre(removed, loaded, "after"));
    varnex::document* sel = manager->selected_document();
    EXPECT_EQ(sel ? varnex::to_utf8(sel->name()) : "", r.next);
  }
}

// Moved as the user drags its tab: the order of the open documents, and so the next selection
// after a removal, is the new one.
TEST_F(multi_document_manager_test, a_moved_document_takes_its_new_place) {
  struct row {
    int moved;
    std::size_t to;
    const char* order;
  };
  for (const row& r : {row{0, 2, "f1 f2 f0"}, row{2, 0, "f2 f0 f1"}, row{1, 1, "f0 f1 f2"},
                       row{0, 9, "f1 f2 f0"}}) {
    SCOPED_TRACE(std::to_string(r.moved) + " to " + std::to_string(r.to));
    close_everything();
    std::vector<varnex::document*> docs;
    for (int i = 0; i < 3; ++i)
      docs.push_back(add_file("/tmp/f" + std::to_string(i)));
    manager->move_document(docs[r.moved], r.to);
    std::string order;
    for (const auto& d : manager->documents())
      order += (order.empty() ? "" : " ") + varnex::to_utf8(d->name());
    EXPECT_EQ(order, r.order);
  }
  // f2 f0 f1 with f2 selected: its neighbour on the right goes next.
  manager->move_document(manager->documents()[2].get(), 0);
  manager->move_document(manager->documents()[2].get(), 0);
  varnex::document* f2 = manager->documents()[0].get();
  manager->set_selected_document(f2);
  manager->do_remove_document(f2);
  EXPECT_EQ(varnex::to_utf8(manager->selected_document()->name()), "f0");
}

TEST_F(multi_document_manager_test, recent_files_move_to_the_front_and_keep_ten) {
  for (int i = 0; i < 3; ++i)
    manager->record_recent_file("/r/" + std::to_string(i));
  manager->record_recent_file("/r/0");
  EXPECT_THAT(recent(), ElementsAre("/r/0", "/r/2", "/r/1"));
  for (int i = 3; i < 11; ++i)
    manager->record_recent_file("/r/" + std::to_string(i));
  ASSERT_EQ(recent().size(), 10u);
  EXPECT_EQ(recent().front(), "/r/10");
  EXPECT_EQ(recent().back(), "/r/2");  // /r/1, the oldest, went

  std::vector<path> twelve;
  for (int i = 0; i < 12; ++i)
    twelve.emplace_back("/s/" + std::to_string(i));
  take_log();
  manager->set_recent_files(twelve);
  EXPECT_EQ(recent().size(), 10u);
  EXPECT_EQ(recent().back(), "/s/9");
  manager->set_recent_files({});
  EXPECT_TRUE(recent().empty());
  manager->record_recent_file("/s/1");
  manager->record_recent_file("/s/1");
  EXPECT_THAT(take_log(), ElementsAre("recent", "recent", "recent", "recent"));
}

// A file still loading is found by its path, so it is not opened twice.
TEST_F(multi_document_manager_test, a_loading_file_is_found_by_its_path) {
  test_loading_file* loading = add_loading("/tmp/a.txt");
  add_file("/tmp/b.txt");
  EXPECT_EQ(manager->find_open_file_document("/tmp/a.txt"), loading);
  EXPECT_EQ(manager->find_open_file_document("/tmp/A.txt"), nullptr);
  take_log();
  loading->finish();
  EXPECT_THAT(take_log(), ElementsAre("recent"));
  EXPECT_EQ(manager->find_open_file_document("/tmp/a.txt"), loading);
  EXPECT_EQ(manager->find_open_file_document("/tmp/b.txt"), manager->documents().back().get());
  EXPECT_EQ(manager->find_open_file_document("/tmp/c.txt"), nullptr);
}

// A file whose load failed holds its path no longer: opening it again tries again.
TEST_F(multi_document_manager_test, a_file_whose_load_failed_is_not_found) {
  test_loading_file* failed = add_loading("/tmp/a.txt");
  failed->fail(u"Unreadable");
  EXPECT_EQ(manager->find_open_file_document("/tmp/a.txt"), nullptr);
  test_loading_file* again = add_loading("/tmp/a.txt");
  EXPECT_EQ(manager->find_open_file_document("/tmp/a.txt"), again);
}

// Two tabs on one file would overwrite each other's saves: every spelling of an open file's
// path finds it, whether it has loaded or is still loading.
TEST_F(multi_document_manager_test, an_open_file_is_found_under_every_spelling_of_its_path) {
  const path dir =
      std::filesystem::temp_directory_path() / ("penlark-spellings-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub");
  for (const char* name : {"a.txt", "b.txt", "other.txt"})
    std::ofstream(dir / name) << "text";
  std::filesystem::create_symlink("a.txt", dir / "link.txt");
  std::filesystem::create_hard_link(dir / "b.txt", dir / "hard.txt");
  varnex::document* a = add_file(dir / "a.txt");
  test_loading_file* b = add_loading(dir / "b.txt");
  const std::vector<std::pair<path, varnex::document*>> rows = {
      {dir / "link.txt", a},          {dir / "sub" / ".." / "a.txt", a},
      {dir / "." / "a.txt", a},       {dir / "hard.txt", b},
      {dir / "sub/../b.txt", b},      {dir / "other.txt", nullptr},
      {dir / "missing.txt", nullptr},
  };
  for (const auto& [spelling, found] : rows)
    EXPECT_EQ(manager->find_open_file_document(spelling), found) << spelling;
  std::filesystem::remove_all(dir);
}

// The item is mapped to its own document, whatever a listener of the selection selects.
TEST_F(multi_document_manager_test, a_cloud_item_maps_to_its_document_not_to_the_selection) {
  varnex::document* file = add_file("/tmp/a.txt");
  boost::signals2::scoped_connection back = manager->after_document_selected.connect([&] {
    if (manager->is_cloud_document(manager->selected_document()))
      manager->set_selected_document(file);
  });
  varnex::test::test_cloud_document* cloud_a = open_cloud(0);
  back.disconnect();
  EXPECT_EQ(manager->selected_document(), file);
  manager->open_cloud_document(at(0));
  EXPECT_EQ(manager->selected_document(), cloud_a);
  EXPECT_EQ(manager->documents().size(), 2u);
}

// The same with the application's own local file documents, whose load is under way.
TEST_F(multi_document_manager_test, a_loading_local_file_of_the_application_is_found) {
  varnex::test::memory_settings settings;
  manager->add_document([&] {
    return std::make_unique<varnex::loadable_file_ai_text_document>(
        "/nowhere/a.txt", u"a.txt", cloud, loop.queue, settings, std::nullopt);
  });
  EXPECT_EQ(manager->find_open_file_document("/nowhere/a.txt"), manager->documents().front().get());
  EXPECT_EQ(manager->find_open_file_document(""), nullptr);
}

TEST_F(multi_document_manager_test, autosave_texts_and_a_failed_autosave_says_so) {
  auto* doc = open_cloud(0, true);
  take_log();
  doc->start_autosave();
  doc->end_autosave(failure(u"Network down"));
  doc->start_autosave();
  doc->end_autosave(varnex::document::save_result::success(true));
  EXPECT_THAT(take_log(), ElementsAre("status Autosaving Cloud A...",
                                      "done Document Cloud A was not saved: Network down",
                                      "status Autosaving Cloud A...", "unmodified",
                                      "done Document Cloud A saved."));
}

// The item is freed right after its removal signal, so its document goes at once, also in
// the middle of an autosave, and whoever waited for that autosave gets an answer.
TEST_F(multi_document_manager_test,
       a_deleted_item_closes_its_document_at_once_even_while_autosaving) {
  auto* doc = open_cloud(0, true);
  open_cloud(1);
  doc->start_autosave();
  manager->close_document(doc, false);
  take_log();
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  list->delete_document(at(0), [](const auto&) {});
  loop.run_pending();
  EXPECT_THAT(open_names(), ElementsAre("Cloud B"));
  // The autosave will never report: the status bar is told that it did not save.
  EXPECT_THAT(
      take_log(),
      ElementsAre("cloud Cloud B", "removed Cloud A", "loaded Cloud B", "after",
                  "done Document Cloud A was not saved: The document was closed.", "unblocked"));
}

}  // namespace
