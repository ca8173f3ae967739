/*
 * Drives the account manager through its sign-in and verification dialogs against a scripted
 * service and a Google client whose results are delivered by hand. A fixture starts the manager
 * and empties the log; a test then scripts answers by operation name, raises a dialog's signal and
 * runs the loop so that requests and answers take their turns. What is checked is the exact order
 * of user interface events, the service calls on record and the stored credentials. A request with
 * no scripted answer stays waiting, which one test uses to have it displaced. Table rows each get
 * a new fixture, so no pending sign-in or waiting link passes from one row to the next.
 */
#include <gtest/gtest.h>

#include "account_test_support.h"

namespace varnex::test {
namespace {

using strings = std::vector<std::string>;
using answer = scripted_cloud_client::answer;
using reset_result = net::cloud_client::password_reset_result;
using oauth_result = acc::oauth_client::result;
using oauth_code = acc::oauth_client::oauth_code;
using code_type = acc::oauth_client::oauth_code_type;

// At the sign-in dialog with nothing stored, the log emptied.
struct at_sign_in : account_fixture {
  // Emptying the log does not empty the client's record: the try_get_me of the start stays there,
  // and the tests that count or slice calls have to reckon with it.
  at_sign_in() {
    start_with(not_authorized());
    log.take();
  }
  // Asks the manager for the dialog on each call and dereferences it unchecked, so a sign-in
  // dialog must exist at that moment.
  scripted_login_dialog& dialog() { return *manager->dialogs.login(); }
};

// At the verification dialog, signed in with stored credentials.
struct at_verification : account_fixture {
  at_verification() {
    // The settings hold a marker where the key would be, while the key itself lies in the secret
    // service. Both are filled before the start, so that the manager finds a complete set of
    // credentials.
    settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
    secret_service->value = u"k-1";
    start_with(me_answer(net::cloud_client::try_get_me_result::status_code::email_not_verified));
    log.take();
  }
  scripted_email_verification_dialog& dialog() { return *manager->dialogs.verification(); }
};

// Outcomes that leave the user at the sign-in dialog. An error message comes before the finished
// call that gives the page back. An answered login without a key means wrong credentials (Login
// Error), while a call that failed is Login Failed with the service's text. Password recovery goes
// by whether the call succeeded, not by the value it carries: ok(false) still ends in
// password_recovery_finished(true).
TEST(account_flows, sign_in_dialog_messages) {
  struct row {
    const char* operation;
    answer reply;
    std::function<void(acc::login_dialog&)> request;
    strings events;
  } rows[] = {
      {"login",
       scripted_cloud_client::ok(std::optional<wstring>()),
       [](auto& d) { d.login_requested(u"ada@example.org", u"wrong"); },
       {"error: Login Error | Invalid user email or password.", "login.login_finished"}},
      {"login",
       scripted_cloud_client::failure(u"Connection refused"),
       [](auto& d) { d.login_requested(u"ada@example.org", u"pw"); },
       {"error: Login Failed | Login failed: Connection refused", "login.login_finished"}},
      {"register_user",
       scripted_cloud_client::failure(u"Email already registered"),
       [](auto& d) { d.register_requested(u"ada@example.org", u"Ada", u"pw", u""); },
       {"error: Registration Failed | Email already registered", "login.register_finished"}},
      {"request_password_recovery",
       scripted_cloud_client::ok(false),
       [](auto& d) { d.password_recovery_requested(u"ada@example.org"); },
       {"login.password_recovery_finished(true)"}},
      {"request_password_recovery",
       scripted_cloud_client::failure(u"unknown address"),
       [](auto& d) { d.password_recovery_requested(u"ada@example.org"); },
       {"error: Password Recovery Failed | Could not send password recovery email: unknown "
        "address",
        "login.password_recovery_finished(false)"}},
      {"reset_password",
       scripted_cloud_client::ok(reset_result{{}, {}, reset_result::status_code::invalid_code}),
       [](auto& d) { d.password_reset_requested(u"123", u"new"); },
       {"error: Password Reset Failed | Invalid recovery code.", "login.password_reset_finished"}},
      {"reset_password",
       scripted_cloud_client::ok(reset_result{{}, {}, reset_result::status_code::code_expired}),
       [](auto& d) { d.password_reset_requested(u"123", u"new"); },
       {"error: Password Reset Failed | Recovery code has expired. Request a new code.",
        "login.password_reset_finished"}},
      {"reset_password",
       scripted_cloud_client::failure(u"HTTP 500"),
       [](auto& d) { d.password_reset_requested(u"123", u"new"); },
       {"error: Password Reset Failed | Could not reset password: HTTP 500",
        "login.password_reset_finished"}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.events.front());
    at_sign_in f;
    // The reply is moved out of the table, which is why the loop takes its rows by non-const
    // reference; a row can serve only once.
    f.client.script(r.operation, std::move(r.reply));
    r.request(f.dialog());
    f.loop.run_pending();
    EXPECT_EQ(f.log.take(), r.events);
    EXPECT_FALSE(f.dialog().ended());
    EXPECT_EQ(f.settings.values.size(), 0u);  // nothing stored
    // The one call is the start's. A second would mean that the manager had taken the answer for a
    // sign-in and gone on to ask for the user.
    EXPECT_EQ(f.client.calls_of("try_get_me").size(), 1u);
  }
}

TEST(account_flows, verification_dialog_messages) {
  struct row {
    const char* operation;
    answer reply;
    std::function<void(acc::email_verification_dialog&)> request;
    strings events;
  } rows[] = {
      {"verify_email",
       scripted_cloud_client::failure(u"wrong code"),
       [](auto& d) { d.submit_requested(u"000"); },
       {"error: Email Verification Failed | Email verification failed: wrong code",
        "verify.verification_completed"}},
      // The dialog is enabled again before the message, in both outcomes.
      {"resend_verification_email",
       scripted_cloud_client::ok(true),
       [](auto& d) { d.resend_requested(); },
       {"verify.verification_resend_completed",
        "info: Verification Email Sent | A new verification email was sent. Please check your "
        "email and enter the verification code."}},
      {"resend_verification_email",
       scripted_cloud_client::failure(u"rate limited"),
       [](auto& d) { d.resend_requested(); },
       {"verify.verification_resend_completed",
        "error: Verification Email Failed | Could not send verification email: rate limited"}},
  };
  for (auto& r : rows) {
    // The two resend rows begin with the same event, so the last one is used to tell them apart in
    // a failure report.
    SCOPED_TRACE(r.events.back());
    at_verification f;
    f.client.script(r.operation, std::move(r.reply));
    r.request(f.dialog());
    f.loop.run_pending();
    EXPECT_EQ(f.log.take(), r.events);
    EXPECT_FALSE(f.dialog().ended());
  }
}

// The verification dialog goes before the loading dialog opens, and the sign-in completes without
// passing through the sign-in dialog again.
TEST(account_flows, accepted_code_ends_the_dialog_and_asks_again_with_the_same_credentials) {
  at_verification f;
  // The value is false on purpose of the check: a code counts as accepted because the call
  // succeeded, whatever value it returns.
  f.client.script("verify_email", scripted_cloud_client::ok(false));
  f.client.script("try_get_me", signed_in());
  f.dialog().submit_requested(u"4711");
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"verify.delete_later", "loading.open", "loading.delete_later",
                                   "complete_login"}));
  // Counted over the client's whole life, start included: accepting the code must not hand the key
  // over a second time.
  EXPECT_EQ(f.client.calls_of("set_api_key").size(), 1u);
  EXPECT_EQ(f.settings.values.at("api_key"), "<secret-service>");
}

