/*
 * Builds the sign-up form and offers two ways out of it: the e-mail route, which emits
 * register_requested once both password entries agree, and the Google route, which just emits
 * google_requested. The e-mail route disables the page after its emission; the Google route leaves
 * it as it is. Both links emit back_requested.
 */
#include "ui/acc/register_page.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/google_button.h"
#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"

namespace varnex::ui::acc {

register_page::register_page(QWidget* parent) : account_page(parent) {
  build({
      .title = tr("Create your account"),
      .subtitle = tr("Already have an account? <a href=\"#login\">Sign in</a>"),
      .on_subtitle = [this] { back_requested(); },
      .google = tr("Sign up with Google"),
      .form_title = tr("Sign up with Email"),
      .add_fields =
          [this] {
            email_edit_ = new QLineEdit(this);
            add_row(tr("Email:"), email_edit_);
            name_edit_ = new QLineEdit(this);
            add_row(tr("Name:"), name_edit_);
            password_field_ = new password_edit;
            add_row(tr("Password:"), password_field_);
            confirm_field_ = new password_edit;
            add_row(tr("Confirm Password:"), confirm_field_);
          },
      .action_icon = "person-add-16",
      .action = tr("Create Account"),
      .on_action = [this] { on_ok_clicked(); },
      .terms = tr("By creating an account you agree to the <a href=\"%1/legal/terms\">Terms of "
                  "Service</a> and acknowledge the <a href=\"%1/legal/privacy\">Privacy "
                  "Policy</a>."),
      .back = tr("<a href=\"#\">Back</a>"),
      .on_back = [this] { back_requested(); },
  });
  google_connection_ = google()->clicked.connect([this] { google_requested(); });
  enable_action_when_filled({email_edit_, name_edit_, password_field_, confirm_field_});

  // The first call puts the Google button right behind the e-mail field, and each later one slips
  // the next widget in before it: e-mail, Google; then e-mail, name, Google; and so on until it
  // stands behind the Create Account button. The last call states that final place.
  setTabOrder(email_edit_, google());
  setTabOrder(email_edit_, name_edit_);
  setTabOrder(name_edit_, password_field_);
  setTabOrder(password_field_, confirm_field_);
  setTabOrder(confirm_field_, ok_button());
  setTabOrder(ok_button(), google());
}

register_page::~register_page() = default;

void register_page::on_ok_clicked() {
  if (!passwords_match(*password_field_, *confirm_field_, tr("Registration Failed"),
                       tr("Passwords do not match.")))
    return;
  // A copy of our own, since wipe overwrites its argument; the field keeps its text until
  // forget_passwords.
  wstring password = field_text(*password_field_);
  register_requested(field_text(*email_edit_), field_text(*name_edit_), password, wstring());
  wipe(password);
  setEnabled(false);
}

void register_page::forget_passwords() {
  static_cast<password_edit*>(password_field_)->forget();
  static_cast<password_edit*>(confirm_field_)->forget();
}

}  // namespace varnex::ui::acc
