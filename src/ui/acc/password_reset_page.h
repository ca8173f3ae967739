#pragma once

#include <QObject>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/form_widget.h"

class QLineEdit;
class QPushButton;

namespace varnex::ui::acc {

// The page that sets a new password with the recovery code from the e-mail. It checks that
// the two new passwords are equal, emits the request and disables itself until the dialog
// enables it again.
class password_reset_page : public form_widget {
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
  QPushButton* reset_button() const { return reset_button_; }

 private:
  void on_reset_clicked();
  void update_reset_button();

  QLineEdit* code_edit_ = nullptr;
  QLineEdit* password_field_ = nullptr;
  QLineEdit* confirm_field_ = nullptr;
  QPushButton* reset_button_ = nullptr;
};

}  // namespace varnex::ui::acc
