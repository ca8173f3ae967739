#pragma once

#include <QObject>
#include <boost/signals2/signal.hpp>
#include <optional>

#include "acc/account_manager.h"
#include "core/async/async_operation_handle.h"
#include "core/wide_string.h"
#include "ui/async_dialog.h"

class QLineEdit;
class QWidget;

namespace varnex::ui {

// "Account Settings": the signed-in account's name and e-mail, a new display name, a new
// password (the service takes it without the current one: that is its protocol), and Sign
// Out. Ok sends what changed through the account manager: the name first, then the
// password, never both at once; a failure is shown and leaves the dialog open as typed.
class account_dialog : public async_dialog {
 public:
  // Emitted on a later turn of the event loop after "Sign Out" has ended the dialog: the
  // sign-out destroys the main window that is this dialog's parent.
  boost::signals2::signal<void()> logout_requested;

  account_dialog(acc::account_manager& manager, QWidget* parent);
  ~account_dialog() override;

 protected:
  void apply() override;

 private:
  void change_password(const wstring& password);
  void on_profile_updated(const async::async_result<net::cloud_client::user_info>& result,
                          const wstring& password);
  // Enables the dialog again; shows the failure, or closes the dialog after a success that
  // Ok started.
  void end_work(const std::optional<wstring>& failure);
  void sign_out();

  acc::account_manager& manager_;
  QLineEdit* name_edit_ = nullptr;
  QLineEdit* new_password_edit_ = nullptr;
  QLineEdit* confirm_edit_ = nullptr;
  // The name as the service last confirmed it.
  wstring current_name_;
  // Goes with the dialog, and with it a sign-out not yet emitted.
  QObject sign_out_context_;
  async::operation_handle profile_request_;
  async::operation_handle password_request_;
};

}  // namespace varnex::ui
