#pragma once

#include <boost/signals2/connection.hpp>

#include "acc/login_dialog.h"
#include "ui/dialog.h"

class QStackedWidget;
class QWidget;

namespace varnex::ui::acc {

class login_page;
class register_page;
class password_recovery_page;
class password_reset_page;

// The sign-in dialog: the sign-in, sign-up, recovery and reset pages in one stack. It moves
// between them on their links, hands each page's request on as a signal of the interface, and
// enables a page again when its request has failed. The flows themselves live elsewhere.
class ui_login_dialog : public dialog, public varnex::acc::login_dialog {
 public:
  explicit ui_login_dialog(QWidget* parent = nullptr);
  ~ui_login_dialog() override;

  void login_finished() override;
  void register_finished() override;
  void password_recovery_finished(bool success) override;
  void password_reset_finished() override;
  void delete_later() override;

  QStackedWidget* pages() const { return stack_; }
  login_page* sign_in_page() const { return login_page_; }
  register_page* sign_up_page() const { return register_page_; }
  password_recovery_page* recovery_page() const { return recovery_page_; }
  password_reset_page* reset_page() const { return reset_page_; }

 private:
  // Shows the page; the page left forgets its passwords.
  void show_page(QWidget* page);

  QStackedWidget* stack_ = nullptr;
  login_page* login_page_ = nullptr;
  register_page* register_page_ = nullptr;
  password_recovery_page* recovery_page_ = nullptr;
  password_reset_page* reset_page_ = nullptr;
  boost::signals2::scoped_connection login_connection_;
  boost::signals2::scoped_connection register_clicked_connection_;
  boost::signals2::scoped_connection register_connection_;
  boost::signals2::scoped_connection login_google_connection_;
  boost::signals2::scoped_connection register_google_connection_;
  boost::signals2::scoped_connection recovery_connection_;
  boost::signals2::scoped_connection reset_connection_;
};

}  // namespace varnex::ui::acc
