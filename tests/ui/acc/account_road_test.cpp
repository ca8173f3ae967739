// The account screens driven by the real account manager: requests go out through the
// scripted service on virtual time, answers come back through the dialogs' operations, and
// every message is a real message box of the theme.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>
#include <string>
#include <vector>

#include "account_screen_support.h"
#include "account_test_support.h"
#include "event_wait.h"
#include "screens_account_manager.h"
#include "ui/acc/google_button.h"
#include "ui/acc/login_page.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/ui_email_verification_dialog.h"
#include "ui/acc/ui_login_dialog.h"
#include "ui/ui_theme.h"

namespace varnex::test {
namespace {

using strings = std::vector<std::string>;

// Fixture that joins the real manager to a scripted service, settings in memory and fake secret
// stores. Members are built in the order written and destroyed in reverse, and later ones hold on
// to earlier ones: the client uses the loop's queue, the credentials use the settings, and the
// manager uses them all. Keep the manager last.
struct road : ::testing::Test {
  virtual_event_loop loop;
  scripted_cloud_client client{loop.queue};
  memory_settings_storage settings;
  // Filled in by credentials_with_two_stores below. Both pointers must be declared before
  // credentials, or their nullptr initializers would run afterwards and wipe out what that call
  // had set.
  fake_secret_store* secret_service = nullptr;
  fake_secret_store* key_file = nullptr;
  std::unique_ptr<acc::settings_credential_store> credentials =
      credentials_with_two_stores(settings, secret_service, key_file);
  std::unique_ptr<screens_account_manager> manager =
      std::make_unique<screens_account_manager>(loop.queue, client, settings, *credentials);

  // Closes boxes that a failed test left open, so the next test does not count them, then ends the
  // manager while the queue, client and settings it uses still exist.
  ~road() override {
    close_message_boxes();
    manager.reset();
  }

  // Runs the service's answers and the window system's work until both are idle.
  void settle() {
    // A fixed number of rounds, not a test for idleness. An answer can cause window work, such as
    // a deferred deletion, which in turn can queue more for the loop; a longer chain of such steps
    // would need a higher count.
    for (int i = 0; i < 5; ++i) {
      loop.run_pending();
      process_pending_events();
    }
  }

