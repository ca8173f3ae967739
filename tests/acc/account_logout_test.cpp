#include <gtest/gtest.h>

#include "acc/memory_credential_store.h"
#include "account_test_support.h"
#include "net/fake/fake_cloud_client.h"

namespace varnex::test {
namespace {

using strings = std::vector<std::string>;

// Signed in with a key in the Secret Service, the log emptied.
struct signed_in_user : account_fixture {
  signed_in_user() {
    settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
    secret_service->value = u"k-1";
    start_with(signed_in());
    log.take();
  }
};

TEST(account_logout, clears_credentials_before_telling_the_service) {
  signed_in_user f;
  f.client.script("logout", scripted_cloud_client::held(scripted_cloud_client::ok(true)));
  f.manager->logout();
  // Nothing happens inside the caller's signal.
  EXPECT_TRUE(f.log.events.empty());
  EXPECT_TRUE(f.client.calls_of("logout").empty());

  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout", "clear_session", "logout.open"}));
  // The request is still out: the key is already gone from every store and the client.
  EXPECT_EQ(f.settings.values, (std::map<std::string, std::string>{{"api_key", ""}, {"user", ""}}));
  EXPECT_FALSE(f.secret_service->value);
  const auto ops = f.client.operations();
  EXPECT_EQ(strings(ops.end() - 3, ops.end()), (strings{"set_user", "set_api_key", "logout"}));
  EXPECT_EQ(f.last_args("set_api_key"), (nlohmann::json{{"key", ""}}));
  EXPECT_EQ(f.manager->usage().plan, "");
  EXPECT_EQ(f.manager->requests_percent(), 0);

  ASSERT_TRUE(f.client.release("logout"));
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"logout.delete_later", "login.open"}));
  EXPECT_TRUE(f.manager->email().empty());
  EXPECT_TRUE(f.manager->name().empty());
  f.loop.advance(std::chrono::minutes(5));  // the usage poll stopped
  EXPECT_TRUE(f.client.calls_of("get_me").empty());
}

// The sign-out never fails for the user.
TEST(account_logout, unreachable_service_still_signs_out) {
  signed_in_user f;
  f.client.script("logout", scripted_cloud_client::failure(u"Network unreachable"));
  f.manager->logout();
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout", "clear_session", "logout.open",
                                   "logout.delete_later", "login.open"}));
  EXPECT_EQ(f.settings.values.at("api_key"), "");
}

TEST(account_logout, cancelled_question_keeps_the_session) {
  signed_in_user f;
  f.manager->hold_logout_question = true;
  f.manager->logout();
  f.loop.run_pending();
  ASSERT_TRUE(f.manager->logout_answer);
  f.manager->logout();  // a second request while the question is open does nothing
  f.loop.run_pending();
  f.manager->logout_answer(false);
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout"}));
  EXPECT_EQ(f.settings.values.at("api_key"), "<secret-service>");
  EXPECT_EQ(f.secret_service->value, u"k-1");
  EXPECT_TRUE(f.client.calls_of("logout").empty());
  f.client.script("get_me", scripted_cloud_client::ok(verified_user()));
  f.loop.advance(std::chrono::milliseconds(60'000));  // still polling
  EXPECT_EQ(f.client.calls_of("get_me").size(), 1u);
  EXPECT_EQ(to_utf8(f.manager->email()), "ada@example.org");

  // Agreeing later signs out, on a turn of its own after the answer.
  f.client.script("logout", scripted_cloud_client::ok(true));
  f.manager->logout();
  f.loop.run_pending();
  f.log.take();
  f.manager->logout_answer(true);
  EXPECT_TRUE(f.log.events.empty());
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(),
            (strings{"clear_session", "logout.open", "logout.delete_later", "login.open"}));
}

TEST(account_logout, twice_in_one_turn_signs_out_once) {
  signed_in_user f;
  f.client.script("logout", scripted_cloud_client::ok(true));
  f.manager->logout();
  f.manager->logout();
  f.loop.run_pending();
  EXPECT_EQ(f.client.calls_of("logout").size(), 1u);
  EXPECT_EQ(f.manager->dialogs.login_dialogs.size(), 1u);
}

TEST(account_logout, from_the_verification_dialog) {
  account_fixture f;
  f.start_with(me_answer(net::cloud_client::try_get_me_result::status_code::email_not_verified));
  f.log.take();
  f.client.script("logout", scripted_cloud_client::ok(true));
  f.manager->dialogs.verification()->logout_requested();
  EXPECT_TRUE(f.log.events.empty());
  f.loop.run_pending();
  // The dialog goes with the sign-out itself.
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout", "verify.delete_later", "clear_session",
                                   "logout.open", "logout.delete_later", "login.open"}));
}

