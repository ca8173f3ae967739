/*
 * Drives the account manager through start, sign-in, usage polling, profile and settings changes
 * and teardown, with a scripted cloud client and virtual time in place of the network and the
 * clock. A test fills the settings and secret stores and scripts the cloud answers before the call
 * that uses them, then runs the loop so that queued work completes. The outcome is read from three
 * places: the log of dialog and session events, the client's record of operations with their
 * arguments, and the manager's own getters. Timer tests step virtual time to one millisecond
 * before a deadline and then onto it.
 */
#include <gtest/gtest.h>

#include "account_test_support.h"
#include "core/async/cancel_flag.h"

namespace varnex::test {
namespace {

using status = net::cloud_client::try_get_me_result::status_code;
using strings = std::vector<std::string>;

// The current user's answer decides what opens next; only a verified user is kept.
TEST(account_start, routes_the_current_user_answer) {
  // The status and the flag are separate inputs: an ok status with this record must still lead to
  // the verify dialog, so the manager can't rely on the status alone.
  auto unverified = verified_user();
  unverified.email_verified = false;
  struct row {
    const char* name;
    scripted_cloud_client::answer answer;
    strings events;
    bool kept;
  } rows[] = {
      {"not authorized",
       not_authorized(),
       {"loading.open", "loading.delete_later", "login.open"},
       false},
      {"e-mail not verified",
       me_answer(status::email_not_verified, {}),
       {"loading.open", "loading.delete_later", "verify.open"},
       false},
      {"success, not marked verified",
       me_answer(status::ok, unverified),
       {"loading.open", "loading.delete_later", "verify.open"},
       false},
      {"transport failure",
       scripted_cloud_client::failure(u"Connection refused"),
       {"loading.open", "loading.delete_later",
        "error: Connection Error | Can't connect to server: Connection refused"},
       false},
      {"success", signed_in(), {"loading.open", "loading.delete_later", "complete_login"}, true},
  };
  // Not const, because each row's answer is moved into the fixture.
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    account_fixture f;
    int changes = 0;
    // Connected before the start, so the notification for the first answer is counted. Refused
    // answers must notify nobody.
    f.manager->changed.connect([&] { ++changes; });
    f.start_with(std::move(r.answer));
    EXPECT_EQ(f.log.events, r.events);
    EXPECT_EQ(changes, r.kept ? 1 : 0);
    EXPECT_EQ(f.loop.time->timers(), r.kept ? 1u : 0u);  // the usage refresh
    EXPECT_EQ(to_utf8(f.manager->email()), r.kept ? "ada@example.org" : "");
    EXPECT_EQ(f.manager->usage().plan, r.kept ? "free" : "");
  }
}

TEST(account_start, hands_the_stored_credentials_to_the_client) {
  account_fixture f;
  // The api_key value equals the marker of the fixture's first secret store, so the key has to be
  // looked up there. Sending the marker itself as the key would fail the check below.
  f.settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
  f.secret_service->value = u"k-123";
  f.start_with(signed_in());
  EXPECT_EQ(f.last_args("set_user"), (nlohmann::json{{"login", "ada@example.org"}}));
  EXPECT_EQ(f.last_args("set_api_key"), (nlohmann::json{{"key", "k-123"}}));
  // The order matters: both credentials must reach the client before the question about the
  // current user goes out.
  EXPECT_EQ(f.client.operations(), (strings{"set_user", "set_api_key", "try_get_me"}));
}

// Stored credentials that arrive only when the test hands them over, as from a Secret Service
// that takes its time.
class late_credential_store : public acc::credential_store {
 public:
  // Parks the callback in `answer` instead of calling it, and returns a handle that shares the
  // cancelled flag with it. A second load would replace the parked callback.
  async::operation_handle load(const loaded_callback& done) override {
    auto [handle, cancelled] = async::cancel_flag_handle();
    // Both captures are copies, so the callback and the flag outlive this call and the caller's
    // reference.
    answer = [done, cancelled](const acc::stored_credentials& c) {
      // The flag is read when the answer is delivered, not when the load was made, so a
      // cancellation at any time in between silences it.
      if (!*cancelled) done(c);
    };
    // A structured binding is not moved implicitly on return, so the move has to be spelled out.
    return std::move(handle);
  }
  void save(const wstring&, const wstring&) override {}
  void clear() override { ++clears; }

