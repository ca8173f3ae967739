/*
 * Tests turning action records fetched from the cloud client into the user's list of actions,
 * which is then saved in the settings document with version 1. The first test converts single
 * records and needs no event queue. The others share a fixture whose client and saver both answer
 * through one queue, so no answer arrives until the test runs it. What a test does between
 * starting the migration and running the queue sets up the cases of cancellation and of a list
 * filled meanwhile.
 */
#include "acc/legacy_action_migration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_actions_cloud_client.h"
#include "settings_test_support.h"
#include "virtual_event_queue.h"

using nlohmann::json;
using varnex::acc::legacy_action_info;
using varnex::acc::migrate_from_legacy_api;
using varnex::async::async_result;
using varnex::net::cloud_client;
using varnex::test::describe;
using records = std::vector<cloud_client::user_action>;

namespace {

cloud_client::user_action record(const char16_t* name, json data = nullptr) {
  return {7, name, std::u16string(u"prompt ") + name, std::move(data)};
}

TEST(legacy_action_migration_test, older_data_shapes_keep_only_well_typed_details) {
  struct row {
    const char* data;
    std::string action;
  };
  // Each detail is judged alone and falls back to its default when its JSON type is wrong: 0 for
  // display_in_toolbar is no boolean, so the action stays shown. An icon needs both base64 and
  // format as strings, or it is dropped whole and prints as "-". In the fourth row "insert" and
  // "write" are not carried over, so the line still ends in 0|0.
  const row table[] = {
      {R"(null)", "A|prompt A|-||shown|0|0"},
      {R"([1])", "A|prompt A|-||shown|0|0"},
      {R"("icon")", "A|prompt A|-||shown|0|0"},
      {R"({"icon": {"base64": "aGk=", "format": "png"}, "shortcut": "Ctrl+\u00e9",
           "display_in_toolbar": false, "type": "insert", "access_mode": "write"})",
       "A|prompt A|aGk=/png|Ctrl+\xC3\xA9|hidden|0|0"},
      {R"({"icon": {"base64": "aGk="}})", "A|prompt A|-||shown|0|0"},
      {R"({"icon": {"base64": "aGk=", "format": 1}})", "A|prompt A|-||shown|0|0"},
      {R"({"icon": "aGk="})", "A|prompt A|-||shown|0|0"},
      {R"({"shortcut": 5})", "A|prompt A|-||shown|0|0"},
      {R"({"display_in_toolbar": "false"})", "A|prompt A|-||shown|0|0"},
      {R"({"display_in_toolbar": 0})", "A|prompt A|-||shown|0|0"},
  };
  for (const auto& r : table) {
    SCOPED_TRACE(r.data);
    const json data = json::parse(r.data, nullptr, false);
    // Parsing without exceptions gives a discarded value for a malformed row, which must not pass
    // as one more odd shape.
    ASSERT_FALSE(data.is_discarded());
    EXPECT_EQ(describe(varnex::text_action(legacy_action_info(record(u"A", data)))), r.action);
  }
}

class migration_test : public ::testing::Test {
 protected:
  void run() {
    migrate_from_legacy_api(client, settings, flow, [this] { ++completions; });
    loop.run_pending();
  }

  // The order matters: the client and the saver use the loop's queue and the settings use the
  // saver, while flow is destroyed before all of them.
  varnex::test::virtual_event_loop loop;
  varnex::test::list_actions_cloud_client client{loop.queue};
  varnex::test::recording_settings_saver saver{loop.queue};
  varnex::acc::user_settings settings{saver};
  varnex::async::operation_handle flow;
  int completions = 0;
};

TEST_F(migration_test, records_become_the_list_saved_with_version_one) {
  client.answers.push_back(records{record(u"A"), record(u"B", json::object()), record(u"C")});
  run();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(settings.version(), 1);
  EXPECT_EQ(describe(settings.text_actions()),
            (std::vector<std::string>{"A|prompt A|-||shown|0|0", "B|prompt B|-||shown|0|0",
                                      "C|prompt C|-||shown|0|0"}));
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_EQ(saver.saved[0], settings.to_json().dump());
}

