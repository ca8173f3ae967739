/*
 * Drives the login dialog through its four stacked pages: sign-in, sign-up, password recovery and
 * password reset. The fixture logs every request signal as text and offers helpers that move
 * between pages by following their links. A typical test fills a page, presses its button, checks
 * that the page is disabled while the request is pending, and then calls the matching finished
 * method as the owner would. Other tests cover focus, tab order, the default button, what a page
 * keeps when it is left, and how the dialog closes or is destroyed.
 */
#include "ui/acc/ui_login_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "account_screen_support.h"
#include "event_wait.h"
#include "ui/acc/google_button.h"
#include "ui/acc/login_page.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/register_page.h"

namespace varnex::test {
namespace {

using ui::acc::ui_login_dialog;
using strings = std::vector<std::string>;

// The wstring used here holds UTF-16, as fromStdU16String requires, and is turned into UTF-8 so
// that the logs can be compared with plain literals.
std::string utf8(const wstring& text) {
  return QString::fromStdU16String(text).toStdString();
}

// The dialog with every interface signal logged.
struct dialog_fixture {
  ui_login_dialog dialog;
  strings requests;

  // Arguments are logged unchanged and separated by one space, so a space typed by the user shows
  // up as a doubled one in the expected text.
  dialog_fixture() {
    dialog.login_requested.connect([this](const wstring& e, const wstring& p) {
      requests.push_back("login " + utf8(e) + " " + utf8(p));
    });
    dialog.google_login_requested.connect([this] { requests.push_back("google"); });
    dialog.register_requested.connect(
        [this](const wstring& e, const wstring& n, const wstring& p, const wstring& i) {
          // The brackets make an empty last argument visible: "register b@c Bea pw2 []" shows that
          // it was sent and was empty.
          requests.push_back("register " + utf8(e) + " " + utf8(n) + " " + utf8(p) + " [" +
                             utf8(i) + "]");
        });
    dialog.password_recovery_requested.connect(
        [this](const wstring& e) { requests.push_back("recovery " + utf8(e)); });
    dialog.password_reset_requested.connect([this](const wstring& c, const wstring& p) {
      requests.push_back("reset " + utf8(c) + " " + utf8(p));
    });
  }

  QWidget* current() const { return dialog.pages()->currentWidget(); }
  ui::acc::login_page* sign_in() const { return dialog.sign_in_page(); }
  ui::acc::register_page* sign_up() const { return dialog.sign_up_page(); }
  ui::acc::password_recovery_page* recovery() const { return dialog.recovery_page(); }
  ui::acc::password_reset_page* reset() const { return dialog.reset_page(); }

