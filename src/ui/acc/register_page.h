#pragma once

#include <QObject>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/acc/account_page.h"

class QLineEdit;

namespace varnex::ui::acc {

// The sign-up page: e-mail, name and a password typed twice, or the Google button. It checks
// that the two passwords are equal, emits the request and disables itself until the dialog
// enables it again.
class register_page : public account_page {
  Q_OBJECT

 public:
  explicit register_page(QWidget* parent = nullptr);
  ~register_page() override;

  boost::signals2::signal<void()> back_requested;
  // The invite code is always empty: the page has no field for it.
  boost::signals2::signal<void(const wstring& email, const wstring& name, const wstring& password,
                               const wstring& invite_code)>
      register_requested;
  boost::signals2::signal<void()> google_requested;

  // Empties both password fields: the dialog calls it when the user leaves the page.
  void forget_passwords();

  QLineEdit* email_field() const { return email_edit_; }
  QLineEdit* name_field() const { return name_edit_; }
  QLineEdit* password_field() const { return password_field_; }
  QLineEdit* confirm_field() const { return confirm_field_; }
  QPushButton* ok_button() const { return action_button(); }
  google_button* google() const { return google_sign_in(); }

 private:
  void on_ok_clicked();

  QLineEdit* email_edit_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  QLineEdit* password_field_ = nullptr;
  QLineEdit* confirm_field_ = nullptr;
  // Last, so that it ends before the signals it emits into go.
  boost::signals2::scoped_connection google_connection_;
};

}  // namespace varnex::ui::acc
