/*
 * Drives the sign-in, sign-up, recovery and reset pages on their own, with no account manager
 * behind them. Each test builds a page, types into its fields, works its buttons or links, and
 * checks the signals that come out along with the state left behind. The page_kinds table lets one
 * test run over the four pages, and the mismatch test borrows its factories by index. Signal
 * handlers append to a list of strings or raise a counter, so order, content and stray emissions
 * show up in a single comparison.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account_screen_support.h"
#include "url_open_recorder.h"
#include "core/product.h"
#include "event_wait.h"
#include "ui/acc/google_button.h"
#include "ui/acc/login_page.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/register_page.h"
#include "ui/icon_loader.h"

namespace varnex::test {
namespace {

using namespace varnex::ui::acc;
using strings = std::vector<std::string>;

// The signals carry UTF-16 text; as UTF-8 std::string it can be joined, compared with plain
// literals and printed readably when a check fails.
std::string utf8(const wstring& text) {
  return QString::fromStdU16String(text).toStdString();
}

// One page, its fields in the order of its form, and its request button.
struct page_under_test {
  // Owns the page. The field and button pointers below are only borrowed from it, so they must not
  // be used once it is gone.
  std::unique_ptr<QWidget> page;
  // The mismatch test relies on this order: where a page has a password and a confirmation, they
  // are the last two entries.
  std::vector<QLineEdit*> fields;
  QPushButton* button;
};

// Calling make builds a fresh page each time, so no typed text or disabled state passes from one
// use to the next.
struct page_kind {
  const char* name;
  std::function<page_under_test()> make;
};

// Rows are also picked by position: the mismatch test takes 1 for sign-up and 3 for reset, then
// casts the widget to that page type. A row inserted before them, or a new order, would make those
// casts invalid, so change the indexes along with the table.
const page_kind page_kinds[] = {
    {"sign-in",
     [] {
       // The pointer keeps its concrete type because the accessors below are not part of QWidget.
       // The unique_ptr takes over ownership, and p stays usable for reading the fields.
       auto* p = new login_page;
       return page_under_test{
           std::unique_ptr<QWidget>(p), {p->email_field(), p->password_field()}, p->ok_button()};
     }},
    {"sign-up",
     [] {
       auto* p = new register_page;
       return page_under_test{
           std::unique_ptr<QWidget>(p),
           {p->email_field(), p->name_field(), p->password_field(), p->confirm_field()},
           p->ok_button()};
     }},
    {"recovery",
     [] {
       auto* p = new password_recovery_page;
       return page_under_test{std::unique_ptr<QWidget>(p), {p->email_field()}, p->send_button()};
     }},
    {"reset",
     [] {
       auto* p = new password_reset_page;
       return page_under_test{std::unique_ptr<QWidget>(p),
                              {p->code_field(), p->password_field(), p->confirm_field()},
                              p->reset_button()};
     }},
};

TEST(account_pages, request_button_needs_every_field_filled_and_spaces_count) {
  for (const auto& kind : page_kinds) {
    SCOPED_TRACE(kind.name);
    page_under_test t = kind.make();
    EXPECT_FALSE(t.button->isEnabled()) << "a new page starts with its button disabled";
    EXPECT_TRUE(t.button->isDefault());

    // Every field filled but one: disabled, whichever one is missing.
    for (std::size_t missing = 0; missing < t.fields.size(); ++missing) {
      // Rewrites every field in each round, since the round before left its own field empty. With
      // four fields and missing = 1 the texts are x, empty, x, x: the button is disabled, a space
      // in field 1 enables it, and clearing that field disables it again.
      for (std::size_t i = 0; i < t.fields.size(); ++i)
        type_into(t.fields[i], i == missing ? QString() : QStringLiteral("x"));
      EXPECT_FALSE(t.button->isEnabled()) << "field " << missing << " empty";
      type_into(t.fields[missing], QStringLiteral(" "));
      EXPECT_TRUE(t.button->isEnabled()) << "a single space fills field " << missing;
      t.fields[missing]->clear();
      EXPECT_FALSE(t.button->isEnabled()) << "clearing field " << missing << " again";
    }
    // The last round left its field empty, so all are filled anew. Spaces alone must be enough,
    // which shows that the text is not trimmed before the check.
    for (QLineEdit* field : t.fields)
      type_into(field, QStringLiteral("   "));
    EXPECT_TRUE(t.button->isEnabled()) << "fields of spaces only";
  }
}

// Each request is emitted while the page is still enabled, with the texts as typed, and the
// page is disabled once the signal has returned; nothing else is emitted.
TEST(account_pages, requests_carry_the_texts_as_typed_then_disable_the_page) {
  {
    login_page page;
    strings seen;
    // Reads isEnabled() while the signal is being emitted. The suffix " enabled" therefore proves
    // that the page is disabled after the handlers have run, not before.
    page.login_requested.connect([&](const wstring& email, const wstring& password) {
      seen.push_back(utf8(email) + "|" + utf8(password) + (page.isEnabled() ? " enabled" : ""));
    });
    // These handlers should stay silent. A stray emission would add an entry and break the
    // comparison with a one-element list.
    page.register_clicked.connect([&] { seen.push_back("register"); });
    page.recovery_clicked.connect([&] { seen.push_back("recovery"); });
    page.google_requested.connect([&] { seen.push_back("google"); });
    type_into(page.email_field(), " Ada@Example.org ");
    type_into(page.password_field(), " pw ");
    page.ok_button()->click();
    // The two spaces before "enabled" are intended: one ends the password " pw ", the other begins
    // the suffix.
    EXPECT_EQ(seen, strings{" Ada@Example.org | pw  enabled"});
    EXPECT_FALSE(page.isEnabled());
    EXPECT_FALSE(page.google()->isEnabled()) << "the Google button waits with the page";
    EXPECT_EQ(page.email_field()->text(), " Ada@Example.org ") << "fields stay as typed";
    EXPECT_EQ(page.password_field()->text(), " pw ");
  }
  {
    register_page page;
    strings seen;
    page.register_requested.connect([&](const wstring& email, const wstring& name,
                                        const wstring& password, const wstring& invite) {
      // The invite comes last and is expected to be empty, so the text ends in "|" followed
      // directly by the suffix: " a@b ", " ", "Pw 1" and "" give " a@b | |Pw 1| enabled".
      seen.push_back(utf8(email) + "|" + utf8(name) + "|" + utf8(password) + "|" + utf8(invite) +
                     (page.isEnabled() ? " enabled" : ""));
    });
    page.back_requested.connect([&] { seen.push_back("back"); });
    page.google_requested.connect([&] { seen.push_back("google"); });
    type_into(page.email_field(), " a@b ");
    type_into(page.name_field(), " ");
    type_into(page.password_field(), "Pw 1");
    // Must equal the password, or the page would show its own message instead of emitting the
    // request.
    type_into(page.confirm_field(), "Pw 1");
    page.ok_button()->click();
    EXPECT_EQ(seen, strings{" a@b | |Pw 1| enabled"});
    EXPECT_FALSE(page.isEnabled());
  }
  {
    password_recovery_page page;
    strings seen;
    page.recovery_requested.connect([&](const wstring& email) {
      seen.push_back(utf8(email) + (page.isEnabled() ? " enabled" : ""));
    });
    page.back_requested.connect([&] { seen.push_back("back"); });
    type_into(page.email_field(), "  ada@example.org");
    page.send_button()->click();
    EXPECT_EQ(seen, strings{"  ada@example.org enabled"});
    EXPECT_FALSE(page.isEnabled());
  }
  {
    password_reset_page page;
    strings seen;
    // Only the code and one password are handed on; the confirmation is compared on the page and
    // goes no further.
    page.reset_requested.connect([&](const wstring& code, const wstring& password) {
      seen.push_back(utf8(code) + "|" + utf8(password) + (page.isEnabled() ? " enabled" : ""));
    });
    page.back_requested.connect([&] { seen.push_back("back"); });
    type_into(page.code_field(), " 123 ");
    type_into(page.password_field(), "new");
    type_into(page.confirm_field(), "new");
    page.reset_button()->click();
    EXPECT_EQ(seen, strings{" 123 |new enabled"});
    EXPECT_FALSE(page.isEnabled());
  }
}

// Passwords that differ, if only in the case of one letter: the page's own message, the focus
// on the confirmation, nothing emitted, the page still enabled and the fields as they were.
TEST(account_pages, mismatched_passwords_are_refused_on_the_page) {
  struct row {
    const char* title;
    std::function<page_under_test()> make;
    // Takes a plain QWidget because page_under_test keeps no concrete type. The cast inside is
    // valid only if make in the same row builds that very page.
    std::function<void(QWidget*, int&)> count_requests;
  } rows[] = {
      {"Registration Failed", page_kinds[1].make,
       [](QWidget* p, int& n) {
         // The generic parameter pack accepts whatever the signal passes, four texts here and two
         // for the reset page, as only the number of emissions matters.
         static_cast<register_page*>(p)->register_requested.connect([&n](auto&&...) { ++n; });
       }},
      {"Password Reset Failed", page_kinds[3].make,
       [](QWidget* p, int& n) {
         static_cast<password_reset_page*>(p)->reset_requested.connect([&n](auto&&...) { ++n; });
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.title);
    page_under_test t = r.make();
    int requests = 0;
    r.count_requests(t.page.get(), requests);
    ASSERT_TRUE(show_active(t.page.get()));
    // A disabled button ignores click(), so every field needs some text before the passwords are
    // set.
    for (QLineEdit* field : t.fields)
      type_into(field, "x");
    // Second from the end: index 2 of the four sign-up fields, index 1 of the three reset fields.
    QLineEdit* password = t.fields[t.fields.size() - 2];
    QLineEdit* confirmation = t.fields.back();
    type_into(password, "secret");
    type_into(confirmation, "Secret");
    // Moves the focus away first, so that finding it on the confirmation later proves that the
    // page put it there.
    t.fields.front()->setFocus();
    t.button->click();

    // The click has already returned while the box is still open, so the page must show it without
    // waiting for an answer.
    const auto boxes = open_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->windowTitle(), r.title);
    EXPECT_EQ(boxes[0]->text(), "Passwords do not match.");
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
    EXPECT_EQ(boxes[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(t.page->focusWidget(), confirmation);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(t.page->isEnabled());
    EXPECT_EQ(password->text(), "secret");
    EXPECT_EQ(confirmation->text(), "Secret");
    // The next row expects exactly one open box, so this one has to go first.
    close_message_boxes();
  }
}

// Unlike a request, following a link or pressing the Google button leaves the page enabled; what
// happens next is up to whoever listens to the signal.
TEST(account_pages, links_and_google_buttons_only_emit) {
  {
    login_page page;
    strings seen;
    page.register_clicked.connect([&] { seen.push_back("register"); });
    page.recovery_clicked.connect([&] { seen.push_back("recovery"); });
    page.google_requested.connect([&] { seen.push_back("google"); });
    follow_link(label_with(page, "Sign up"), "#register");
    follow_link(label_with(page, "Forgot password?"), "#recovery");
    press_key(page.google(), Qt::Key_Space);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(seen, (strings{"register", "recovery", "google"}));
    EXPECT_TRUE(page.isEnabled());
  }
  {
    register_page page;
    strings seen;
    page.back_requested.connect([&] { seen.push_back("back"); });
    page.google_requested.connect([&] { seen.push_back("google"); });
    page.register_requested.connect([&](auto&&...) { seen.push_back("register"); });
    follow_link(label_with(page, "Already have an account?"), "#login");
    follow_link(label_with(page, ">Back<"));
    // Return here and Space on the sign-in page, so that both keys are tried on the Google button.
    press_key(page.google(), Qt::Key_Return);
    EXPECT_EQ(seen, (strings{"back", "back", "google"}));
    EXPECT_TRUE(page.isEnabled());
  }
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "recovery");
    std::unique_ptr<QWidget> page;
    int backs = 0;
    if (reset) {
      auto* p = new password_reset_page;
      p->back_requested.connect([&] { ++backs; });
      page.reset(p);
    } else {
      auto* p = new password_recovery_page;
      p->back_requested.connect([&] { ++backs; });
      page.reset(p);
    }
    follow_link(label_with(*page, "Remember your password?"), "#login");
    follow_link(label_with(*page, ">Back<"), "#login");
    EXPECT_EQ(backs, 2);
    EXPECT_TRUE(page->isEnabled());
  }
}

TEST(account_pages, terms_links_open_the_web_site_in_the_browser) {
  const QString site = QString::fromStdU16String(website_url());
  // file: too, so that a link of another scheme would show up here.
  url_open_recorder browser({"http", "https", "file"});
  login_page sign_in;
  register_page sign_up;
  for (QWidget* page : {static_cast<QWidget*>(&sign_in), static_cast<QWidget*>(&sign_up)}) {
    QLabel* terms = label_with(*page, "Terms of Service");
    ASSERT_NE(terms, nullptr);
    EXPECT_TRUE(terms->text().contains("href=\"" + site + "/legal/terms\""));
    EXPECT_TRUE(terms->text().contains("href=\"" + site + "/legal/privacy\""));
    EXPECT_TRUE(terms->wordWrap());
    follow_link(terms, site + "/legal/terms");
    follow_link(terms, site + "/legal/privacy");
    // Whatever a link might say, nothing but a web address leaves the program.
    follow_link(terms, "file:///etc/passwd");
  }
  // Two pages with two web links each give 4. The recorder also takes file links, so letting those
  // through would raise the count to 6. The assertion also guards the indexing below.
  ASSERT_EQ(browser.opened.size(), 4);
  EXPECT_EQ(browser.opened[0], QUrl(site + "/legal/terms"));
  EXPECT_EQ(browser.opened[1], QUrl(site + "/legal/privacy"));
  EXPECT_EQ(browser.opened[2], QUrl(site + "/legal/terms"));
}

// QIcon has no comparison of its own, so both icons are drawn at the same size and their pixels
// compared.
QImage icon_image(const QIcon& icon) {
  return icon.pixmap(24, 24).toImage();
}

TEST(account_pages, password_fields_hide_and_show_their_text) {
  register_page page;
  for (QLineEdit* field : {page.password_field(), page.confirm_field()}) {
    ASSERT_EQ(field->actions().size(), 1);
    // The size check above makes this the field's only action, the switch between hidden and shown
    // text.
    QAction* eye = field->actions().front();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(eye->isCheckable());
    EXPECT_FALSE(eye->isChecked());
    EXPECT_TRUE(eye->text().isEmpty());
    EXPECT_EQ(icon_image(eye->icon()), icon_image(ui::load_icon("visibility")));

    eye->trigger();  // an empty field still switches
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(icon_image(eye->icon()), icon_image(ui::load_icon("visibility-off")));
    type_into(field, "typed");
    eye->trigger();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(icon_image(eye->icon()), icon_image(ui::load_icon("visibility")));
    EXPECT_EQ(field->text(), "typed") << "toggling never changes the text";
  }
  // Without this the icon checks above would prove nothing, as two identical images would match in
  // either state.
  EXPECT_NE(icon_image(ui::load_icon("visibility")), icon_image(ui::load_icon("visibility-off")));
}

// A page left keeps no password: not in the field, not in its undo history, not shown.
TEST(account_pages, forgetting_passwords_empties_them_for_good) {
  register_page page;
  type_into(page.email_field(), "ada@example.org");
  QLineEdit* password = page.password_field();
  // insert() leaves a step in the undo history, whereas setText() would clear it and leave the
  // undo below nothing to bring back.
  password->insert("secret");
  type_into(page.confirm_field(), "secret");
  password->actions().front()->trigger();  // shown

  page.forget_passwords();
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_TRUE(page.confirm_field()->text().isEmpty());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(password->actions().front()->isChecked());
  // Shows the text again before the undo: a QLineEdit that hides its text does not restore earlier
  // text on undo, so the check would pass without testing anything.
  password->actions().front()->trigger();
  password->undo();
  EXPECT_TRUE(password->text().isEmpty()) << "undo must not bring the password back";
  EXPECT_EQ(page.email_field()->text(), "ada@example.org");
  EXPECT_FALSE(page.ok_button()->isEnabled());
}

}  // namespace
}  // namespace varnex::test
