/*
 * Collects a recovery code and a new password typed twice, and emits them as one reset_requested
 * when the two entries agree. A mismatch emits nothing and leaves the page enabled for another
 * try. After an emission the fields still hold their text, until forget_passwords empties the two
 * password entries.
 */
#include "ui/acc/password_reset_page.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"

namespace varnex::ui::acc {

password_reset_page::password_reset_page(QWidget* parent) : account_page(parent) {
  build({
      .title = tr("Reset your password"),
      .subtitle = tr("Remember your password? <a href=\"#login\">Sign in</a>"),
      .on_subtitle = [this] { back_requested(); },
      .form_title = tr("Enter Recovery Code"),
      .add_fields =
          [this] {
            code_edit_ = new QLineEdit(this);
            add_row(tr("Confirmation Code:"), code_edit_);
            password_field_ = new password_edit;
            add_row(tr("New Password:"), password_field_);
            confirm_field_ = new password_edit;
            add_row(tr("Confirm Password:"), confirm_field_);
          },
      .action_icon = "check",
      .action = tr("Reset Password"),
      .on_action = [this] { on_reset_clicked(); },
      .back = tr("<a href=\"#login\">Back</a>"),
      .on_back = [this] { back_requested(); },
  });
  // Has to follow build: the three pointers are null until add_fields has made the fields, and
  // this list copies them.
  enable_action_when_filled({code_edit_, password_field_, confirm_field_});

  setTabOrder(code_edit_, password_field_);
  setTabOrder(password_field_, confirm_field_);
  setTabOrder(confirm_field_, reset_button());
}

password_reset_page::~password_reset_page() = default;

void password_reset_page::on_reset_clicked() {
  if (!passwords_match(*password_field_, *confirm_field_, tr("Password Reset Failed"),
                       tr("Passwords do not match.")))
    return;
  wstring password = field_text(*password_field_);
  // Receivers get the password by reference and it is wiped right after, so one that needs it
  // later must copy it before returning.
  reset_requested(field_text(*code_edit_), password);
  wipe(password);
  setEnabled(false);
}

void password_reset_page::forget_passwords() {
  // The casts hold because the constructor makes both fields as password_edit; the header declares
  // them as plain QLineEdit.
  static_cast<password_edit*>(password_field_)->forget();
  static_cast<password_edit*>(confirm_field_)->forget();
}

}  // namespace varnex::ui::acc
