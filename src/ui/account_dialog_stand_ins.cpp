/*
 * Builds small account dialogs whose buttons only emit request signals; the work belongs to
 * whoever is connected. The sign-in and verification dialogs disable themselves before they emit,
 * and stay so until a finishing call of their interface, such as login_finished(), enables them
 * again. The progress dialogs only set their texts and switch closing off.
 */
#include "ui/account_dialog_stand_ins.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnex::ui {
namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("QObject", text);
}

// Label and field start without a parent; the layout, already set on the body widget, makes them
// the body's children.
QLineEdit* add_field(QVBoxLayout* layout, const QString& caption, bool secret) {
  layout->addWidget(new QLabel(caption));
  auto* field = new QLineEdit;
  if (secret) field->setEchoMode(QLineEdit::Password);
  layout->addWidget(field);
  return field;
}

}  // namespace

loading_dialog_stand_in::loading_dialog_stand_in(QWidget* parent) : progress_dialog(parent) {
  set_title(tr("Penlark"));
  set_caption(tr("Loading..."));
  set_close_enabled(false);
}

logout_dialog_stand_in::logout_dialog_stand_in(QWidget* parent) : progress_dialog(parent) {
  set_title(tr("Penlark"));
  set_caption(tr("Signing out..."));
  set_close_enabled(false);
}

login_dialog_stand_in::login_dialog_stand_in(QWidget* parent)
    : dialog(buttons::ok_cancel, parent, true) {
  set_title(tr("Sign In"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  email_ = add_field(layout, tr("Email"), false);
  password_ = add_field(layout, tr("Password"), true);
  set_body_widget(body);
}

bool login_dialog_stand_in::on_accept_clicked() {
  // Disabled before the signal goes out: a slot that finishes at once calls login_finished(), and
  // disabling after that would leave the dialog locked.
  set_enabled(false);
  login_requested(email_->text().toStdU16String(), password_->text().toStdU16String());
  // Accepting is withheld because the outcome is not known yet; the dialog stays for another try.
  return false;
}

email_verification_dialog_stand_in::email_verification_dialog_stand_in(QWidget* parent)
    : dialog(buttons::ok, parent, true) {
  set_title(tr("Verify Email"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  code_ = add_field(layout, tr("Verification code"), false);
  auto* logout = new QPushButton(tr("Logout"));
  layout->addWidget(logout);
  // The button is also the context object, so the connection ends with it.
  QObject::connect(logout, &QPushButton::clicked, logout, [this] {
    set_enabled(false);
    logout_requested();
  });
  set_body_widget(body);
}

bool email_verification_dialog_stand_in::on_accept_clicked() {
  set_enabled(false);
  submit_requested(code_->text().toStdU16String());
  return false;
}

account_dialog_stand_in::account_dialog_stand_in(acc::account_manager& manager, QWidget* parent)
    : dialog(buttons::ok, parent, true) {
  set_title(tr("Account Settings"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* who = new QLabel(QString::fromStdU16String(manager.email()));
  // Without this the label would guess the format, and an address that looks like markup would be
  // rendered instead of shown as it is.
  who->setTextFormat(Qt::PlainText);
  layout->addWidget(who);
  auto* sign_out = new QPushButton(tr("Sign Out"));
  layout->addWidget(sign_out);
  QObject::connect(sign_out, &QPushButton::clicked, sign_out, [this] { logout_requested(); });
  set_body_widget(body);
}

}  // namespace varnex::ui