  // These two start from links on the sign-in page, so a test that is elsewhere goes back first.
  void to_sign_up() { follow_link(label_with(*sign_in(), "Sign up"), "#register"); }
  void to_recovery() { follow_link(label_with(*sign_in(), "Forgot password?"), "#recovery"); }
  void back_from(QWidget* page) { follow_link(label_with(*page, ">Back<"), "#login"); }
  void sign_in_from(QWidget* page) { follow_link(label_with(*page, ">Sign in<"), "#login"); }
  // A recovery request that the service answered.
  void recover(bool success) {
    // Starts from the sign-in page. The address has to be typed before the click, since the
    // request is made from a filled field. Success leaves the dialog on the reset page, failure on
    // the recovery page, and either way one "recovery" entry is added to the log.
    to_recovery();
    type_into(recovery()->email_field(), "ada@example.org");
    recovery()->send_button()->click();
    dialog.password_recovery_finished(success);
  }
};

TEST(ui_login_dialog, opens_on_the_sign_in_page) {
  dialog_fixture f;
  EXPECT_EQ(f.dialog.widget()->windowTitle(), "Login");
  EXPECT_EQ(f.current(), f.sign_in());
  EXPECT_EQ(f.dialog.pages()->count(), 4);
  // With four pages, and these three at 1, 2 and 3, the sign-in page is left with index 0.
  EXPECT_EQ(f.dialog.pages()->indexOf(f.sign_up()), 1);
  EXPECT_EQ(f.dialog.pages()->indexOf(f.recovery()), 2);
  EXPECT_EQ(f.dialog.pages()->indexOf(f.reset()), 3);
  EXPECT_TRUE(f.dialog.widget()->isModal());
  EXPECT_TRUE(f.dialog.widget()->findChildren<QDialogButtonBox*>().isEmpty());
  // The cast drops the fraction, so an average width of 7.3 pixels gives 255 from 255.5 and
  // rounding cannot make the check too strict.
  const int min_width =
      static_cast<int>(35.0 * QFontMetricsF(QApplication::font()).averageCharWidth());
  // The minimum width is read from the widget that holds the stack, not from the stack or from a
  // page, so it applies whichever page is shown.
  EXPECT_GE(f.dialog.widget()->findChild<QStackedWidget*>()->parentWidget()->minimumWidth(),
            min_width);
}

// An e-mail typed as soon as the dialog shows goes into the Email field.
TEST(ui_login_dialog, opens_with_the_keys_in_the_email_field) {
  dialog_fixture f;
  // Focus is only given within an active window, so without this the focus widget below could be
  // null.
  ASSERT_TRUE(show_active(f.dialog.widget()));
  // An assertion that stops the test, because the next line sends keys to whatever has the focus.
  ASSERT_EQ(QApplication::focusWidget(), f.sign_in()->email_field());
  QTest::keyClicks(QApplication::focusWidget(), "ada@example.org");
  EXPECT_EQ(f.sign_in()->email_field()->text(), "ada@example.org");
  EXPECT_TRUE(f.requests.empty());
}

TEST(ui_login_dialog, page_transitions) {
  struct row {
    const char* name;
    std::function<void(dialog_fixture&)> steps;
    // A function rather than a pointer, because the pages belong to the fixture that each row
    // creates for itself further down.
    std::function<QWidget*(dialog_fixture&)> shown;
  } rows[] = {
      {"Sign up", [](auto& f) { f.to_sign_up(); }, [](auto& f) { return f.sign_up(); }},
      {"Forgot password?", [](auto& f) { f.to_recovery(); }, [](auto& f) { return f.recovery(); }},
      {"sign-up Back",
       [](auto& f) {
         f.to_sign_up();
         f.back_from(f.sign_up());
       },
       [](auto& f) { return f.sign_in(); }},
      {"sign-up Sign in",
       [](auto& f) {
         f.to_sign_up();
         f.sign_in_from(f.sign_up());
       },
       [](auto& f) { return f.sign_in(); }},
      {"recovery Back",
       [](auto& f) {
         f.to_recovery();
         f.back_from(f.recovery());
       },
       [](auto& f) { return f.sign_in(); }},
      {"recovery Sign in",
       [](auto& f) {
         f.to_recovery();
         f.sign_in_from(f.recovery());
       },
       [](auto& f) { return f.sign_in(); }},
      {"recovery that succeeds", [](auto& f) { f.recover(true); },
       [](auto& f) { return f.reset(); }},
      {"recovery that fails", [](auto& f) { f.recover(false); },
       [](auto& f) { return f.recovery(); }},
      {"reset Back",
       [](auto& f) {
         f.recover(true);
         f.back_from(f.reset());
       },
       [](auto& f) { return f.sign_in(); }},
      {"reset Sign in",
       [](auto& f) {
         f.recover(true);
         f.sign_in_from(f.reset());
       },
       [](auto& f) { return f.sign_in(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row starts again on the sign-in page, which its first step relies on.
    dialog_fixture f;
    r.steps(f);
    EXPECT_EQ(f.current(), r.shown(f));
    // Matters most for the two recovery outcomes: sending disables the recovery page, and a
    // failure that did not enable it again would leave the user stuck there.
    EXPECT_TRUE(f.current()->isEnabled());
  }
}

TEST(ui_login_dialog, requests_pass_through_and_finished_enables_the_page) {
  dialog_fixture f;
  // The leading space is deliberate. It must reach the receiver untouched, which is why the log
  // below expects two spaces after "login".
  type_into(f.sign_in()->email_field(), " ada@example.org");
  type_into(f.sign_in()->password_field(), "pw");
  f.sign_in()->ok_button()->click();
  EXPECT_FALSE(f.sign_in()->isEnabled());
  // Stands for the answer of the service. The dialog gets no result here, only the news that the
  // call is over, so it enables the page and leaves the fields alone.
  f.dialog.login_finished();
  EXPECT_TRUE(f.sign_in()->isEnabled());
  EXPECT_TRUE(f.sign_in()->ok_button()->isEnabled());
  EXPECT_EQ(f.sign_in()->email_field()->text(), " ada@example.org");
  EXPECT_EQ(f.sign_in()->password_field()->text(), "pw") << "a failed sign-in keeps the fields";

  f.to_sign_up();
  type_into(f.sign_up()->email_field(), "b@c");
  type_into(f.sign_up()->name_field(), "Bea");
  type_into(f.sign_up()->password_field(), "pw2");
  // The confirmation repeats the password but is not part of the request: the log holds pw2 once.
  type_into(f.sign_up()->confirm_field(), "pw2");
  f.sign_up()->ok_button()->click();
  EXPECT_FALSE(f.sign_up()->isEnabled());
  f.dialog.register_finished();
  EXPECT_TRUE(f.sign_up()->isEnabled());

  // Back to the sign-in page, where recover() finds its link.
  f.back_from(f.sign_up());
  f.recover(true);
  type_into(f.reset()->code_field(), "123");
  type_into(f.reset()->password_field(), "new");
  type_into(f.reset()->confirm_field(), "new");
  f.reset()->reset_button()->click();
  EXPECT_FALSE(f.reset()->isEnabled());
  f.dialog.password_reset_finished();
  EXPECT_TRUE(f.reset()->isEnabled());
  EXPECT_EQ(f.reset()->code_field()->text(), "123") << "a refused code can be corrected";

  // The whole log is compared, so this also proves the order and that no step sent a request
  // twice. The recovery entry comes from recover().
  EXPECT_EQ(f.requests, (strings{"login  ada@example.org pw", "register b@c Bea pw2 []",
                                 "recovery ada@example.org", "reset 123 new"}));
}

TEST(ui_login_dialog, both_google_buttons_request_once_per_click_and_disable_nothing) {
  dialog_fixture f;
  // Return is tried on one button and Space on the other, so both ways of pressing a button from
  // the keyboard are covered.
  press_key(f.sign_in()->google(), Qt::Key_Return);
  f.to_sign_up();
  press_key(f.sign_up()->google(), Qt::Key_Space);
  EXPECT_EQ(f.requests, (strings{"google", "google"}));
  EXPECT_TRUE(f.sign_in()->isEnabled());
  EXPECT_TRUE(f.sign_up()->isEnabled());
}

// A finished call for a page that is not shown enables it where it is.
TEST(ui_login_dialog, finished_for_a_hidden_page_enables_it_without_showing_it) {
  dialog_fixture f;
  // The pages are disabled by hand, without any request, so that each finished call can be seen to
  // act on its own page alone.
  f.sign_in()->setEnabled(false);
  f.sign_up()->setEnabled(false);
  f.recovery()->setEnabled(false);
  f.reset()->setEnabled(false);
  f.dialog.register_finished();
  // Failure is passed on purpose: success would move the dialog to the reset page and break the
  // check of the current page below.
  f.dialog.password_recovery_finished(false);
  f.dialog.password_reset_finished();
  EXPECT_EQ(f.current(), f.sign_in());
  EXPECT_TRUE(f.sign_up()->isEnabled());
  EXPECT_TRUE(f.recovery()->isEnabled());
  EXPECT_TRUE(f.reset()->isEnabled());
  // Being the page on show is not enough to be enabled; only login_finished() does that, and it
  // has not been called yet.
  EXPECT_FALSE(f.sign_in()->isEnabled());

  // Now the roles are swapped: the sign-in page is hidden and still disabled when its call
  // finishes.
  f.to_sign_up();
  f.dialog.login_finished();
  EXPECT_EQ(f.current(), f.sign_up());
  EXPECT_TRUE(f.sign_in()->isEnabled());
}

// Leaving a page empties its passwords and keeps everything else typed there.
TEST(ui_login_dialog, a_page_left_forgets_its_passwords_only) {
  dialog_fixture f;
  type_into(f.sign_in()->email_field(), "ada@example.org");
  type_into(f.sign_in()->password_field(), "pw");
  // Leaves the sign-in page, which must drop its password at this point; the sign-up page is left
  // in turn by the Back link further down.
  f.to_sign_up();
  type_into(f.sign_up()->email_field(), "new@example.org");
  type_into(f.sign_up()->name_field(), "Ada");
  type_into(f.sign_up()->password_field(), "pw1");
  type_into(f.sign_up()->confirm_field(), "pw1");
  f.back_from(f.sign_up());
  EXPECT_EQ(f.sign_in()->email_field()->text(), "ada@example.org");
  EXPECT_TRUE(f.sign_in()->password_field()->text().isEmpty());
  EXPECT_EQ(f.sign_up()->email_field()->text(), "new@example.org");
  EXPECT_EQ(f.sign_up()->name_field()->text(), "Ada");
  EXPECT_TRUE(f.sign_up()->password_field()->text().isEmpty());
  EXPECT_TRUE(f.sign_up()->confirm_field()->text().isEmpty());

  // Passes through the recovery page on the way to the reset page, so the address checked at the
  // end was typed here.
  f.recover(true);
  type_into(f.reset()->code_field(), "123");
  type_into(f.reset()->password_field(), "new");
  type_into(f.reset()->confirm_field(), "new");
  f.back_from(f.reset());
  EXPECT_EQ(f.reset()->code_field()->text(), "123");
  EXPECT_TRUE(f.reset()->password_field()->text().isEmpty());
  EXPECT_TRUE(f.reset()->confirm_field()->text().isEmpty());

  // The recovery page keeps the address typed before.
  f.to_recovery();
  EXPECT_EQ(f.recovery()->email_field()->text(), "ada@example.org");
}

// Return presses the default button of the page on show, whichever page that is, also after
// the focus has passed over a page's button (which takes the default from an auto-default).
TEST(ui_login_dialog, return_presses_the_visible_pages_default_button) {
  // The log is compared as a whole at the end. A Return that pressed a button on a hidden page, or
  // a Google button, would add an entry or change the order.
  dialog_fixture f;
  ASSERT_TRUE(show_active(f.dialog.widget()));

  // Disabled: Return does nothing.
  f.sign_in()->email_field()->setFocus();
  press_key(f.sign_in()->email_field(), Qt::Key_Return);
  EXPECT_TRUE(f.requests.empty());

  type_into(f.sign_in()->email_field(), "ada@example.org");
  type_into(f.sign_in()->password_field(), "pw");
  f.sign_in()->ok_button()->setFocus(Qt::TabFocusReason);
  f.sign_in()->password_field()->setFocus(Qt::TabFocusReason);
  press_key(f.sign_in()->password_field(), Qt::Key_Return);
  // The request disabled the page. Without this call it would stay disabled for the steps that
  // follow.
  f.dialog.login_finished();

  f.to_sign_up();
  type_into(f.sign_up()->email_field(), "b@c");
  type_into(f.sign_up()->name_field(), "Bea");
  type_into(f.sign_up()->password_field(), "pw2");
  type_into(f.sign_up()->confirm_field(), "pw2");
  f.sign_up()->ok_button()->setFocus(Qt::TabFocusReason);
  f.sign_up()->confirm_field()->setFocus(Qt::TabFocusReason);
  press_key(f.sign_up()->confirm_field(), Qt::Key_Return);
  f.dialog.register_finished();
  f.back_from(f.sign_up());

  // The steps of recover() are written out here, because the request has to come from Return and
  // not from a click.
  f.to_recovery();
  type_into(f.recovery()->email_field(), "ada@example.org");
  f.recovery()->email_field()->setFocus();
  press_key(f.recovery()->email_field(), Qt::Key_Return);
  // Success brings up the reset page, so the last Return is pressed on the fourth page in turn.
  f.dialog.password_recovery_finished(true);

  type_into(f.reset()->code_field(), "123");
  type_into(f.reset()->password_field(), "new");
  type_into(f.reset()->confirm_field(), "new");
  // Return is pressed in the first field this time, after all three are filled, so it need not
  // come from the last one.
  f.reset()->code_field()->setFocus();
  press_key(f.reset()->code_field(), Qt::Key_Return);

  EXPECT_EQ(f.requests, (strings{"login ada@example.org pw", "register b@c Bea pw2 []",
                                 "recovery ada@example.org", "reset 123 new"}));
}

// The interface's receivers run while the page that sent the request is still enabled; the
// page is disabled once they have returned.
TEST(ui_login_dialog, requests_are_emitted_before_the_page_disables_itself) {
  dialog_fixture f;
  strings states;
  // Reads the page's state while the signal is still being delivered, which is the only moment
  // when the order of emitting and disabling can be observed.
  auto note = [&](const char* name, QWidget* page) {
    states.push_back(std::string(name) + (page->isEnabled() ? " enabled" : " disabled"));
  };
  // The receivers accept any arguments, since only the state of the page matters here. The
  // fixture's own receivers stay connected as well.
  f.dialog.login_requested.connect([&](auto&&...) { note("login", f.sign_in()); });
  f.dialog.register_requested.connect([&](auto&&...) { note("register", f.sign_up()); });
  f.dialog.password_recovery_requested.connect([&](auto&&...) { note("recovery", f.recovery()); });
  f.dialog.password_reset_requested.connect([&](auto&&...) { note("reset", f.reset()); });

  type_into(f.sign_in()->email_field(), "a");
  type_into(f.sign_in()->password_field(), "b");
  f.sign_in()->ok_button()->click();
  // The dialog is neither shown nor moved to another page: a button can be clicked in code while
  // hidden, but not while disabled, so the fields are filled first. The same text everywhere also
  // makes the password and its confirmation match.
  for (QLineEdit* field : {f.sign_up()->email_field(), f.sign_up()->name_field(),
                           f.sign_up()->password_field(), f.sign_up()->confirm_field()})
    type_into(field, "c");
  f.sign_up()->ok_button()->click();
  type_into(f.recovery()->email_field(), "d");
  f.recovery()->send_button()->click();
  for (QLineEdit* field :
       {f.reset()->code_field(), f.reset()->password_field(), f.reset()->confirm_field()})
    type_into(field, "e");
  f.reset()->reset_button()->click();

  EXPECT_EQ(states,
            (strings{"login enabled", "register enabled", "recovery enabled", "reset enabled"}));
  // No finished call was made, so all four pages must still be disabled. The casts give the list
  // one element type, as the pages are of different classes.
  for (QWidget* page : {static_cast<QWidget*>(f.sign_in()), static_cast<QWidget*>(f.sign_up()),
                        static_cast<QWidget*>(f.recovery()), static_cast<QWidget*>(f.reset())})
    EXPECT_FALSE(page->isEnabled());
}

// Exit on the sign-in page ends the event loop that runs the program, the dialog open.
TEST(ui_login_dialog, exit_link_ends_the_event_loop) {
  dialog_fixture f;
  f.dialog.show();
  QLabel* exit = label_with(*f.sign_in(), ">Exit<");
  ASSERT_NE(exit, nullptr);
  // The helper receives the link itself, so the loop has to end because of the link and not
  // because the dialog closed.
  EXPECT_TRUE(link_ends_the_event_loop(exit));
  EXPECT_TRUE(f.requests.empty());
}

// Tab runs through each page's controls in the page's own order.
TEST(ui_login_dialog, tab_order_of_each_page) {
  dialog_fixture f;
  ASSERT_TRUE(show_active(f.dialog.widget()));
  // Returns the widgets that take the focus, starting with the given one. The count includes that
  // first widget, so 4 means three presses of Tab. The window must be active, or there would be no
  // focus widget to send the key to.
  auto tab_from = [](QWidget* first, std::size_t count) {
    std::vector<QWidget*> order{first};
    first->setFocus(Qt::TabFocusReason);
    while (order.size() < count) {
      press_key(QApplication::focusWidget(), Qt::Key_Tab);
      order.push_back(QApplication::focusWidget());
    }
    return order;
  };

  // Tab skips disabled widgets, so the fields are filled first to enable the button that the order
  // should contain.
  type_into(f.sign_in()->email_field(), "a");
  type_into(f.sign_in()->password_field(), "b");
  EXPECT_EQ(tab_from(f.sign_in()->email_field(), 4),
            (std::vector<QWidget*>{f.sign_in()->email_field(), f.sign_in()->password_field(),
                                   f.sign_in()->ok_button(), f.sign_in()->google()}));

  f.to_sign_up();
  auto* up = f.sign_up();
  for (QLineEdit* field :
       {up->email_field(), up->name_field(), up->password_field(), up->confirm_field()})
    type_into(field, "c");
  // Five presses of Tab lead from the e-mail field to the Google button.
  EXPECT_EQ(tab_from(up->email_field(), 6),
            (std::vector<QWidget*>{up->email_field(), up->name_field(), up->password_field(),
                                   up->confirm_field(), up->ok_button(), up->google()}));

  f.back_from(up);
  f.to_recovery();
  type_into(f.recovery()->email_field(), "e");
  // One press is enough here. What follows the send button is not checked.
  EXPECT_EQ(tab_from(f.recovery()->email_field(), 2),
            (std::vector<QWidget*>{f.recovery()->email_field(), f.recovery()->send_button()}));
  f.back_from(f.recovery());

  // The reset page is reached only through a successful recovery, and recover() needs the sign-in
  // page, hence the Back link before it.
  f.recover(true);
  auto* reset = f.reset();
  for (QLineEdit* field : {reset->code_field(), reset->password_field(), reset->confirm_field()})
    type_into(field, "d");
  EXPECT_EQ(tab_from(reset->code_field(), 4),
            (std::vector<QWidget*>{reset->code_field(), reset->password_field(),
                                   reset->confirm_field(), reset->reset_button()}));
}

TEST(ui_login_dialog, delete_later_destroys_the_dialog_on_the_event_loop) {
  // Not owned by the test: the event loop deletes it, and the pointer must not be used after the
  // last line.
  auto* d = new ui_login_dialog;
  d->show();
  bool destroyed = false;
  QObject::connect(d->widget(), &QObject::destroyed, [&] { destroyed = true; });
  // Called through the interface, the way a caller that knows only acc::login_dialog would do it.
  static_cast<acc::login_dialog*>(d)->delete_later();
  EXPECT_FALSE(destroyed) << "never inside the call";
  // Asking the dialog is still valid here, because the deletion waits for the event loop to run.
  EXPECT_TRUE(d->is_visible());
  EXPECT_TRUE(process_events_until([&] { return destroyed; }));
}

// Closing the sign-in window (Escape) only hides it: the program's last window is gone.
TEST(ui_login_dialog, escape_rejects_the_dialog) {
  dialog_fixture f;
  // Starts at -1 so that the 0 expected below, the result of a rejected dialog, proves that the
  // signal was sent.
  int finished = -1;
  f.dialog.finished.connect([&](int result) { finished = result; });
  ASSERT_TRUE(show_active(f.dialog.widget()));
  press_key(f.sign_in()->email_field(), Qt::Key_Escape);
  EXPECT_FALSE(f.dialog.is_visible());
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(f.requests.empty());
}

}  // namespace
}  // namespace varnex::test
