#pragma once

#include <QObject>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/acc/account_page.h"

class QLineEdit;

namespace varnex::ui::acc {

// The page that asks the service to e-mail a recovery code: one address, sent as typed. It
// disables itself with the request until the dialog enables it again.
class password_recovery_page : public account_page {
  Q_OBJECT

 public:
  explicit password_recovery_page(QWidget* parent = nullptr);
  ~password_recovery_page() override;

  boost::signals2::signal<void()> back_requested;
  boost::signals2::signal<void(const wstring& email)> recovery_requested;

  QLineEdit* email_field() const { return email_edit_; }
  QPushButton* send_button() const { return action_button(); }

 private:
  void on_send_clicked();

  QLineEdit* email_edit_ = nullptr;
};

}  // namespace varnex::ui::acc
