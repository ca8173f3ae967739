#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document_manager_fixture.h"
#include "net/fake/fake_cloud_client.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using varnex::test::cloud_record;
using varnex::test::scripted_cloud_client;
using bytes = varnex::document_manager_ui::bytes;

bytes to_bytes(const std::string& s) {
  bytes out;
  for (char c : s)
    out.push_back(static_cast<std::byte>(c));
  return out;
}

class document_manager_test : public varnex::test::document_manager_fixture {};

// The cloud selection.

TEST_F(document_manager_test, an_empty_list_selects_nothing_until_its_first_item_arrives) {
  start();
  EXPECT_EQ(manager->selected_cloud_document(), nullptr);
  EXPECT_THAT(ui.log, IsEmpty());
  cloud.script("create_document", scripted_cloud_client::ok(cloud_record(5, u"A")));
  list->create(u"A", {}, [](const auto&) {});
  loop.run_pending();
  EXPECT_THAT(ui.log, ElementsAre("cloud A"));
}

TEST_F(document_manager_test, a_loaded_list_has_its_first_item_selected_and_an_added_one_keeps_it) {
  start({cloud_record(1, u"A"), cloud_record(2, u"B")});
  EXPECT_EQ(manager->selected_cloud_document(), at(0));
  cloud.script("create_document", scripted_cloud_client::ok(cloud_record(5, u"C")));
  list->create(u"C", {}, [](const auto&) {});
  loop.run_pending();
  EXPECT_EQ(manager->selected_cloud_document(), at(0));
  EXPECT_THAT(ui.log, IsEmpty());
}

TEST_F(document_manager_test, set_selected_cloud_document_emits_only_on_a_change) {
  start({cloud_record(1, u"A"), cloud_record(2, u"B")});
  manager->set_selected_cloud_document(at(0));
  manager->set_selected_cloud_document(at(1));
  manager->set_selected_cloud_document(nullptr);
  EXPECT_THAT(ui.log, ElementsAre("cloud B", "cloud none"));
}

// Removing the selected item selects the first remaining one in list order, not its
// neighbour; the only item leaves none; another item leaves the selection alone.
TEST_F(document_manager_test, removing_items_moves_the_selection_to_the_first_remaining_one) {
  start({cloud_record(1, u"A"), cloud_record(2, u"B"), cloud_record(3, u"C")});
  manager->set_selected_cloud_document(at(2));
  take_log();
  const auto remove = [this](std::size_t i, std::int32_t id) {
    cloud.script("delete_document", scripted_cloud_client::ok(true));
    list->delete_document(at(i), [](const auto&) {});
    loop.run_pending();
    (void)id;
  };
  remove(1, 2);  // B, not selected
  EXPECT_THAT(take_log(), IsEmpty());
  remove(1, 3);  // C, selected: A (the first) follows
  EXPECT_THAT(take_log(), ElementsAre("cloud A"));
  remove(0, 1);  // the only one
  EXPECT_THAT(take_log(), ElementsAre("cloud none"));
}

// The four cloud operations.

TEST_F(document_manager_test,
       create_makes_an_empty_document_with_the_next_free_name_and_selects_it) {
  varnex::net::fake_cloud_client fake(loop.queue);
  list = std::make_unique<varnex::cloud_document_list>(
      loop.queue, std::make_unique<varnex::cloud_document_storage>(fake, loop.queue), [] {});
  loop.run_pending();
  make_manager();
  const std::size_t before = list->items().size();
  const varnex::wstring expected = list->new_document_name();
  manager->create_cloud_document();
  loop.run_pending();
  ASSERT_EQ(list->items().size(), before + 1);
  varnex::cloud_document_list_item* created = manager->selected_cloud_document();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->name, expected);
  bool empty = false;
  auto loading = list->load(created, [&](const auto& r) {
    if (!r) ADD_FAILURE() << varnex::to_utf8(r.error());
    empty = r && r.value().empty();
  });
  loop.run_pending();
  EXPECT_TRUE(empty);
}

TEST_F(document_manager_test, a_second_create_cancels_the_first_whose_item_still_reaches_the_list) {
  start({cloud_record(1, u"A")});
  manager->create_cloud_document();
  manager->create_cloud_document();
  cloud.script("create_document", scripted_cloud_client::ok(cloud_record(7, u"New Document")));
  cloud.script("create_document", scripted_cloud_client::ok(cloud_record(8, u"New Document 2")));
  loop.run_pending();
  // The list stays true: both documents exist on the service and both are listed.
  ASSERT_EQ(list->items().size(), 3u);
  EXPECT_THAT(ui.log, ElementsAre("cloud New Document 2"));
}

TEST_F(document_manager_test, a_failed_create_reports_its_text_and_selects_nothing) {
  start({cloud_record(1, u"A")});
  cloud.script("create_document", scripted_cloud_client::failure(u"Quota exceeded"));
  manager->create_cloud_document();
  loop.run_pending();
  EXPECT_THAT(ui.log, ElementsAre("create error: Quota exceeded"));
  EXPECT_EQ(manager->selected_cloud_document(), at(0));
}

