#include "ui/acc/register_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/google_button.h"
#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"
#include "ui/icon_loader.h"

namespace varnex::ui::acc {

register_page::register_page(QWidget* parent) : form_widget(parent, false, -1) {
  add_header(tr("Create your account"),
             make_link_label(tr("Already have an account? <a href=\"#login\">Sign in</a>"),
                             [this] { back_requested(); }));

  start_section(QString());
  google_ = new google_button(tr("Sign up with Google"));
  add_widget(google_);
  google_connection_ = google_->clicked.connect([this] { google_requested(); });
  end_section();

  start_section(tr("Sign up with Email"));
  email_edit_ = new QLineEdit(this);
  add_row(tr("Email:"), email_edit_);
  name_edit_ = new QLineEdit(this);
  add_row(tr("Name:"), name_edit_);
  password_field_ = new password_edit;
  add_row(tr("Password:"), password_field_);
  confirm_field_ = new password_edit;
  add_row(tr("Confirm Password:"), confirm_field_);
  end_section();

  add_stretch(1);

  ok_button_ = new QPushButton(load_icon("person-add-16"), tr("Create Account"));
  ok_button_->setEnabled(false);
  // Not an auto-default: see the sign-in page.
  ok_button_->setAutoDefault(false);
  ok_button_->setDefault(true);
  add_centered_widget(ok_button_);

  add_widget(make_terms_label(
      tr("By creating an account you agree to the <a href=\"%1/legal/terms\">Terms of "
         "Service</a> and acknowledge the <a href=\"%1/legal/privacy\">Privacy Policy</a>.")));
  auto* back = make_link_label(tr("<a href=\"#\">Back</a>"), [this] { back_requested(); });
  back->setWordWrap(false);
  add_widget(back);

  for (QLineEdit* field : {email_edit_, name_edit_, password_field_, confirm_field_})
    connect(field, &QLineEdit::textChanged, this, [this] { update_ok_button(); });
  connect(ok_button_, &QPushButton::clicked, this, [this] { on_ok_clicked(); });

  setTabOrder(email_edit_, google_);
  setTabOrder(email_edit_, name_edit_);
  setTabOrder(name_edit_, password_field_);
  setTabOrder(password_field_, confirm_field_);
  setTabOrder(confirm_field_, ok_button_);
  setTabOrder(ok_button_, google_);
}

register_page::~register_page() = default;

void register_page::update_ok_button() {
  ok_button_->setEnabled(!email_edit_->text().isEmpty() && !name_edit_->text().isEmpty() &&
                         !password_field_->text().isEmpty() && !confirm_field_->text().isEmpty());
}

void register_page::on_ok_clicked() {
  if (!passwords_match(*password_field_, *confirm_field_, tr("Registration Failed"),
                       tr("Passwords do not match.")))
    return;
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
