#include "ui/acc/login_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/google_button.h"
#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"
#include "ui/icon_loader.h"

namespace varnex::ui::acc {

login_page::login_page(QWidget* parent) : form_widget(parent, false, -1) {
  add_header(tr("Sign in to your account"),
             make_link_label(tr("Don't have an account? <a href=\"#register\">Sign up</a>"),
                             [this] { on_register_clicked(); }));

  start_section(QString());
  google_ = new google_button(tr("Sign in with Google"));
  add_widget(google_);
  google_connection_ = google_->clicked.connect([this] { google_requested(); });
  end_section();

  start_section(tr("Sign in with Email"));
  email_edit_ = new QLineEdit;
  add_row(tr("Email:"), email_edit_);
  password_field_ = new password_edit;
  add_row(tr("Password:"), password_field_,
          make_link_label(tr("<a href=\"#recovery\">Forgot password?</a>"),
                          [this] { on_recovery_clicked(); }));
  end_section();

  add_stretch(1);

  ok_button_ = new QPushButton(load_icon("login-16"), tr("Sign In"));
  ok_button_->setEnabled(false);
  // Not an auto-default: a button that takes the default on focus hands it back to nobody
  // when the focus leaves, and Return would then press nothing on any page.
  ok_button_->setAutoDefault(false);
  ok_button_->setDefault(true);
  add_centered_widget(ok_button_);

  add_widget(make_terms_label(
      tr("By continuing you agree to the <a href=\"%1/legal/terms\">Terms of Service</a> and "
         "acknowledge the <a href=\"%1/legal/privacy\">Privacy Policy</a>.")));
  add_widget(make_link_label(tr("<a href=\"#\">Exit</a>"), [] { QCoreApplication::quit(); }));

  connect(email_edit_, &QLineEdit::textChanged, this, [this] { update_ok_button(); });
  connect(password_field_, &QLineEdit::textChanged, this, [this] { update_ok_button(); });
  connect(ok_button_, &QPushButton::clicked, this, [this] { on_ok_clicked(); });

  setTabOrder(email_edit_, password_field_);
  setTabOrder(password_field_, ok_button_);
  setTabOrder(ok_button_, google_);
}

login_page::~login_page() = default;

void login_page::update_ok_button() {
  ok_button_->setEnabled(!email_edit_->text().isEmpty() && !password_field_->text().isEmpty());
}

void login_page::on_ok_clicked() {
  const wstring email = field_text(*email_edit_);
  wstring password = field_text(*password_field_);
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
  static_cast<password_edit*>(password_field_)->forget();
}

}  // namespace varnex::ui::acc
