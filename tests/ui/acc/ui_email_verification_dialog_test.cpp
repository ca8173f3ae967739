/*
 * Checks the e-mail verification dialog on its own, with no account manager behind it. The fixture
 * turns each outgoing signal into a line of text that also tells whether the dialog was enabled at
 * that moment. Tests act through the code field, the button and the links, compare the log, and
 * then call the completion methods that an owner would call.
 */
#include "ui/acc/ui_email_verification_dialog.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "account_screen_support.h"
#include "event_wait.h"

namespace varnex::test {
namespace {

using ui::acc::ui_email_verification_dialog;
using strings = std::vector<std::string>;

// The receivers capture this, so the fixture has to stay where it was built; each test makes its
// own.
struct verification_fixture {
  ui_email_verification_dialog dialog;
  strings requests;

  verification_fixture() {
    // Each receiver notes whether the dialog was still enabled while it ran.
    auto state = [this] { return dialog.widget()->isEnabled() ? " enabled" : " disabled"; };
    // The state is read when the signal arrives, not when it is connected: code 123 sent from a
    // disabled dialog logs "submit 123 disabled".
    dialog.submit_requested.connect([this, state](const wstring& code) {
      requests.push_back("submit " + QString::fromStdU16String(code).toStdString() + state());
    });
    dialog.resend_requested.connect(
        [this, state] { requests.push_back(std::string("resend") + state()); });
    dialog.logout_requested.connect(
        [this, state] { requests.push_back(std::string("logout") + state()); });
  }
  QLabel* resend() { return label_with(*dialog.widget(), "Resend"); }
  QLabel* logout() { return label_with(*dialog.widget(), "Logout"); }
};

TEST(ui_email_verification_dialog, texts) {
  verification_fixture f;
  EXPECT_EQ(f.dialog.widget()->windowTitle(), "Email verification");
  EXPECT_NE(label_with(*f.dialog.widget(), "Email verification required"), nullptr);
  EXPECT_NE(label_with(*f.dialog.widget(), "We need to verify your email address."), nullptr);
  EXPECT_NE(label_with(*f.dialog.widget(), "Verification Code:"), nullptr);
  EXPECT_EQ(f.dialog.submit_button()->text(), "Submit");
  EXPECT_TRUE(f.dialog.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST(ui_email_verification_dialog, submit_follows_the_code_field_and_spaces_count) {
  verification_fixture f;
  ASSERT_TRUE(show_active(f.dialog.widget()));
  f.dialog.code_field()->setFocus();
  EXPECT_FALSE(f.dialog.submit_button()->isEnabled());
  press_key(f.dialog.code_field(), Qt::Key_Return);
  EXPECT_TRUE(f.requests.empty()) << "Return with an empty code does nothing";
  type_into(f.dialog.code_field(), " ");
  EXPECT_TRUE(f.dialog.submit_button()->isEnabled());
  // Emptying the field must disable the button again, not just leave it as the last key set it.
  f.dialog.code_field()->clear();
  EXPECT_FALSE(f.dialog.submit_button()->isEnabled());

  type_into(f.dialog.code_field(), " 42 ");
  // Passing the focus over the button and back may move the dialog's default button, so this
  // checks that Return in the field still submits.
  f.dialog.submit_button()->setFocus(Qt::TabFocusReason);
  f.dialog.code_field()->setFocus(Qt::TabFocusReason);
  press_key(f.dialog.code_field(), Qt::Key_Return);
  // The code goes out untrimmed: "submit " followed by " 42 " and " disabled" gives two spaces on
  // each side of 42.
  EXPECT_EQ(f.requests, strings{"submit  42  disabled"});
}

// Each request disables the whole dialog before it goes out; either completion enables it,
// whichever request was made.
TEST(ui_email_verification_dialog, requests_disable_the_dialog_until_a_completion) {
  struct row {
    const char* name;
    std::function<void(verification_fixture&)> request;
    std::function<void(ui_email_verification_dialog&)> complete;
    std::string logged;
  } rows[] = {
      {"submit",
       [](auto& f) {
         type_into(f.dialog.code_field(), "123");
         f.dialog.submit_button()->click();
       },
       [](auto& d) { d.verification_completed(); }, "submit 123 disabled"},
      {"resend", [](auto& f) { follow_link(f.resend()); },
       [](auto& d) { d.verification_resend_completed(); }, "resend disabled"},
      {"resend, other completion", [](auto& f) { follow_link(f.resend()); },
       [](auto& d) { d.verification_completed(); }, "resend disabled"},
      {"logout", [](auto& f) { follow_link(f.logout()); },
       [](auto& d) { d.verification_resend_completed(); }, "logout disabled"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A new dialog for each row keeps the log down to one entry and the enabled state independent
    // of earlier rows.
    verification_fixture f;
    f.dialog.show();
    r.request(f);
    EXPECT_EQ(f.requests, strings{r.logged});
    EXPECT_FALSE(f.dialog.widget()->isEnabled());
    // Disabling the dialog's widget disables its children too, so neither a link nor the field can
    // start a second request.
    EXPECT_FALSE(f.resend()->isEnabled());
    EXPECT_FALSE(f.dialog.code_field()->isEnabled());
    r.complete(f.dialog);
    EXPECT_TRUE(f.dialog.widget()->isEnabled());
  }
}

TEST(ui_email_verification_dialog, delete_later_destroys_it_on_the_event_loop) {
  // Allocated with new and not deleted here, because delete_later() hands the deletion to the
  // event loop.
  auto* d = new ui_email_verification_dialog;
  d->show();
  bool destroyed = false;
  QObject::connect(d->widget(), &QObject::destroyed, [&] { destroyed = true; });
  // Ended from inside its own logout request, as the account manager does.
  d->logout_requested.connect(
      [d] { static_cast<acc::email_verification_dialog*>(d)->delete_later(); });
  follow_link(label_with(*d->widget(), "Logout"));
  // The link's signal handler has returned but the widget still exists; deleting it inside the
  // handler would destroy the label that is still emitting.
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(process_events_until([&] { return destroyed; }));
}

}  // namespace
}  // namespace varnex::test
