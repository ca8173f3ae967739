#include "acc/account_manager.h"

#include <algorithm>
#include <chrono>

#include "acc/legacy_action_migration.h"

namespace varnex::acc {

namespace {

constexpr std::chrono::milliseconds usage_refresh_interval{60'000};

// Used times 100 over the limit, truncated, within 0 to 100; computed wide so that no count
// the service sends can overflow.
int percent_of(const net::cloud_client::usage_counter& counter) {
  if (counter.limit < 1) return 0;
  __extension__ using wide = __int128;
  const wide value = static_cast<wide>(counter.used) * 100 / counter.limit;
  return static_cast<int>(std::clamp<wide>(value, 0, 100));
}

}  // namespace

account_manager::account_manager(async::event_queue& queue, std::unique_ptr<oauth_client> oauth)
    : queue_(&queue), oauth_(std::move(oauth)), settings_(*this) {}

account_manager::~account_manager() {
  cancel_operations();
}

void account_manager::cancel_operations() {
  credentials_load_.reset();
  usage_request_.reset();
  flow_.reset();
  usage_timer_.reset();
  logout_step_.reset();
  logout_question_.supersede();
  oauth_connection_.disconnect();
}

void account_manager::complete_login(const std::function<void()>& callback) {
  if (callback) callback();
}

void account_manager::confirm_logout(const std::function<void(bool)>& proceed) {
  proceed(true);
}

void account_manager::start() {
  // Shown while a secret store takes its time to answer, and kept for the request after it.
  if (!loading_dialog_) loading_dialog_ = create_loading_dialog();
  // A handle of its own: a store may answer inside the call, and the request it starts goes
  // into the flow handle.
  credentials_load_ = credentials().load([this](const stored_credentials& stored) {
    cloud_client().set_user(stored.user);
    cloud_client().set_api_key(stored.api_key);
    // Empty credentials are asked about too: the service answers not authorized.
    load_user_info();
  });
}

void account_manager::load_user_info() {
  if (!loading_dialog_) loading_dialog_ = create_loading_dialog();
  flow_ = cloud_client().try_get_me(
      [this](const async::async_result<net::cloud_client::try_get_me_result>& result) {
        end_loading_dialog();
        if (!result) {
          display_error(u"Connection Error", u"Can't connect to server: " + result.error());
          return;
        }
        using status = net::cloud_client::try_get_me_result::status_code;
        const auto& answer = result.value();
        if (answer.status == status::not_authorized) return login();
        if (answer.status == status::email_not_verified || !answer.info.email_verified)
          return show_email_verification_dialog();

        const net::cloud_client::user_info info = answer.info;
        email_ = info.email;
        name_ = info.name;
        settings_.load_from_json(info.settings);
        take_usage(info);
        changed();
        schedule_usage_refresh();
        if (settings_.version() == 0) {
          migrate_from_legacy_api(cloud_client(), settings_, flow_,
                                  [this] { complete_login([] {}); });
        } else {
          complete_login([] {});
        }
      });
}

void account_manager::take_usage(const net::cloud_client::user_info& info) {
  usage_.period_from = info.period_from;
  usage_.period_to = info.period_to;
  usage_.ai_requests = info.ai_requests;
  usage_.tokens = info.tokens;
  usage_.document_storage = info.document_storage;
  usage_.plan = info.plan;
}

void account_manager::schedule_usage_refresh() {
  usage_timer_ = queue_->post_action_delayed(usage_refresh_interval, [this] { refresh_usage(); });
}

void account_manager::refresh_usage() {
  usage_request_ =
      cloud_client().get_me([this](const async::async_result<net::cloud_client::user_info>& r) {
        if (r) {
          take_usage(r.value());
          changed();
        }
        // Measured from this answer, whatever it was; a failure keeps the last figures.
        schedule_usage_refresh();
      });
}

int account_manager::requests_percent() const {
  return percent_of(usage_.ai_requests);
}
int account_manager::tokens_percent() const {
  return percent_of(usage_.tokens);
}
int account_manager::usage_percent() const {
  return std::max(requests_percent(), tokens_percent());
}

async::operation_handle account_manager::update_profile(
    const net::cloud_client::user_profile& profile,
    const std::function<void(const async::async_result<net::cloud_client::user_info>&)>& done) {
  return cloud_client().update_user_info(
      profile,
      [this, done, session = session_](const async::async_result<net::cloud_client::user_info>& r) {
        // Once the sign-out has begun the answer describes a user who is gone.
        if (r && session == session_) {
          email_ = r.value().email;
          name_ = r.value().name;
          changed();
        }
        if (done) done(r);
      });
}

async::operation_handle account_manager::change_password(
    const wstring& password, const std::function<void(const async::async_result<bool>&)>& done) {
  return cloud_client().change_password(password, done);
}

async::operation_handle account_manager::save_user_settings(
    const nlohmann::json& document,
    const std::function<void(const async::async_result<void>&)>& on_done) {
  return cloud_client().save_user_settings(
      document, [on_done](const async::async_result<nlohmann::json>& r) {
        if (!on_done) return;
        on_done(r ? async::async_result<void>::success()
                  : async::async_result<void>::failure(r.error()));
      });
}

void account_manager::save_credentials(login_dialog* dialog, const wstring& user,
                                       const wstring& key, std::optional<wstring> link) {
  credentials().save(user, key);
  cloud_client().set_user(user);
  cloud_client().set_api_key(key);
  if (dialog == login_dialog_) end_login_dialog();
  if (!link) return load_user_info();

  // Now that the account is signed in, the Google identity that asked for it is linked.
  if (!loading_dialog_) loading_dialog_ = create_loading_dialog();
  flow_ = cloud_client().link_oauth_identity(*link, [this](const async::async_result<bool>& r) {
    if (!r) display_error(u"Google Login Failed", u"Google login failed: " + r.error());
    load_user_info();
  });
}

void account_manager::end_loading_dialog() {
  if (loading_dialog* dialog = std::exchange(loading_dialog_, nullptr)) dialog->delete_later();
}

}  // namespace varnex::acc