// Every flow that yields credentials stores them (the key never in the settings), hands them
// to the client, ends the sign-in dialog and asks for the current user behind a loading
// dialog.
TEST(account_flows, credentials_of_each_sign_in_are_stored_and_used) {
  struct row {
    const char* name;
    const char* operation;
    answer reply;
    // Takes the whole fixture and not just the dialog, because the Google row must also deliver a
    // result through f.oauth.
    std::function<void(at_sign_in&)> request;
    const char* user;
    const char* key;
  } rows[] = {
      {"password", "login", scripted_cloud_client::ok(std::optional<wstring>(u"k-login")),
       [](auto& f) { f.dialog().login_requested(u"Ada@Example.org", u"pw"); }, "Ada@Example.org",
       "k-login"},
      {"registration", "register_user", scripted_cloud_client::ok(wstring(u"k-new")),
       [](auto& f) { f.dialog().register_requested(u"new@example.org", u"N", u"pw", u"inv"); },
       "new@example.org", "k-new"},
      // The answer's login, not an address the user typed.
      {"reset", "reset_password",
       scripted_cloud_client::ok(
           reset_result{u"owner@example.org", u"k-reset", reset_result::status_code::ok}),
       [](auto& f) { f.dialog().password_reset_requested(u"123", u"new"); }, "owner@example.org",
       "k-reset"},
      {"google", "oauth_exchange",
       scripted_cloud_client::ok(net::cloud_client::oauth_credentials{u"g@example.org", u"k-g"}),
       [](auto& f) {
         // The request has to come before the delivery: a result that arrives with no attempt
         // pending is ignored.
         f.dialog().google_login_requested();
         f.oauth->deliver(oauth_code{"auth-code", code_type::authorization_code});
       },
       "g@example.org", "k-g"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    at_sign_in f;
    f.client.script(r.operation, std::move(r.reply));
    // Scripted before the request because a single run of the loop carries the flow from the first
    // answer through to the current user's.
    f.client.script("try_get_me", signed_in());
    r.request(f);
    f.loop.run_pending();
    EXPECT_EQ(f.log.take(), (strings{"login.delete_later", "loading.open", "loading.delete_later",
                                     "complete_login"}));
    // The whole map is compared, so an extra setting, or the key in clear text, would fail here.
    EXPECT_EQ(f.settings.values, (std::map<std::string, std::string>{
                                     {"api_key", "<secret-service>"}, {"user", r.user}}));
    EXPECT_EQ(f.secret_service->value, from_utf8(r.key));
    const auto ops = f.client.operations();
    // The last four calls leave out those of the start. Their order matters: user and key must
    // reach the client before try_get_me, which is to be made with the new credentials.
    const strings tail(ops.end() - 4, ops.end());
    EXPECT_EQ(tail, (strings{r.operation, "set_user", "set_api_key", "try_get_me"}));
    EXPECT_EQ(f.last_args("set_user"), (nlohmann::json{{"login", r.user}}));
    EXPECT_EQ(f.last_args("set_api_key"), (nlohmann::json{{"key", r.key}}));
  }
}

TEST(account_google, messages_of_failed_sign_ins) {
  struct row {
    oauth_result result;
    // Empty when the result itself is already a failure, so that no exchange is expected. The
    // first row has a third argument but no ACCOUNT_LINK_REQUIRED in the second, and is therefore
    // reported as a missing code and not treated as a link.
    std::optional<answer> exchange;
    std::string message;
  } rows[] = {
      {acc::make_oauth_result("", "", "L"), std::nullopt,
       "Google login failed: no code in redirect request"},
      {std::unexpected(std::string("access_denied")), std::nullopt,
       "Google login failed: access_denied"},
      {oauth_code{"c", code_type::authorization_code}, scripted_cloud_client::failure(u"bad code"),
       "Google login failed: bad code"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.message);
    at_sign_in f;
    if (r.exchange) f.client.script("oauth_exchange", std::move(*r.exchange));
    f.dialog().google_login_requested();
    // An assertion that stops the test, because the next line indexes the first element.
    ASSERT_EQ(f.oauth->starts.size(), 1u);
    EXPECT_EQ(f.oauth->starts[0].redirect_parameter, "redirect_url");
    f.oauth->deliver(r.result);
    f.loop.run_pending();
    // No finished call: the dialog stays as it was.
    EXPECT_EQ(f.log.take(), (strings{"error: Google Login Failed | " + r.message}));
  }
}

// The path is appended to the whole server URL, whose own path is kept: a URL ending in /api gives
// /api/api/auth/oauth/google/authorize. The URL is changed after the manager has started, so it
// must be read when the user asks for the Google sign-in.
TEST(account_google, start_url_is_the_server_url_with_the_authorize_path) {
  at_sign_in f;
  f.client.set_url(u"https://cloud.penlark.example/api");
  f.dialog().google_login_requested();
  ASSERT_EQ(f.oauth->starts.size(), 1u);
  EXPECT_EQ(f.oauth->starts[0].url,
            "https://cloud.penlark.example/api/api/auth/oauth/google/authorize");
}

TEST(account_google, without_a_client_it_is_not_available) {
  account_fixture f;
  // Replaces the fixture's manager before anything is started, so that the one under test has no
  // Google client from the beginning.
  f.manager = f.make_manager(false);
  f.start_with(not_authorized());
  f.log.take();
  f.manager->dialogs.login()->google_login_requested();
  f.loop.run_pending();
  EXPECT_EQ(f.log.take(), (strings{"error: Google Login Failed | Google login is not available."}));
  // The start's call is still the last one: the refusal is made locally, without a request to the
  // service.
  EXPECT_EQ(f.client.operations().back(), "try_get_me");
}

TEST(account_google, results_not_pending_or_repeated_are_ignored) {
  at_sign_in f;
  const oauth_result code = oauth_code{"c1", code_type::authorization_code};
  // Before any start: nothing pending.
  f.oauth->deliver(code);
  f.loop.run_pending();
  EXPECT_TRUE(f.client.calls_of("oauth_exchange").empty());

  // A result that arrives inside start counts; its repetition does not.
  f.client.script("oauth_exchange", scripted_cloud_client::failure(u"bad"));
  // Makes start deliver the result before it returns. The manager must therefore mark the attempt
  // as pending before it calls start; marked afterwards, this result would be dropped like the one
  // delivered before any attempt.
  f.oauth->immediate = code;
  f.dialog().google_login_requested();
  f.oauth->deliver(code);
  f.loop.run_pending();
  // Two deliveries, one exchange: the first result uses up the attempt, so the second finds
  // nothing pending.
  EXPECT_EQ(f.client.calls_of("oauth_exchange").size(), 1u);
  EXPECT_EQ(f.log.take(), (strings{"error: Google Login Failed | Google login failed: bad"}));

  // A new attempt takes one result again.
  f.oauth->immediate.reset();
  f.client.script("oauth_exchange",
                  scripted_cloud_client::ok(net::cloud_client::oauth_credentials{u"g", u"k"}));
  // The new credentials are refused, but only after they were accepted from the exchange; the
  // dialog that supplied them has ended by then.
  f.client.script("try_get_me", not_authorized());
  f.dialog().google_login_requested();
  f.oauth->deliver(code);
  f.loop.run_pending();
  // Reached by index because the manager's current dialog may no longer be this one; the list
  // still holds dialogs that have ended.
  EXPECT_TRUE(f.manager->dialogs.login_dialogs[0]->ended());

  // A redirect delivered again after its dialog ended reaches nobody.
  f.oauth->deliver(code);
  f.loop.run_pending();
  // One exchange failed and one succeeded; the late delivery must not add a third.
  EXPECT_EQ(f.client.calls_of("oauth_exchange").size(), 2u);
}

// A Google redirect that arrives while a page's request waits takes that request's place; when
// the exchange then fails, the page that waited for the displaced request is given back.
TEST(account_google, a_failed_exchange_gives_back_the_page_it_displaced) {
  struct row {
    const char* operation;
    std::function<void(acc::login_dialog&)> request;
    // The call that the displaced request would have ended with. Recovery gets false here, since
    // no mail was confirmed as sent.
    std::string finished;
  } rows[] = {
      {"login", [](auto& d) { d.login_requested(u"ada@example.org", u"pw"); },
       "login.login_finished"},
      {"register_user",
       [](auto& d) { d.register_requested(u"ada@example.org", u"Ada", u"pw", u""); },
       "login.register_finished"},
      {"request_password_recovery",
       [](auto& d) { d.password_recovery_requested(u"ada@example.org"); },
       "login.password_recovery_finished(false)"},
      {"reset_password", [](auto& d) { d.password_reset_requested(u"123", u"new"); },
       "login.password_reset_finished"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.operation);
    at_sign_in f;
    // Google is started first and the page's request second, so both are open when the redirect
    // arrives.
    f.dialog().google_login_requested();
    r.request(f.dialog());  // no answer yet: it waits
    f.client.script("oauth_exchange", scripted_cloud_client::failure(u"bad"));
    f.oauth->deliver(oauth_code{"c1", code_type::authorization_code});
    f.loop.run_pending();
    // The displaced request is cancelled, not just ignored. The log below then shows one message,
    // Google's, and none for the request the user had made on the page.
    EXPECT_TRUE(f.client.calls_of(r.operation).at(0).cancelled);
    EXPECT_EQ(f.log.take(),
              (strings{"error: Google Login Failed | Google login failed: bad", r.finished}));

    // Once given back, a later failed Google exchange owes the page nothing more.
    f.client.script("oauth_exchange", scripted_cloud_client::failure(u"bad again"));
    // The second round has no page request waiting. Had the manager kept the note of the first,
    // r.finished would appear in the log again.
    f.dialog().google_login_requested();
    f.oauth->deliver(oauth_code{"c2", code_type::authorization_code});
    f.loop.run_pending();
    EXPECT_EQ(f.log.take(),
              (strings{"error: Google Login Failed | Google login failed: bad again"}));
  }
}

// The link needs the account signed in; from the sign-in dialog it is sent once the user has
// signed in with the account's password, with the new credentials.
TEST(account_google, identity_link_is_sent_after_the_password_sign_in) {
  at_sign_in f;
  f.dialog().google_login_requested();
  f.oauth->deliver(acc::make_oauth_result("", "ACCOUNT_LINK_REQUIRED", "link-7"));
  f.loop.run_pending();
  // No key has been obtained yet, so the link code is only kept and the user is asked for the
  // password.
  EXPECT_TRUE(f.client.calls_of("link_oauth_identity").empty());
  EXPECT_EQ(f.log.take(), (strings{"info: Google Login | This Google account belongs to an "
                                   "existing account. Sign in with your email and password to "
                                   "link it."}));

  f.client.script("login", scripted_cloud_client::ok(std::optional<wstring>(u"k-pw")));
  // Scripted to fail in order to show that try_get_me still follows and the sign-in completes.
  f.client.script("link_oauth_identity", scripted_cloud_client::failure(u"already linked"));
  f.client.script("try_get_me", signed_in());
  f.dialog().login_requested(u"ada@example.org", u"pw");
  f.loop.run_pending();
  const auto ops = f.client.operations();
  // The link goes out after set_api_key, so that it carries the new key, and before the current
  // user is asked for.
  EXPECT_EQ(strings(ops.end() - 5, ops.end()),
            (strings{"login", "set_user", "set_api_key", "link_oauth_identity", "try_get_me"}));
  EXPECT_EQ(f.last_args("link_oauth_identity"), (nlohmann::json{{"code", "link-7"}}));
  // A failed link is shown; the user is signed in all the same.
  EXPECT_EQ(f.log.take(),
            (strings{"login.delete_later", "loading.open",
                     "error: Google Login Failed | Google login failed: already linked",
                     "loading.delete_later", "complete_login"}));
}

// A waiting link belongs to the account that proves itself with its password: a later Google
// sign-in (another identity), a registration or a reset never links it.
TEST(account_google, waiting_link_is_sent_after_no_other_sign_in) {
  struct row {
    const char* name;
    const char* operation;
    answer reply;
    std::function<void(at_sign_in&)> request;
  } rows[] = {
      {"google", "oauth_exchange",
       scripted_cloud_client::ok(net::cloud_client::oauth_credentials{u"b@example.org", u"k-b"}),
       [](auto& f) {
         f.dialog().google_login_requested();
         f.oauth->deliver(oauth_code{"auth-b", code_type::authorization_code});
       }},
      {"registration", "register_user", scripted_cloud_client::ok(wstring(u"k-new")),
       [](auto& f) { f.dialog().register_requested(u"new@example.org", u"N", u"pw", u""); }},
      {"reset", "reset_password",
       scripted_cloud_client::ok(
           reset_result{u"owner@example.org", u"k-reset", reset_result::status_code::ok}),
       [](auto& f) { f.dialog().password_reset_requested(u"123", u"new"); }},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    at_sign_in f;
    f.dialog().google_login_requested();
    f.oauth->deliver(acc::make_oauth_result("", "ACCOUNT_LINK_REQUIRED", "link-a"));
    f.loop.run_pending();
    // Drops the message about the waiting link, leaving only the events of the sign-in that
    // follows.
    f.log.take();
    f.client.script(r.operation, std::move(r.reply));
    f.client.script("try_get_me", signed_in());
    r.request(f);
    f.loop.run_pending();
    EXPECT_TRUE(f.client.calls_of("link_oauth_identity").empty());
    const auto ops = f.client.operations();
    // The same four calls as in a sign-in with no link waiting; a link request would stand between
    // set_api_key and try_get_me.
    EXPECT_EQ(strings(ops.end() - 4, ops.end()),
              (strings{r.operation, "set_user", "set_api_key", "try_get_me"}));
    EXPECT_EQ(f.log.take(), (strings{"login.delete_later", "loading.open", "loading.delete_later",
                                     "complete_login"}));
  }

  // A second Google attempt forgets the first one's link even when it fails.
  at_sign_in f;
  f.dialog().google_login_requested();
  f.oauth->deliver(acc::make_oauth_result("", "ACCOUNT_LINK_REQUIRED", "link-a"));
  // Starts a second attempt while link-a waits. The password sign-in below would otherwise send
  // link-a, so the absence of the call shows that it was forgotten, although the second attempt
  // brought no credentials.
  f.dialog().google_login_requested();
  f.oauth->deliver(std::unexpected(std::string("access_denied")));
  f.client.script("login", scripted_cloud_client::ok(std::optional<wstring>(u"k-pw")));
  f.client.script("try_get_me", signed_in());
  f.dialog().login_requested(u"ada@example.org", u"pw");
  f.loop.run_pending();
  EXPECT_TRUE(f.client.calls_of("link_oauth_identity").empty());
}

// Both signals are raised before the loop runs, so the code arrives while the sign-out is still
// queued. It must be dropped all the same: running the loop afterwards shows that it was not
// merely postponed.
TEST(account_dialogs, requests_of_an_ended_dialog_are_dropped) {
  at_verification f;
  f.dialog().logout_requested();
  f.dialog().submit_requested(u"1");
  f.loop.run_pending();
  EXPECT_TRUE(f.client.calls_of("verify_email").empty());
}

}  // namespace
}  // namespace varnex::test
