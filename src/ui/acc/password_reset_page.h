#pragma once

#include <QObject>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/acc/account_page.h"

class QLineEdit;

namespace varnex::ui::acc {

// The page that sets a new password with the recovery code from the e-mail. It checks that
// the two new passwords are equal, emits the request and disables itself until the dialog
// enables it again.
class password_reset_page : public account_page {
  Q_OBJECT

 public:
  explicit password_reset_page(QWidget* parent = nullptr);
  ~password_reset_page() override;

  boost::signals2::signal<void()> back_requested;
  boost::signals2::signal<void(const wstring& code, const wstring& new_password)> reset_requested;

  // Empties both password fields: the dialog calls it when the user leaves the page.
  void forget_passwords();

  QLineEdit* code_field() const { return code_edit_; }
  QLineEdit* password_field() const { return password_field_; }
  QLineEdit* confirm_field() const { return confirm_field_; }
  QPushButton* reset_button() const { return action_button(); }

 private:
  void on_reset_clicked();

  QLineEdit* code_edit_ = nullptr;
  QLineEdit* password_field_ = nullptr;
  QLineEdit* confirm_field_ = nullptr;
};

}  // namespace varnex::ui::acc