TEST_F(document_manager_test, upload_creates_the_chosen_file_and_selects_it) {
  start({cloud_record(1, u"A")});
  ui.upload_answers.push_back({u"notes.txt", to_bytes("caf\xc3\xa9")});
  cloud.script("create_document", scripted_cloud_client::ok(cloud_record(9, u"notes.txt")));
  manager->upload_cloud_document();
  loop.run_pending();
  EXPECT_THAT(ui.log, ElementsAre("upload?", "cloud notes.txt"));
  const auto calls = cloud.calls_of("create_document");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args["name"], "notes.txt");
  EXPECT_EQ(calls[0].args["content"], "caf\xc3\xa9");
}

TEST_F(document_manager_test, upload_cancelled_or_failed_or_not_text) {
  start({cloud_record(1, u"A")});
  manager->upload_cloud_document();  // the user cancels: never answered
  loop.run_pending();
  EXPECT_TRUE(cloud.calls_of("create_document").empty());

  cloud.script("create_document", scripted_cloud_client::failure(u"Too large"));
  ui.upload_answers.push_back({u"big.txt", to_bytes("x")});
  manager->upload_cloud_document();
  loop.run_pending();

  // Bytes that are not UTF-8 text never reach the service.
  ui.upload_answers.push_back({u"photo.png", to_bytes("\x89PNG\xff\xfe")});
  manager->upload_cloud_document();
  loop.run_pending();
  EXPECT_EQ(cloud.calls_of("create_document").size(), 1u);
  EXPECT_THAT(ui.log, ElementsAre("upload?", "upload?", "create error: Too large", "upload?",
                                  "create error: The file \"photo.png\" is not UTF-8 text and "
                                  "cannot be uploaded."));
}

TEST_F(document_manager_test, download_hands_the_content_over_under_the_name_it_had) {
  start({cloud_record(1, u"A")});
  cloud.script("load_document", scripted_cloud_client::ok(std::vector<std::uint8_t>{'h', 'i'}));
  manager->download_cloud_document(at(0));
  at(0)->name = u"Renamed";
  loop.run_pending();
  cloud.script("load_document", scripted_cloud_client::failure(u"Gone"));
  manager->download_cloud_document(at(0));
  loop.run_pending();
  EXPECT_THAT(ui.log, ElementsAre("store A: hi", "load error: Gone"));
}

TEST_F(document_manager_test, remove_asks_first_and_a_no_or_a_vanished_item_sends_nothing) {
  start({cloud_record(1, u"A"), cloud_record(2, u"B")});
  ui.remove_answers.push_back(false);
  manager->remove_cloud_document(at(0));
  EXPECT_TRUE(cloud.calls_of("delete_document").empty());

  // The item goes elsewhere while the question is open: the late yes does nothing.
  manager->remove_cloud_document(at(1));
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  list->delete_document(at(1), [](const auto&) {});
  loop.run_pending();
  ui.answer_held(ui.held_removes, true);
  EXPECT_EQ(cloud.calls_of("delete_document").size(), 1u);

  ui.remove_answers.push_back(true);
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  manager->remove_cloud_document(at(0));
  loop.run_pending();
  EXPECT_TRUE(list->items().empty());
  EXPECT_THAT(ui.log, ElementsAre("remove? A", "remove? B", "remove? A", "cloud none"));
}

TEST_F(document_manager_test, a_failed_deletion_keeps_the_item_selected) {
  start({cloud_record(1, u"A")});
  ui.remove_answers.push_back(true);
  cloud.script("delete_document", scripted_cloud_client::failure(u"Locked"));
  manager->remove_cloud_document(at(0));
  loop.run_pending();
  EXPECT_EQ(list->items().size(), 1u);
  EXPECT_EQ(manager->selected_cloud_document(), at(0));
}

// The real document behind the selection, while a file loads and after.
TEST_F(document_manager_test, a_loading_selection_reports_null_then_its_document) {
  start();
  varnex::test::test_loading_file* first = nullptr;
  manager->add_document([&] {
    auto d = std::make_unique<varnex::test::test_loading_file>(loop.queue, "/tmp/a.txt");
    first = d.get();
    return d;
  });
  EXPECT_EQ(manager->selected_loaded_document(), nullptr);
  take_log();
  first->finish();
  EXPECT_THAT(take_log(), ElementsAre("recent", "loaded a.txt"));

  varnex::test::test_loading_file* second = nullptr;
  manager->add_document([&] {
    auto d = std::make_unique<varnex::test::test_loading_file>(loop.queue, "/tmp/b.txt");
    second = d.get();
    return d;
  });
  manager->set_selected_document(manager->documents().front().get());
  take_log();
  second->finish();  // no longer selected: only its recent file
  EXPECT_THAT(take_log(), ElementsAre("recent"));
}

}  // namespace