  std::function<void(const acc::stored_credentials&)> answer;
  int clears = 0;
};

// The start waits for credentials that come late with the loading dialog up, and asks the
// service only then; a sign-out meanwhile leaves their late answer nothing to do.
TEST(account_start, waits_for_credentials_that_come_late) {
  for (const bool sign_out_first : {false, true}) {
    SCOPED_TRACE(sign_out_first ? "sign-out first" : "answered");
    virtual_event_loop loop;
    scripted_cloud_client client{loop.queue};
    memory_settings_storage settings;
    late_credential_store late;
    account_ui_log log;
    // Declared last and so destroyed first: the manager keeps references to the client, settings,
    // store and log above.
    test_account_manager manager(loop.queue, client, settings, late, log, nullptr);
    client.script("try_get_me", signed_in());
    manager.start();
    loop.run_pending();
    EXPECT_EQ(log.events, strings{"loading.open"});
    EXPECT_TRUE(client.operations().empty());
    // Calling an empty std::function would throw, so the test stops here if no load was made.
    ASSERT_TRUE(late.answer);
    if (sign_out_first) {
      client.script("logout", scripted_cloud_client::ok(true));
      // The sign-out question is answered yes at once, since hold_logout_question is left false.
      manager.logout();
      loop.run_pending();
      EXPECT_EQ(late.clears, 1);
      // Taken after the sign-out has run, so its own calls are part of the baseline and only calls
      // caused by the late answer would show.
      const auto calls = client.operations();
      late.answer({u"ada@example.org", u"k-9"});
      loop.run_pending();
      EXPECT_EQ(client.operations(), calls);
      continue;
    }
    late.answer({u"ada@example.org", u"k-9"});
    loop.run_pending();
    EXPECT_EQ(client.operations(), (strings{"set_user", "set_api_key", "try_get_me"}));
    EXPECT_EQ(client.calls_of("set_api_key").back().args, (nlohmann::json{{"key", "k-9"}}));
    EXPECT_EQ(log.events, (strings{"loading.open", "loading.delete_later", "complete_login"}));
  }
}

// An older version's key in the clear signs in and leaves the settings at once.
TEST(account_start, plain_key_of_an_older_version_signs_in_and_is_moved) {
  account_fixture f;
  f.settings.values = {{"user", "ada@example.org"}, {"api_key", "plain-77"}};
  f.start_with(signed_in());
  // The stored text matches neither store's marker, so it counts as the key itself, and this very
  // start already uses it.
  EXPECT_EQ(f.last_args("set_api_key"), (nlohmann::json{{"key", "plain-77"}}));
  EXPECT_EQ(f.settings.values.at("api_key"), "<secret-service>");
  EXPECT_EQ(f.secret_service->value, u"plain-77");
  EXPECT_EQ(f.log.events.back(), "complete_login");
}

// A first start asks the service with nothing stored: its refusal opens the sign-in dialog.
TEST(account_start, empty_store_asks_and_opens_the_sign_in) {
  account_fixture f;
  f.start_with(not_authorized());
  // Empty credentials are still handed over explicitly rather than skipped.
  EXPECT_EQ(f.last_args("set_user"), (nlohmann::json{{"login", ""}}));
  EXPECT_EQ(f.last_args("set_api_key"), (nlohmann::json{{"key", ""}}));
  ASSERT_NE(f.manager->dialogs.login(), nullptr);
}

TEST(account_start, settings_of_version_zero_convert_the_old_records_before_completing) {
  account_fixture f;
  auto user = verified_user();
  user.settings = nlohmann::json::object();  // version 0
  f.client.script("list_actions",
                  scripted_cloud_client::ok(
                      std::vector<net::cloud_client::user_action>{{7, u"A", u"p", nullptr}}));
  // The reply is an empty object, so the version 1 and the single action checked below can't have
  // come from it; they are the converted settings the manager holds.
  f.client.script("save_user_settings", scripted_cloud_client::ok(nlohmann::json::object()));
  f.start_with(me_answer(status::ok, user));
  EXPECT_EQ(f.client.operations(), (strings{"set_user", "set_api_key", "try_get_me", "list_actions",
                                            "save_user_settings"}));
  EXPECT_EQ(f.log.events.back(), "complete_login");
  EXPECT_EQ(f.manager->settings().version(), 1);
  EXPECT_EQ(f.manager->settings().text_actions().actions().size(), 1u);
}

TEST(account_usage, polls_sixty_seconds_after_each_answer) {
  account_fixture f;
  f.start_with(signed_in());
  int changes = 0;
  // Connected after the start, so the first answer's notification is not counted.
  f.manager->changed.connect([&] { ++changes; });

  // One millisecond short of the period; the single millisecond further down completes it.
  // Together they pin the delay to exactly 60 s.
  f.loop.advance(std::chrono::milliseconds(59'999));
  EXPECT_TRUE(f.client.calls_of("get_me").empty());
  // The answer comes 5 s late; the next poll counts from it, not from the request.
  auto later = verified_user();
  // 120 of 200 gives 60 percent, where the record from the start gave 50 of 200, or 25, so the
  // check tells new figures from old.
  later.ai_requests = {120, 200, 80};
  f.client.script("get_me", scripted_cloud_client::held(scripted_cloud_client::ok(later)));
  f.loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(f.client.calls_of("get_me").size(), 1u);
  // Counted from the start, the request goes out at 60 s and its answer arrives at 65 s, so the
  // next poll is due at 125 s. Counting from the request would make it 120 s, and the check after
  // the next 59,999 ms would already see a second call.
  f.loop.advance(std::chrono::milliseconds(5'000));
  ASSERT_TRUE(f.client.release("get_me"));
  f.loop.run_pending();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.manager->requests_percent(), 60);

  // A failed refresh keeps the figures, says nothing and polls again 60 s later.
  f.client.script("get_me", scripted_cloud_client::failure(u"timeout"));
  f.loop.advance(std::chrono::milliseconds(59'999));
  EXPECT_EQ(f.client.calls_of("get_me").size(), 1u);
  f.loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(f.client.calls_of("get_me").size(), 2u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.manager->requests_percent(), 60);
  // Exactly one timer: the failure has re-armed the poll and left no second one running beside it.
  EXPECT_EQ(f.loop.time->timers(), 1u);
  f.loop.advance(std::chrono::milliseconds(60'000));
  EXPECT_EQ(f.client.calls_of("get_me").size(), 3u);
  EXPECT_EQ(to_utf8(f.manager->email()), "ada@example.org");
}

// A percentage is used times 100 over the limit, cut to a whole number: 2 of 3 gives 66. A limit
// of zero or below gives 0, as in 999 of 0, and 7 of 1 stops at 100. The last row uses counts near
// INT64_MAX, where multiplying by 100 in 64 bits would overflow; half of the maximum must still
// give 49.
TEST(account_usage, percentages_truncate_and_stop_at_one_hundred) {
  struct row {
    net::cloud_client::usage_counter requests, tokens;
    // The overall figure is the larger of the other two.
    int requests_percent, tokens_percent, usage_percent;
  } rows[] = {
      {{50, 200, 150}, {999, 0, 0}, 25, 0, 25},
      {{250, 200, 0}, {0, 1000, 0}, 100, 0, 100},
      {{1, 3, 2}, {2, 3, 1}, 33, 66, 66},
      {{5, -1, 0}, {7, 1, 0}, 0, 100, 100},
      {{INT64_MAX, INT64_MAX - 1, 0}, {INT64_MAX / 2, INT64_MAX, 0}, 100, 49, 100},
  };
  for (const auto& r : rows) {
    account_fixture f;
    auto user = verified_user();
    user.ai_requests = r.requests;
    user.tokens = r.tokens;
    // At 1000 of 1 it would push the overall figure to 100 if it were counted, which the rows
    // expecting 25 and 66 would reveal.
    user.document_storage = {1000, 1, 0};  // enters no percentage
    f.start_with(me_answer(status::ok, user));
    EXPECT_EQ(f.manager->requests_percent(), r.requests_percent);
    EXPECT_EQ(f.manager->tokens_percent(), r.tokens_percent);
    EXPECT_EQ(f.manager->usage_percent(), r.usage_percent);
  }
}

TEST(account_data, display_name_falls_back_to_the_email) {
  account_fixture f;
  f.start_with(me_answer(status::ok, verified_user("ada@example.org", "")));
  EXPECT_EQ(to_utf8(f.manager->display_name()), "ada@example.org");

  // A profile change takes the returned record and notifies; the caller gets the answer.
  int changes = 0;
  f.manager->changed.connect([&] { ++changes; });
  f.client.script("update_user_info",
                  scripted_cloud_client::ok(verified_user("ada@example.org", "Ada L.")));
  // Optional, so that a callback that never ran is told apart from one that reported failure.
  std::optional<bool> answered;
  auto h = f.manager->update_profile({u"Ada L."}, [&](const auto& r) { answered = r.ok(); });
  f.loop.run_pending();
  EXPECT_EQ(answered, true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(to_utf8(f.manager->display_name()), "Ada L.");

  f.client.script("update_user_info", scripted_cloud_client::failure(u"nope"));
  answered.reset();
  h = f.manager->update_profile({u"X"}, [&](const auto& r) { answered = r.ok(); });
  f.loop.run_pending();
  EXPECT_EQ(answered, false);
  EXPECT_EQ(changes, 1);
  // The name from the earlier successful change stays; the refused "X" is not applied in advance.
  EXPECT_EQ(to_utf8(f.manager->name()), "Ada L.");
}

TEST(account_data, settings_save_reports_only_success_or_the_error) {
  account_fixture f;
  f.client.script("save_user_settings", scripted_cloud_client::ok(nlohmann::json{{"x", 1}}));
  // Answers scripted for one operation are used in order: the first save succeeds, the second
  // fails.
  f.client.script("save_user_settings", scripted_cloud_client::failure(u"quota"));
  std::vector<std::string> outcomes;
  // The callback's result carries no value, so the service's reply to a save does not reach the
  // caller.
  auto record = [&](const async::async_result<void>& r) {
    outcomes.push_back(r ? "ok" : to_utf8(r.error()));
  };
  auto a = f.manager->save_user_settings(nlohmann::json{{"version", 1}}, record);
  // Sent before the first save is answered; neither displaces the other, and each reports its own
  // outcome.
  auto b = f.manager->save_user_settings(nlohmann::json{{"version", 2}}, record);
  f.loop.run_pending();
  EXPECT_EQ(outcomes, (strings{"ok", "quota"}));
  EXPECT_EQ(f.client.calls_of("save_user_settings")[0].args,
            (nlohmann::json{{"settings", {{"version", 1}}}}));
}

// Nothing completes into a manager that is gone.
TEST(account_data, destroying_the_manager_cancels_everything_pending) {
  account_fixture f;
  f.start_with(signed_in());
  f.client.script("get_me",
                  scripted_cloud_client::held(scripted_cloud_client::ok(verified_user())));
  // Reaches the first poll, so a request is in flight when the manager goes.
  f.loop.advance(std::chrono::milliseconds(60'000));
  // The destructor cancels the pending operations, while the loop and the client live on and could
  // still deliver.
  f.manager.reset();
  f.client.release("get_me");
  // Two full periods: a surviving timer, or a late answer that armed a new one, would add a second
  // call.
  f.loop.advance(std::chrono::milliseconds(120'000));
  EXPECT_EQ(f.client.calls_of("get_me").size(), 1u);
}

}  // namespace
}  // namespace varnex::test
