#pragma once

#include "acc/email_verification_dialog.h"
#include "ui/dialog.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace varnex::ui::acc {

// Asks for the code that the service e-mailed. Submit, Resend and Logout each disable the
// whole dialog before their request goes out; a completion enables it again.
class ui_email_verification_dialog : public dialog, public varnex::acc::email_verification_dialog {
 public:
  explicit ui_email_verification_dialog(QWidget* parent = nullptr);
  ~ui_email_verification_dialog() override;

  void verification_completed() override;
  void verification_resend_completed() override;
  void delete_later() override;

  QLineEdit* code_field() const { return code_edit_; }
  QPushButton* submit_button() const { return submit_button_; }

 private:
  void on_submit_clicked();

  QLineEdit* code_edit_ = nullptr;
  QPushButton* submit_button_ = nullptr;
};

}  // namespace varnex::ui::acc