  // Usable only while the sign-in dialog exists, that is after start() and settle() with an
  // unauthorized answer, and before a sign-in is accepted.
  ui::acc::login_page* sign_in_page() { return manager->login->sign_in_page(); }
  void sign_in(const QString& email, const QString& password) {
    type_into(sign_in_page()->email_field(), email);
    type_into(sign_in_page()->password_field(), password);
    sign_in_page()->ok_button()->click();
  }
};

TEST_F(road, refused_then_accepted_sign_in) {
  // Scripted before start(), because the manager's first step is to ask the service who is signed
  // in. This answer leads from the loading dialog to the sign-in dialog.
  client.script("try_get_me", not_authorized());
  manager->start();
  settle();
  ASSERT_EQ(manager->made, (strings{"loading", "login"}));
  ASSERT_TRUE(manager->login->is_visible());

  // The service's own words are shown as text, whatever markup they carry.
  client.script("login", scripted_cloud_client::failure(u"<b>Service</b> down"));
  sign_in(" ada@example.org", "pw");
  // The answer arrives only when the loop runs, so before settle() the page is still waiting and
  // disabled.
  EXPECT_FALSE(sign_in_page()->isEnabled());
  settle();
  EXPECT_EQ(shown_message(), "Login Failed | Login failed: <b>Service</b> down");
  EXPECT_TRUE(sign_in_page()->isEnabled());
  EXPECT_EQ(client.calls_of("login").back().args,
            (nlohmann::json{{"email", " ada@example.org"}, {"password", "pw"}}));

  // A call that succeeds but brings no key means refused credentials. It gets the title "Login
  // Error", while a failed call gets "Login Failed" with the service's words.
  client.script("login", scripted_cloud_client::ok(std::optional<wstring>()));
  sign_in_page()->ok_button()->click();
  settle();
  EXPECT_EQ(shown_message(), "Login Error | Invalid user email or password.");
  EXPECT_TRUE(sign_in_page()->isEnabled());
  EXPECT_TRUE(settings.values.empty());

  bool login_window_gone = false;
  // Connected before the click, since the accepted sign-in destroys this window and nothing could
  // be attached to it afterwards.
  QObject::connect(manager->login->widget(), &QObject::destroyed,
                   [&] { login_window_gone = true; });
  client.script("login", scripted_cloud_client::ok(std::optional<wstring>(u"key-1")));
  // Once it has a key the manager asks for the account again, so this answer has to be ready
  // before the click too.
  client.script("try_get_me", signed_in());
  sign_in_page()->ok_button()->click();
  settle();
  EXPECT_TRUE(login_window_gone);
  EXPECT_EQ(manager->made, (strings{"loading", "login", "loading"}));
  EXPECT_EQ(manager->completed_logins, 1);
  // The leading space survives: the address is stored as it was typed.
  EXPECT_EQ(settings.values["user"], " ada@example.org");
  EXPECT_TRUE(open_message_boxes().empty());
}

TEST_F(road, recovery_reset_and_google_without_a_client) {
  client.script("try_get_me", not_authorized());
  manager->start();
  settle();
  // Not to be used after the accepted reset at the end, which closes the sign-in dialog; from
  // there on only the manager and settings are read.
  ui::acc::ui_login_dialog& dialog = *manager->login;

  press_key(dialog.sign_in_page()->google(), Qt::Key_Return);
  settle();
  EXPECT_EQ(shown_message(), "Google Login Failed | Google login is not available.");
  EXPECT_TRUE(dialog.sign_in_page()->isEnabled());

  follow_link(label_with(*dialog.sign_in_page(), "Forgot password?"), "#recovery");
  client.script("request_password_recovery",
                scripted_cloud_client::failure(u"unknown <i>address</i>"));
  type_into(dialog.recovery_page()->email_field(), "ada@example.org");
  dialog.recovery_page()->send_button()->click();
  settle();
  EXPECT_EQ(shown_message(),
            "Password Recovery Failed | Could not send password recovery email: unknown "
            "<i>address</i>");
  EXPECT_EQ(dialog.pages()->currentWidget(), dialog.recovery_page());
  EXPECT_TRUE(dialog.recovery_page()->isEnabled());

  client.script("request_password_recovery", scripted_cloud_client::ok(true));
  // The address typed earlier is still in the field, so a second click is enough to repeat the
  // request.
  dialog.recovery_page()->send_button()->click();
  settle();
  EXPECT_TRUE(open_message_boxes().empty());
  ASSERT_EQ(dialog.pages()->currentWidget(), dialog.reset_page());

  using reset_result = net::cloud_client::password_reset_result;
  // The call itself succeeds here and the refusal lies in the status code, so the message comes
  // from that code and not from words of the service.
  client.script("reset_password", scripted_cloud_client::ok(reset_result{
                                      {}, {}, reset_result::status_code::code_expired}));
  type_into(dialog.reset_page()->code_field(), "123");
  type_into(dialog.reset_page()->password_field(), "new");
  type_into(dialog.reset_page()->confirm_field(), "new");
  dialog.reset_page()->reset_button()->click();
  settle();
  EXPECT_EQ(shown_message(),
            "Password Reset Failed | Recovery code has expired. Request a new code.");
  EXPECT_TRUE(dialog.reset_page()->isEnabled());

  // The answer carries an address and a key, so the manager goes on to a completed login without
  // any "login" call being scripted.
  client.script("reset_password",
                scripted_cloud_client::ok(
                    reset_result{u"ada@example.org", u"key-2", reset_result::status_code::ok}));
  client.script("try_get_me", signed_in());
  dialog.reset_page()->reset_button()->click();
  settle();
  EXPECT_EQ(manager->completed_logins, 1);
  EXPECT_EQ(settings.values["user"], "ada@example.org");
}

// Verification, then its logout link: the dialog goes on a later turn, the signing-out dialog
// stands while the service is told, and the sign-in dialog follows.
TEST_F(road, verification_and_sign_out) {
  // The settings hold only a marker for the key; the key itself is put into the fake secret store
  // on the next line.
  settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
  secret_service->value = u"k-1";
  client.script("try_get_me",
                me_answer(net::cloud_client::try_get_me_result::status_code::email_not_verified));
  manager->start();
  settle();
  ASSERT_NE(manager->verification, nullptr);
  // Valid until the logout below has been settled. After that only the gone flag and the manager
  // are read.
  ui::acc::ui_email_verification_dialog& dialog = *manager->verification;

  client.script("verify_email", scripted_cloud_client::failure(u"wrong code"));
  type_into(dialog.code_field(), "000");
  dialog.submit_button()->click();
  EXPECT_FALSE(dialog.widget()->isEnabled());
  settle();
  EXPECT_EQ(shown_message(), "Email Verification Failed | Email verification failed: wrong code");
  EXPECT_TRUE(dialog.widget()->isEnabled());

  client.script("resend_verification_email", scripted_cloud_client::ok(true));
  follow_link(label_with(*dialog.widget(), "Resend"));
  settle();
  EXPECT_TRUE(shown_message().starts_with("Verification Email Sent | "));

  bool gone = false;
  QObject::connect(dialog.widget(), &QObject::destroyed, [&] { gone = true; });
  // Held back until release("logout"), so that the signing-out dialog can be seen. With an
  // immediate answer settle() would run straight on to the sign-in dialog.
  client.script("logout", scripted_cloud_client::held(scripted_cloud_client::ok(true)));
  follow_link(label_with(*dialog.widget(), "Logout"));
  // The link belongs to a label inside this dialog. Destroying the dialog during the signal would
  // return control into deleted widgets.
  EXPECT_FALSE(gone) << "never destroyed inside its own signal";
  settle();
  EXPECT_TRUE(gone);
  ASSERT_EQ(manager->made, (strings{"loading", "verification", "logout"}));
  client.release("logout");
  settle();
  EXPECT_EQ(manager->made, (strings{"loading", "verification", "logout", "login"}));
  EXPECT_TRUE(manager->login->is_visible());
  EXPECT_EQ(settings.values["user"], "");
}

}  // namespace
}  // namespace varnex::test
