// Every header of the text actions and the accounts compiles without Qt: this program has
// nothing of Qt on its include path. The interfaces are used as the user interface will.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acc/email_verification_dialog.h"
#include "acc/legacy_action_migration.h"
#include "acc/loading_dialog.h"
#include "acc/login_dialog.h"
#include "acc/logout_dialog.h"
#include "acc/oauth_client.h"
#include "acc/user_settings.h"
#include "actions/text_action_list.h"

#if defined(QT_VERSION) || defined(QT_CORE_LIB) || __has_include(<QtCore/qglobal.h>)
#error "Qt reached a Qt-free library"
#endif

namespace {

// A sign-in dialog that logs what the core calls on it.
struct logged_login_dialog : varnex::acc::login_dialog {
  std::vector<std::string> calls;
  void login_finished() override { calls.push_back("login_finished"); }
  void register_finished() override { calls.push_back("register_finished"); }
  void password_recovery_finished(bool ok) override {
    calls.push_back(ok ? "recovery_finished(true)" : "recovery_finished(false)");
  }
  void password_reset_finished() override { calls.push_back("reset_finished"); }
  void delete_later() override { calls.push_back("delete_later"); }
};

// A Google sign-in whose redirect delivery cannot be prepared: it reports at once.
struct failing_oauth_client : varnex::acc::oauth_client {
  void start(const std::string& url, const std::string& parameter) override {
    completed(std::unexpected("cannot listen for " + parameter + " of " + url));
  }
};

TEST(account_interfaces_test, requests_travel_as_signals_and_answers_as_calls) {
  logged_login_dialog dialog;
  varnex::acc::login_dialog& core_side = dialog;
  std::vector<std::u16string> received;
  core_side.register_requested.connect(
      [&](const auto& email, const auto& name, const auto& password, const auto& invite) {
        received = {email, name, password, invite};
        core_side.register_finished();
      });
  dialog.register_requested(u"a@b.example", u"Ann", u"pw", u"");
  EXPECT_EQ(received, (std::vector<std::u16string>{u"a@b.example", u"Ann", u"pw", u""}));
  core_side.password_recovery_finished(false);
  core_side.delete_later();
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"register_finished", "recovery_finished(false)",
                                                    "delete_later"}));

  failing_oauth_client oauth;
  std::string error;
  oauth.completed.connect([&](const varnex::acc::oauth_client::result& r) {
    if (!r) error = r.error();
  });
  oauth.start("https://cloud.penlark.example/api/auth/oauth/google/authorize", "redirect_url");
  EXPECT_EQ(error,
            "cannot listen for redirect_url of "
            "https://cloud.penlark.example/api/auth/oauth/google/authorize");
}

}  // namespace
