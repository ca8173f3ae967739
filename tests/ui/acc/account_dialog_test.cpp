/*
 * Runs the account dialog against a scripted cloud service and checks the requests it sends, the
 * messages it shows and the result it ends with. A test scripts the answers, fills in the fields
 * and clicks a button; the requests then stay pending until the fixture's loop runs, which lets a
 * test look at the dialog in between. Signing out goes through Qt's event queue instead, so those
 * tests process Qt events. The dialog refers to the fixture's account manager and so must be
 * destroyed before it.
 */
#include "ui/acc/account_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account_test_support.h"
#include "event_wait.h"
#include "ui/acc/account_header.h"

namespace {

using varnex::wstring;
using varnex::net::cloud_client;
using varnex::test::account_fixture;
using varnex::test::process_events_until;
using varnex::test::process_pending_events;
using varnex::test::scripted_cloud_client;
using varnex::test::verified_user;
using varnex::ui::account_dialog;
using strings = std::vector<std::string>;

// The messages on screen, as "title | text", closing them.
strings take_message_boxes() {
  // Collects and closes in one go, so each call returns only the boxes shown since the last one.
  strings shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || !box->isVisible()) continue;
    // The text can come from the service, so markup in it must not be interpreted.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    shown.push_back((box->windowTitle() + " | " + box->text()).toStdString());
    box->close();
    box->deleteLater();
  }
  // Lets the deferred deletions happen now, so that closed boxes do not pile up among the
  // top-level widgets.
  process_pending_events();
  return shown;
}

// The dialog over an account manager signed in as Ada, with the service scripted per test.
class account_dialog_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box left by an earlier test would be counted as this one's.
    ASSERT_TRUE(take_message_boxes().empty());
    reopen(varnex::test::signed_in());
  }
  void TearDown() override {
    take_message_boxes();
    dialog.reset();
  }

  // A new account side signed in with the answer, and a new dialog over it.
  void reopen(scripted_cloud_client::answer me) {
    // The old dialog refers to the manager in the old fixture, so it has to go first.
    dialog.reset();
    fx_ = std::make_unique<account_fixture>();
    fx_->start_with(std::move(me));
    open_dialog();
  }

  void open_dialog() {
    dialog = std::make_unique<account_dialog>(*fx_->manager, nullptr);
    dialog->finished.connect([this](int result) { this->result = result; });
    // Forgets the result of an earlier dialog, so that a value seen later comes from this one.
    result.reset();
    dialog->show();
    const auto edits = dialog->widget()->findChildren<QLineEdit*>();
    // The fields are told apart by their order alone. The exact count makes an added field fail
    // here and not shift the roles silently.
    ASSERT_EQ(edits.size(), 3);
    name = edits[0];
    password = edits[1];
    confirm = edits[2];
  }

  QPushButton* ok() {
    return dialog->widget()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  }
  QPushButton* sign_out() { return sign_out_of(*dialog); }
  static QPushButton* sign_out_of(account_dialog& d) {
    // Found by its label; null when no button has that text.
    for (auto* b : d.widget()->findChildren<QPushButton*>())
      if (b->text() == "Sign Out") return b;
    return nullptr;
  }

  // The profile and password requests since the dialog opened, as "operation arg".
  strings account_calls() const {
    strings calls;
    // Other operations, such as those of signing in, are passed over; the order of the calls is
    // kept.
    for (const auto& c : fx_->client.calls()) {
      if (c.operation == "update_user_info")
        calls.push_back("update_user_info " + c.args["name"].get<std::string>());
      if (c.operation == "change_password")
        calls.push_back("change_password " + c.args["password"].get<std::string>());
    }
    return calls;
  }

  // Declared before dialog and therefore destroyed after it, which the dialog's reference to the
  // manager requires.
  std::unique_ptr<account_fixture> fx_;
  std::unique_ptr<account_dialog> dialog;
  // Empty until the dialog ends, then 1 for accepted or 0 for signing out.
  std::optional<int> result;
  // These three point into the current dialog, which owns the fields; open_dialog sets them anew
  // each time.
  QLineEdit* name = nullptr;
  QLineEdit* password = nullptr;
  QLineEdit* confirm = nullptr;
};

// The header has no meta-object of its own, so Qt's lookup by type cannot tell it apart.
varnex::ui::account_header* find_header(account_dialog& d) {
  for (QWidget* w : d.widget()->findChildren<QWidget*>())
    if (auto* header = dynamic_cast<varnex::ui::account_header*>(w)) return header;
  return nullptr;
}

// The answer to a name change is the whole user, with the same address and the new name.
scripted_cloud_client::answer profile_named(const char* name) {
  return scripted_cloud_client::ok(verified_user("ada@example.org", name));
}

