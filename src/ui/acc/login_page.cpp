/*
 * Describes the page as a page_frame, lets build create it and passes the user's actions on as
 * signals. The order in the constructor matters: build runs add_fields, which sets email_edit_ and
 * password_field_, and it makes both buttons, so the connection, the filled check and the tab
 * order come after it.
 */
#include "ui/acc/login_page.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/google_button.h"
#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"

namespace varnex::ui::acc {

login_page::login_page(QWidget* parent) : account_page(parent) {
  build({
      .title = tr("Sign in to your account"),
      .subtitle = tr("Don't have an account? <a href=\"#register\">Sign up</a>"),
      .on_subtitle = [this] { on_register_clicked(); },
      .google = tr("Sign in with Google"),
      .form_title = tr("Sign in with Email"),
      .add_fields =
          [this] {
            email_edit_ = new QLineEdit;
            add_row(tr("Email:"), email_edit_);
            password_field_ = new password_edit;
            add_row(tr("Password:"), password_field_,
                    make_link_label(tr("<a href=\"#recovery\">Forgot password?</a>"),
                                    [this] { on_recovery_clicked(); }));
          },
      .action_icon = "login-16",
      .action = tr("Sign In"),
      .on_action = [this] { on_ok_clicked(); },
      .terms = tr("By continuing you agree to the <a href=\"%1/legal/terms\">Terms of Service</a> "
                  "and acknowledge the <a href=\"%1/legal/privacy\">Privacy Policy</a>."),
      .back = tr("<a href=\"#\">Exit</a>"),
      .on_back = [] { QCoreApplication::quit(); },
  });
  // google() is not null here, because the frame gives that button a text.
  google_connection_ = google()->clicked.connect([this] { google_requested(); });
  enable_action_when_filled({email_edit_, password_field_});

  // The Google button sits above the form but comes last in the chain: e-mail, password, Sign In,
  // Google.
  setTabOrder(email_edit_, password_field_);
  setTabOrder(password_field_, ok_button());
  setTabOrder(ok_button(), google());
}

login_page::~login_page() = default;

void login_page::on_ok_clicked() {
  const wstring email = field_text(*email_edit_);
  wstring password = field_text(*password_field_);
  // Slots run inside this call and get a reference to a copy that is zeroed right after, so a slot
  // that needs the password later must copy it.
  login_requested(email, password);
  wipe(password);
  setEnabled(false);
}

void login_page::on_register_clicked() {
  register_clicked();
}

void login_page::on_recovery_clicked() {
  recovery_clicked();
}

void login_page::forget_passwords() {
  // The cast holds because add_fields stores a password_edit in this pointer.
  static_cast<password_edit*>(password_field_)->forget();
}

}  // namespace varnex::ui::acc
