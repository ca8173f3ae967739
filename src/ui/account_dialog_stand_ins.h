#pragma once

#include <boost/signals2/signal.hpp>

#include "acc/account_manager.h"
#include "acc/email_verification_dialog.h"
#include "acc/loading_dialog.h"
#include "acc/login_dialog.h"
#include "acc/logout_dialog.h"
#include "ui/dialog.h"
#include "ui/progress_dialog.h"

class QLineEdit;

namespace varnex::ui {

// Stand-ins for the account screens until the real ones arrive: the smallest dialogs that
// let every account flow run. The in-memory service never needs more than the loading one.

class loading_dialog_stand_in : public progress_dialog, public acc::loading_dialog {
 public:
  explicit loading_dialog_stand_in(QWidget* parent);
  void delete_later() override { dialog::delete_later(); }
};

class logout_dialog_stand_in : public progress_dialog, public acc::logout_dialog {
 public:
  explicit logout_dialog_stand_in(QWidget* parent);
  void delete_later() override { dialog::delete_later(); }
};

// Sign-in with e-mail and password only.
class login_dialog_stand_in : public dialog, public acc::login_dialog {
 public:
  explicit login_dialog_stand_in(QWidget* parent);
  void login_finished() override { set_enabled(true); }
  void register_finished() override { set_enabled(true); }
  void password_recovery_finished(bool) override { set_enabled(true); }
  void password_reset_finished() override { set_enabled(true); }
  void delete_later() override { dialog::delete_later(); }

 protected:
  bool on_accept_clicked() override;

 private:
  QLineEdit* email_;
  QLineEdit* password_;
};

class email_verification_dialog_stand_in : public dialog, public acc::email_verification_dialog {
 public:
  explicit email_verification_dialog_stand_in(QWidget* parent);
  void verification_completed() override { set_enabled(true); }
  void verification_resend_completed() override { set_enabled(true); }
  void delete_later() override { dialog::delete_later(); }

 protected:
  bool on_accept_clicked() override;

 private:
  QLineEdit* code_;
};

// The account settings: who is signed in, and Sign Out.
class account_dialog_stand_in : public dialog {
 public:
  boost::signals2::signal<void()> logout_requested;

  account_dialog_stand_in(acc::account_manager& manager, QWidget* parent);
};

}  // namespace varnex::ui
