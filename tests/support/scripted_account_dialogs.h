#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acc/email_verification_dialog.h"
#include "acc/loading_dialog.h"
#include "acc/login_dialog.h"
#include "acc/logout_dialog.h"
#include "acc/oauth_client.h"
#include "core/utf8.h"

namespace varnex::test {

// The account screens as a test drives them: the test emits their requests through their
// signals, and every call the program makes on them, with every message it shows, lands in
// one log in order ("login.login_finished", "error: Title | message"). A call on a dialog
// after its delete_later, or a second delete_later, fails the test.
class account_ui_log {
 public:
  std::vector<std::string> events;

  void note(std::string event) { events.push_back(std::move(event)); }
  void error(const wstring& title, const wstring& message) {
    note("error: " + to_utf8(title) + " | " + to_utf8(message));
  }
  void info(const wstring& title, const wstring& message) {
    note("info: " + to_utf8(title) + " | " + to_utf8(message));
  }
  // The events since the last take, which then starts anew.
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

// What every scripted dialog shares: its name in the log and its end.
class scripted_dialog_base {
 public:
  scripted_dialog_base(account_ui_log& log, std::string name) : log_(log), name_(std::move(name)) {
    log_.note(name_ + ".open");
  }
  bool ended() const { return ended_; }

 protected:
  void call(const std::string& what) {
    if (ended_) ADD_FAILURE() << name_ << "." << what << " called after the dialog was ended";
    log_.note(name_ + "." + what);
  }
  void end() {
    call("delete_later");
    ended_ = true;
  }

 private:
  account_ui_log& log_;
  std::string name_;
  bool ended_ = false;
};

class scripted_login_dialog : public acc::login_dialog, public scripted_dialog_base {
 public:
  explicit scripted_login_dialog(account_ui_log& log) : scripted_dialog_base(log, "login") {}
  void login_finished() override { call("login_finished"); }
  void register_finished() override { call("register_finished"); }
  void password_recovery_finished(bool success) override {
    call(success ? "password_recovery_finished(true)" : "password_recovery_finished(false)");
  }
  void password_reset_finished() override { call("password_reset_finished"); }
  void delete_later() override { end(); }
};

class scripted_email_verification_dialog : public acc::email_verification_dialog,
                                           public scripted_dialog_base {
 public:
  explicit scripted_email_verification_dialog(account_ui_log& log)
      : scripted_dialog_base(log, "verify") {}
  void verification_completed() override { call("verification_completed"); }
  void verification_resend_completed() override { call("verification_resend_completed"); }
  void delete_later() override { end(); }
};

class scripted_loading_dialog : public acc::loading_dialog, public scripted_dialog_base {
 public:
  explicit scripted_loading_dialog(account_ui_log& log) : scripted_dialog_base(log, "loading") {}
  void delete_later() override { end(); }
};

class scripted_logout_dialog : public acc::logout_dialog, public scripted_dialog_base {
 public:
  explicit scripted_logout_dialog(account_ui_log& log) : scripted_dialog_base(log, "logout") {}
  void delete_later() override { end(); }
};

// Makes the dialogs and keeps them all (ended ones too) for the test's life, so that a late
// call on an ended one is caught rather than undefined.
class scripted_account_dialogs {
 public:
  explicit scripted_account_dialogs(account_ui_log& log) : log_(log) {}

  scripted_login_dialog* create_login() { return add(login_dialogs); }
  scripted_email_verification_dialog* create_verification() { return add(verification_dialogs); }
  scripted_loading_dialog* create_loading() { return add(loading_dialogs); }
  scripted_logout_dialog* create_logout() { return add(logout_dialogs); }

  // The last one made of its kind; null when none.
  scripted_login_dialog* login() const { return last(login_dialogs); }
  scripted_email_verification_dialog* verification() const { return last(verification_dialogs); }

  std::vector<std::unique_ptr<scripted_login_dialog>> login_dialogs;
  std::vector<std::unique_ptr<scripted_email_verification_dialog>> verification_dialogs;
  std::vector<std::unique_ptr<scripted_loading_dialog>> loading_dialogs;
  std::vector<std::unique_ptr<scripted_logout_dialog>> logout_dialogs;

 private:
  template <typename T>
  T* add(std::vector<std::unique_ptr<T>>& all) {
    all.push_back(std::make_unique<T>(log_));
    return all.back().get();
  }
  template <typename T>
  static T* last(const std::vector<std::unique_ptr<T>>& all) {
    return all.empty() ? nullptr : all.back().get();
  }

  account_ui_log& log_;
};

// A Google sign-in whose redirect the test delivers with `deliver`.
class scripted_oauth_client : public acc::oauth_client {
 public:
  struct start_call {
    std::string url;
    std::string redirect_parameter;
  };

  void start(const std::string& url, const std::string& redirect_parameter) override {
    starts.push_back({url, redirect_parameter});
    if (immediate) completed(*immediate);
  }
  void deliver(const result& r) { completed(r); }

  std::vector<start_call> starts;
  // Delivered inside start, as when no redirect place can be prepared.
  std::optional<result> immediate;
};

}  // namespace varnex::test
