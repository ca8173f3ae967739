#pragma once

#include <utility>

#include "scripted_account_dialogs.h"

namespace varnex::test {

// The screens of an account manager (or of a class built on one) played by the scripted
// dialogs: every dialog it opens comes from `dialogs`, every message lands in the log.
template <typename Manager>
class scripted_account_screens : public Manager {
 public:
  template <typename... Args>
  explicit scripted_account_screens(account_ui_log& log, Args&&... args)
      : Manager(std::forward<Args>(args)...), dialogs(log), screens_log_(log) {}

  scripted_account_dialogs dialogs;

 protected:
  acc::loading_dialog* create_loading_dialog() override { return dialogs.create_loading(); }
  acc::login_dialog* create_login_dialog() override { return dialogs.create_login(); }
  acc::email_verification_dialog* create_email_verification_dialog() override {
    return dialogs.create_verification();
  }
  acc::logout_dialog* create_logout_dialog() override { return dialogs.create_logout(); }
  void display_error(const wstring& title, const wstring& message) override {
    screens_log_.error(title, message);
  }
  void display_info(const wstring& title, const wstring& message) override {
    screens_log_.info(title, message);
  }

 private:
  account_ui_log& screens_log_;
};

}  // namespace varnex::test
