#pragma once

#include <QObject>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/acc/account_page.h"

class QLineEdit;

namespace varnex::ui::acc {

// The sign-in page: e-mail and password, the Google button, the ways to the sign-up and
// recovery pages, the terms notice and Exit. It only emits requests; Sign In disables the
// whole page until the dialog enables it again.
class login_page : public account_page {
  Q_OBJECT

 public:
  explicit login_page(QWidget* parent = nullptr);
  ~login_page() override;

  boost::signals2::signal<void()> register_clicked;
  boost::signals2::signal<void()> recovery_clicked;
  boost::signals2::signal<void(const wstring& email, const wstring& password)> login_requested;
  boost::signals2::signal<void()> google_requested;

  // Empties the password field: the dialog calls it when the user leaves the page.
  void forget_passwords();

  QLineEdit* email_field() const { return email_edit_; }
  QLineEdit* password_field() const { return password_field_; }
  QPushButton* ok_button() const { return action_button(); }
  google_button* google() const { return google_sign_in(); }

 private:
  void on_ok_clicked();
  void on_register_clicked();
  void on_recovery_clicked();

  QLineEdit* email_edit_ = nullptr;
  QLineEdit* password_field_ = nullptr;
  // Last, so that it ends before the signals it emits into go.
  boost::signals2::scoped_connection google_connection_;
};

}  // namespace varnex::ui::acc