TEST(account_logout, cancelled_from_the_verification_dialog_keeps_the_dialog) {
  account_fixture f;
  f.start_with(me_answer(net::cloud_client::try_get_me_result::status_code::email_not_verified));
  f.log.take();
  f.manager->hold_logout_question = true;
  auto& dialog = *f.manager->dialogs.verification();
  dialog.logout_requested();
  f.loop.run_pending();
  // While the question is open the dialog asks nothing of the service.
  dialog.submit_requested(u"1");
  f.loop.run_pending();
  EXPECT_TRUE(f.client.calls_of("verify_email").empty());

  f.manager->logout_answer(false);
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout"}));
  EXPECT_FALSE(dialog.ended());
  f.client.script("verify_email", scripted_cloud_client::failure(u"bad code"));
  dialog.submit_requested(u"1");
  f.loop.run_pending();
  EXPECT_EQ(f.client.calls_of("verify_email").size(), 1u);
  EXPECT_EQ(f.log.take(), (strings{"error: Email Verification Failed | Email verification failed: "
                                   "bad code",
                                   "verify.verification_completed"}));
}

// The owner's question may answer twice, or after the manager is gone: only the first answer
// of a live manager counts.
TEST(account_logout, question_answers_once_and_never_after_the_manager) {
  signed_in_user f;
  f.manager->hold_logout_question = true;
  f.manager->logout();
  f.loop.run_pending();
  const auto answer = f.manager->logout_answer;
  answer(false);
  answer(true);
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout"}));
  EXPECT_TRUE(f.client.calls_of("logout").empty());

  f.manager->logout();
  f.loop.run_pending();
  const auto late = f.manager->logout_answer;
  answer(true);  // the first question's answer stays spent
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"confirm_logout"}));
  f.manager.reset();
  late(true);
  f.loop.run_pending();
  EXPECT_TRUE(f.client.calls_of("logout").empty());
}

// A profile answer that arrives once the sign-out has begun describes a user who is gone.
TEST(account_logout, profile_answer_after_sign_out_changes_nothing) {
  signed_in_user f;
  f.client.script("update_user_info", scripted_cloud_client::held(scripted_cloud_client::ok(
                                          verified_user("ada@example.org", "Ada L."))));
  std::optional<bool> answered;
  auto h = f.manager->update_profile({u"Ada L."}, [&](const auto& r) { answered = r.ok(); });
  f.client.script("logout", scripted_cloud_client::ok(true));
  f.manager->logout();
  f.loop.run_pending();
  ASSERT_TRUE(f.client.release("update_user_info"));
  int changes = 0;
  boost::signals2::scoped_connection c = f.manager->changed.connect([&] { ++changes; });
  f.loop.run_pending();
  EXPECT_EQ(answered, true);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(f.manager->email().empty());
  EXPECT_TRUE(f.manager->name().empty());
}

// The in-memory service signs in with its fixed credentials in a store of its own: the
// user's real store is neither written nor emptied.
TEST(account_logout, fake_cloud_keeps_its_credentials_in_memory) {
  virtual_event_loop loop;
  net::fake_cloud_client fake(loop.queue);
  memory_settings_storage real;
  real.values = {{"api_key", "<secret-service>"}, {"user", "real@example.org"}};
  const auto before = real.values;
  acc::memory_credential_store memory;
  account_ui_log log;
  test_account_manager manager(loop.queue, fake, real, memory, log, nullptr);
  manager.start();
  loop.run_pending();
  ASSERT_FALSE(manager.email().empty());

  manager.logout();
  loop.run_pending();
  ASSERT_NE(manager.dialogs.login(), nullptr);
  manager.dialogs.login()->login_requested(u"demo@penlark.example", u"demo");
  loop.run_pending();
  EXPECT_FALSE(loaded(memory).api_key.empty());
  EXPECT_EQ(to_utf8(loaded(memory).user), "demo@penlark.example");
  manager.logout();
  loop.run_pending();
  EXPECT_TRUE(loaded(memory).api_key.empty());
  EXPECT_EQ(real.values, before);
}

}  // namespace
}  // namespace varnex::test
