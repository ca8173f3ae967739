#include "ui/acc/ui_login_dialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/acc/google_button.h"
#include "ui/acc/login_page.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/register_page.h"

namespace varnex::ui::acc {

ui_login_dialog::ui_login_dialog(QWidget* parent) : dialog(buttons::none, parent, true) {
  set_title(QObject::tr("Login"));

  auto* body = new QWidget;
  body->setMinimumWidth(
      static_cast<int>(35.0 * QFontMetricsF(QApplication::font()).averageCharWidth()));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);

  // Made without a parent: a page's default button must not take the default away from the
  // other pages' buttons, which it would do inside a dialog.
  login_page_ = new login_page;
  register_page_ = new register_page;
  recovery_page_ = new password_recovery_page;
  reset_page_ = new password_reset_page;
  stack_->addWidget(login_page_);
  stack_->addWidget(register_page_);
  stack_->addWidget(recovery_page_);
  stack_->addWidget(reset_page_);
  stack_->setCurrentWidget(login_page_);
  // Alone, the sign-in page's focus chain is a ring in which Tab already runs from Sign In to
  // the Google button, so Qt left the button where it was made: first, above the e-mail
  // field. Among the other pages the order takes, and the dialog opens with the keys in the
  // e-mail field, the first field of its body.
  QWidget::setTabOrder(login_page_->ok_button(), login_page_->google());
  set_body_widget(body);

  // Only page switches and re-emissions: nothing here destroys a page inside its signal.
  register_clicked_connection_ =
      login_page_->register_clicked.connect([this] { show_page(register_page_); });
  login_page_->recovery_clicked.connect([this] { show_page(recovery_page_); });
  login_connection_ = login_page_->login_requested.connect(
      [this](const wstring& email, const wstring& password) { login_requested(email, password); });
  login_google_connection_ =
      login_page_->google_requested.connect([this] { google_login_requested(); });
  register_google_connection_ =
      register_page_->google_requested.connect([this] { google_login_requested(); });
  register_page_->back_requested.connect([this] { show_page(login_page_); });
  register_connection_ = register_page_->register_requested.connect(
      [this](const wstring& email, const wstring& name, const wstring& password,
             const wstring& invite_code) {
        register_requested(email, name, password, invite_code);
      });
  recovery_page_->back_requested.connect([this] { show_page(login_page_); });
  recovery_connection_ = recovery_page_->recovery_requested.connect(
      [this](const wstring& email) { password_recovery_requested(email); });
  reset_page_->back_requested.connect([this] { show_page(login_page_); });
  reset_connection_ =
      reset_page_->reset_requested.connect([this](const wstring& code, const wstring& password) {
        password_reset_requested(code, password);
      });
}

ui_login_dialog::~ui_login_dialog() = default;

void ui_login_dialog::show_page(QWidget* page) {
  QWidget* left = stack_->currentWidget();
  if (left == page) return;
  if (left == login_page_) login_page_->forget_passwords();
  if (left == register_page_) register_page_->forget_passwords();
  if (left == reset_page_) reset_page_->forget_passwords();
  stack_->setCurrentWidget(page);
}

void ui_login_dialog::login_finished() {
  login_page_->setEnabled(true);
}

void ui_login_dialog::register_finished() {
  register_page_->setEnabled(true);
}

void ui_login_dialog::password_recovery_finished(bool success) {
  recovery_page_->setEnabled(true);
  if (success) show_page(reset_page_);
}

void ui_login_dialog::password_reset_finished() {
  reset_page_->setEnabled(true);
}

void ui_login_dialog::delete_later() {
  dialog::delete_later();
}

}  // namespace varnex::ui::acc
