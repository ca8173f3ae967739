#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <optional>

#include "acc/credential_store.h"
#include "acc/email_verification_dialog.h"
#include "acc/loading_dialog.h"
#include "acc/login_dialog.h"
#include "acc/logout_dialog.h"
#include "acc/oauth_client.h"
#include "acc/usage_info.h"
#include "acc/user_settings.h"
#include "acc/user_settings_saver.h"
#include "core/async/event_queue.h"
#include "core/async/latest_request.h"
#include "core/settings_storage.h"
#include "net/cloud_client.h"

namespace varnex::acc {

// Everything the program knows about the signed-in user, and every account flow: start-up
// with the stored credentials, the current-user request and its routing, the usage poll, the
// sign-in dialogs and sign-out. The application object derives from it and supplies the
// cloud client, the stores, the dialogs and the session of the signed-in user through the
// virtual operations below.
class account_manager : public user_settings_saver {
 public:
  boost::signals2::signal<void()> changed;

  account_manager(async::event_queue& queue, std::unique_ptr<oauth_client> oauth);
  account_manager(const account_manager&) = delete;
  account_manager& operator=(const account_manager&) = delete;
  ~account_manager() override;

  // Reads the stored credentials and asks the service who the user is.
  void start();
  // Signs the user out on a later turn of the event queue, after the session's owner agreed
  // (`confirm_logout`); a sign-out already under way makes this do nothing.
  void logout();

  [[nodiscard]] async::operation_handle update_profile(
      const net::cloud_client::user_profile& profile,
      const std::function<void(const async::async_result<net::cloud_client::user_info>&)>& done);
  [[nodiscard]] async::operation_handle change_password(
      const wstring& password, const std::function<void(const async::async_result<bool>&)>& done);
  [[nodiscard]] async::operation_handle save_user_settings(
      const nlohmann::json& document,
      const std::function<void(const async::async_result<void>&)>& on_done) override;

  int requests_percent() const;
  int tokens_percent() const;
  int usage_percent() const;

  const wstring& display_name() const { return name_.empty() ? email_ : name_; }
  const wstring& email() const { return email_; }
  const wstring& name() const { return name_; }
  const usage_info& usage() const { return usage_; }
  user_settings& settings() { return settings_; }
  const user_settings& settings() const { return settings_; }

 protected:
  // Called once after every successful sign-in with the user's data and settings in place.
  virtual void complete_login(const std::function<void()>& callback);
  virtual net::cloud_client& cloud_client() = 0;
  virtual settings_storage& sett_storage() = 0;
  // Where the credentials live between runs (the in-memory cloud service keeps its own).
  virtual credential_store& credentials() = 0;
  virtual loading_dialog* create_loading_dialog() = 0;
  virtual login_dialog* create_login_dialog() = 0;
  virtual email_verification_dialog* create_email_verification_dialog() = 0;
  virtual logout_dialog* create_logout_dialog() = 0;
  virtual void display_error(const wstring& title, const wstring& message) = 0;
  virtual void display_info(const wstring& title, const wstring& message) = 0;
  // Drops everything of the signed-in user outside this class (documents, lists, windows).
  // Runs on a turn of its own, never inside a caller's signal.
  virtual void clear_session() = 0;
  // Asked before a sign-out, so that open work can be saved (save, discard or cancel);
  // `proceed(false)` keeps the session. Nothing is open here, so the default agrees at once.
  virtual void confirm_logout(const std::function<void(bool proceed)>& proceed);

  // Ends every pending request, timer and delayed step, so that none completes into a
  // half-destroyed object; a derived class that owns the cloud client calls it first.
  void cancel_operations();

 private:
  void load_user_info();
  void refresh_usage();
  void schedule_usage_refresh();
  void take_usage(const net::cloud_client::user_info& info);
  // `link`: a Google identity to link to the account now signed in.
  void save_credentials(login_dialog* dialog, const wstring& user, const wstring& key,
                        std::optional<wstring> link);
  void after_credentials();

  void login();
  void show_email_verification_dialog();
  void start_google_login(login_dialog* dialog);
  void send_oauth_code(login_dialog* dialog, const oauth_client::result& result);
  void end_login_dialog();
  void end_verification_dialog();
  void end_loading_dialog();
  void sign_out();

  async::event_queue* queue_;
  std::unique_ptr<oauth_client> oauth_;
  boost::signals2::scoped_connection oauth_connection_;
  wstring email_;
  wstring name_;
  user_settings settings_;
  usage_info usage_;
  async::operation_handle usage_timer_;
  // The stored credentials on their way at start-up.
  async::operation_handle credentials_load_;
  async::operation_handle flow_;
  async::operation_handle usage_request_;

  // The dialogs open now; a dialog once ended is never called again, and signals or answers
  // that still arrive for it are dropped.
  login_dialog* login_dialog_ = nullptr;
  email_verification_dialog* verification_dialog_ = nullptr;
  loading_dialog* loading_dialog_ = nullptr;
  // The open sign-in dialog's Google sign-in awaits its one result.
  bool google_pending_ = false;
  // The finished operation owed to the sign-in page whose request is under way. A Google
  // exchange that takes the request's place pays it when it fails, so that the page waiting
  // for the displaced request is not left disabled.
  std::function<void()> page_waiting_;
  // A Google identity to link once the user has signed in with the account's password
  // through the open sign-in dialog: the link needs a signed-in account, which a sign-in
  // dialog never has. Another Google sign-in forgets it.
  std::optional<wstring> link_code_;
  bool signing_out_ = false;
  async::operation_handle logout_step_;
  // The open sign-out question's answer counts while this lives: once, and never after
  // cancel_operations.
  async::latest_request logout_question_;
  // Counts sign-outs (from their start), so that an answer asked for by an earlier session
  // changes nothing.
  unsigned session_ = 0;
};

}  // namespace varnex::acc