TEST_F(account_dialog_test, ok_sends_what_changed_name_first_and_shows_each_failure) {
  using answer = std::optional<scripted_cloud_client::answer>;
  const auto fail = [](const char16_t* text) {
    return answer(scripted_cloud_client::failure(text));
  };
  struct row {
    const char* what;
    QString name, password, confirm;
    // Left empty when the row expects no such request, so nothing is scripted for it.
    answer profile, change;
    strings calls;
    strings messages;  // none: the dialog closed as accepted
  };
  const QString ada = "Ada";
  // The rows pin down an order: the two passwords are compared before anything is sent, then the
  // name goes out, and the password follows only if the name was accepted. An empty new password
  // means no change, whatever Confirm holds. Names are not trimmed: " Ada " differs from "Ada" and
  // is sent with its spaces, which is why that call shows two spaces before the name.
  const row rows[] = {
      {"nothing changed", ada, "", "", {}, {}, {}, {}},
      {"only Confirm typed", ada, "", "typed", {}, {}, {}, {}},
      {"passwords differ", ada, "pw1", "pw2", {}, {}, {}, {"Error | New passwords do not match."}},
      {"a new password",
       ada,
       "pw1",
       "pw1",
       {},
       scripted_cloud_client::ok(true),
       {"change_password pw1"},
       {}},
      {"a refused password",
       ada,
       "pw1",
       "pw1",
       {},
       fail(u"Password too short"),
       {"change_password pw1"},
       {"Error | Password too short"}},
      {"a new name", "Bea", "", "", profile_named("Bea"), {}, {"update_user_info Bea"}, {}},
      {"a refused name",
       "Bea",
       "",
       "",
       fail(u"Name not allowed"),
       {},
       {"update_user_info Bea"},
       {"Error | Name not allowed"}},
      {"a new name and passwords that differ",
       "Bea",
       "pw1",
       "pw2",
       {},
       {},
       {},
       {"Error | New passwords do not match."}},
      {"a new name and password",
       "Bea",
       "pw1",
       "pw1",
       profile_named("Bea"),
       scripted_cloud_client::ok(true),
       {"update_user_info Bea", "change_password pw1"},
       {}},
      {"a refused name with a password",
       "Bea",
       "pw1",
       "pw1",
       fail(u"Name not allowed"),
       {},
       {"update_user_info Bea"},
       {"Error | Name not allowed"}},
      {"a new name and a refused password",
       "Bea",
       "pw1",
       "pw1",
       profile_named("Bea"),
       fail(u"Password too short"),
       {"update_user_info Bea", "change_password pw1"},
       {"Error | Password too short"}},
      {"an emptied name", "", "", "", profile_named(""), {}, {"update_user_info "}, {}},
      {"spaces kept as typed",
       " Ada ",
       "",
       "",
       profile_named(" Ada "),
       {},
       {"update_user_info  Ada "},
       {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh account for each row, since a row that changes the name would alter what counts as
    // changed in the next.
    reopen(varnex::test::signed_in());
    if (r.profile) fx_->client.script("update_user_info", *r.profile);
    if (r.change) fx_->client.script("change_password", *r.change);
    name->setText(r.name);
    password->setText(r.password);
    confirm->setText(r.confirm);

    ok()->click();
    if (!r.calls.empty()) {
      // The answer is still pending, and a disabled dialog cannot be edited or confirmed a second
      // time meanwhile.
      EXPECT_FALSE(dialog->widget()->isEnabled());
    }
    // Delivers the scripted answers, including the password request that starts only after the
    // name's answer.
    fx_->loop.run_pending();

    EXPECT_EQ(account_calls(), r.calls);
    EXPECT_TRUE(dialog->widget()->isEnabled());
    EXPECT_EQ(take_message_boxes(), r.messages);
    if (r.messages.empty()) {
      EXPECT_EQ(result, 1);
    } else {
      // After a failure the dialog stays open with the fields as typed, so that the user can
      // correct them and try again.
      EXPECT_FALSE(result);
      EXPECT_TRUE(dialog->is_visible());
      EXPECT_EQ(name->text(), r.name);
      EXPECT_EQ(password->text(), r.password);
      EXPECT_EQ(confirm->text(), r.confirm);
    }
  }
}

TEST_F(account_dialog_test,
       after_the_name_is_taken_and_the_password_refused_ok_sends_only_the_password) {
  fx_->client.script("update_user_info", profile_named("Bea"));
  fx_->client.script("change_password", scripted_cloud_client::failure(u"Password too short"));
  name->setText("Bea");
  password->setText("pw1");
  confirm->setText("pw1");
  ok()->click();
  fx_->loop.run_pending();
  EXPECT_EQ(take_message_boxes(), strings{"Error | Password too short"});
  // The manager took the new name although the password failed, so the two halves are not undone
  // together.
  EXPECT_EQ(fx_->manager->name(), u"Bea");
  // The header was built once and still shows the old name.
  auto* header = find_header(*dialog);
  ASSERT_NE(header, nullptr);
  // The label still says Ada; the next OK must therefore compare the field with the manager's name
  // and not with what the header shows.
  EXPECT_EQ(header->findChildren<QLabel*>().front()->text(), "Ada");

  fx_->client.script("change_password", scripted_cloud_client::ok(true));
  password->setText("longer-pw");
  confirm->setText("longer-pw");
  ok()->click();
  fx_->loop.run_pending();
  // The name was sent once. On the second OK "Bea" equals the manager's name and only the password
  // goes out.
  EXPECT_EQ(account_calls(),
            (strings{"update_user_info Bea", "change_password pw1", "change_password longer-pw"}));
  EXPECT_EQ(result, 1);
}

TEST_F(account_dialog_test, closing_the_dialog_while_a_request_runs_drops_its_answer) {
  // A held answer waits for release(), which keeps the request running while the dialog is
  // destroyed.
  fx_->client.script("update_user_info", scripted_cloud_client::held(profile_named("Bea")));
  name->setText("Bea");
  password->setText("pw1");
  confirm->setText("pw1");
  ok()->click();
  dialog.reset();
  fx_->client.release("update_user_info");
  // Would run the dialog's continuation if it were still attached, and that would send the
  // password.
  fx_->loop.run_pending();
  // The name change reached the service, the password was never sent.
  EXPECT_EQ(account_calls(), strings{"update_user_info Bea"});
  EXPECT_TRUE(fx_->client.calls_of("update_user_info").back().cancelled);
}

TEST_F(account_dialog_test, sign_out_ends_the_dialog_first_and_asks_on_a_later_turn) {
  // The owner deletes the dialog when it ends, as the main window does.
  auto* owned = dialog.release();
  // The dialog now deletes itself later, so the fixture had to give up its ownership to avoid a
  // second delete.
  owned->finished.connect([owned](int) { owned->delete_later(); });
  int requested = 0;
  owned->logout_requested.connect([&] { ++requested; });
  // Becomes null when the widget is destroyed, which shows below that the deferred deletion has
  // happened.
  const QPointer<QWidget> window = owned->widget();
  QPushButton* button = sign_out_of(*owned);
  ASSERT_NE(button, nullptr);
  // As an auto-default button it could be triggered by Enter in a field.
  EXPECT_FALSE(button->autoDefault());
  EXPECT_FALSE(button->icon().isNull());

  button->click();
  EXPECT_EQ(result, 0);
  // The click has already ended the dialog with 0, but the request to sign out waits for a later
  // turn of the event loop.
  EXPECT_EQ(requested, 0);
  ASSERT_TRUE(process_events_until([&] { return window.isNull(); }));
  // The request still went out, exactly once, although the dialog was being deleted.
  EXPECT_EQ(requested, 1);
  EXPECT_TRUE(account_calls().empty());
}

TEST_F(account_dialog_test, a_dialog_deleted_before_its_sign_out_turn_asks_for_nothing) {
  int requested = 0;
  dialog->logout_requested.connect([&] { ++requested; });
  sign_out()->click();
  // Destroyed between the click and the turn that would emit the signal, so the queued step must
  // die with the dialog.
  dialog.reset();
  process_pending_events();
  EXPECT_EQ(requested, 0);
}

TEST_F(account_dialog_test, the_header_shows_the_service_texts_as_plain_text) {
  struct row {
    const char* name;
    strings lines;
  };
  const row rows[] = {
      {"<b>Ada</b> &amp; co", {"<b>Ada</b> &amp; co", "<i>ada</i>@example.org"}},
      {"", {"<i>ada</i>@example.org"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reopen(scripted_cloud_client::ok(
        cloud_client::try_get_me_result{cloud_client::try_get_me_result::status_code::ok,
                                        verified_user("<i>ada</i>@example.org", r.name)}));
    auto* header = find_header(*dialog);
    ASSERT_NE(header, nullptr);
    strings lines;
    for (auto* label : header->findChildren<QLabel*>()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      lines.push_back(label->text().toStdString());
    }
    EXPECT_EQ(lines, r.lines);
    // The field holds the raw name too, with its tags and entity unchanged.
    EXPECT_EQ(name->text().toStdString(), r.name);
  }
}

TEST_F(account_dialog_test, renders_with_its_title_sections_and_fields) {
  EXPECT_EQ(dialog->widget()->windowTitle(), "Account Settings");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
  EXPECT_EQ(name->echoMode(), QLineEdit::Normal);
  const QImage image = dialog->widget()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  // A narrower picture would mean that the layout was squeezed below what its contents need.
  EXPECT_GE(image.width(), dialog->widget()->minimumSizeHint().width());
  // Set PENLARK_SCREENSHOT_DIR to look at it.
  const QString dir = qEnvironmentVariable("PENLARK_SCREENSHOT_DIR");
  // An unset variable reads as an empty string, so an ordinary run writes no file.
  if (!dir.isEmpty()) {
    EXPECT_TRUE(image.save(QDir(dir).filePath("account_dialog.png")));
  }
}

}  // namespace