TEST_F(migration_test, no_records_save_version_one_with_an_empty_list) {
  // No answer is scripted, so the listing succeeds with an empty list; unlike a failed listing,
  // that moves the version to 1.
  run();
  EXPECT_EQ(completions, 1);
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_EQ(saver.saved[0], R"({"actions":[],"version":1})");
}

TEST_F(migration_test, a_failed_save_still_completes_and_leaves_the_list_to_be_saved) {
  client.answers.push_back(records{record(u"A")});
  saver.outcomes.push_back(async_result<void>::failure(u"HTTP 503"));
  run();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(settings.version(), 1);
  EXPECT_EQ(settings.text_actions().actions().size(), 1u);
  std::vector<varnex::text_action_info> same;
  same.push_back(settings.text_actions().actions()[0]->info());
  // The infos are copied from the list itself, so a difference in content cannot make this true:
  // after the failed save even an identical list counts as changed.
  EXPECT_TRUE(settings.text_actions().are_actions_changed(same));
}

TEST_F(migration_test, cancelled_flow_runs_nothing_more) {
  client.answers.push_back(records{record(u"A")});
  migrate_from_legacy_api(client, settings, flow, [this] { ++completions; });
  // The queue has not run yet, so the handle goes before any answer is delivered.
  flow.reset();
  loop.run_pending();
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(saver.saved.empty());
  EXPECT_TRUE(settings.text_actions().actions().empty());
}

// A failed listing keeps version 0; the built-in actions and the user's edits are then saved
// with version 0. The next sign-in must not replace that list by the older records.
TEST_F(migration_test, failed_listing_and_a_later_sign_in_never_replace_a_list_the_user_saw) {
  client.answers.push_back(async_result<records>::failure(u"offline"));
  run();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(settings.version(), 0);
  EXPECT_TRUE(saver.saved.empty()) << "nothing is saved after a failed listing";

  // The built-in actions arrive, the user edits one; each save carries version 0.
  varnex::text_action_info mine;
  mine.name = u"Mine";
  auto edit = settings.text_actions().update_actions({mine}, {});
  loop.run_pending();
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_NE(saver.saved[0].find(R"("version":0)"), std::string::npos);

  // The next sign-in loads that document; the older records are there now.
  settings.load_from_json(json::parse(saver.saved[0]));
  // Kept to compare addresses later: the migration must leave this very object in place, not
  // rebuild an equal one.
  const auto* kept = settings.text_actions().actions()[0].get();
  client.answers.push_back(records{record(u"Old")});
  run();
  EXPECT_EQ(completions, 2);
  // The count still stands at 1 from the failed listing, so the second run asked for nothing.
  EXPECT_EQ(client.list_calls, 1) << "a list to keep needs no older records";
  EXPECT_EQ(settings.version(), 1);
  ASSERT_EQ(settings.text_actions().actions().size(), 1u);
  EXPECT_EQ(settings.text_actions().actions()[0].get(), kept);
  ASSERT_EQ(saver.saved.size(), 2u);
  // Exact text can be compared because nlohmann's json writes object keys in sorted order by
  // default.
  EXPECT_EQ(saver.saved[1],
            R"({"actions":[{"access_mode":"none","display_in_toolbar":true,"name":"Mine",)"
            R"("prompt":"","shortcut":"","type":"rewrite"}],"version":1})");
}

// Should the list fill while the records are fetched, it is kept as well.
TEST_F(migration_test, a_list_filled_while_listing_is_kept) {
  client.answers.push_back(records{record(u"Old")});
  migrate_from_legacy_api(client, settings, flow, [this] { ++completions; });
  // This runs after the start but before the records are delivered, so an emptiness check made
  // only at the start would miss it. The document has no version, which reads as 0, so the 1 below
  // comes from the migration.
  settings.load_from_json(json::parse(R"({"actions": [{"name": "New"}]})"));
  loop.run_pending();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(describe(settings.text_actions()), std::vector<std::string>{"New||-||shown|0|0"});
  EXPECT_EQ(settings.version(), 1);
  ASSERT_EQ(saver.saved.size(), 1u);
}

}  // namespace
