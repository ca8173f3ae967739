#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acc/account_manager.h"
#include "acc/settings_credential_store.h"
#include "memory_settings_storage.h"
#include "scripted_account_screens.h"
#include "scripted_cloud_client.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// A secret store in memory that can be switched off, as when no Secret Service answers. It
// answers at once, as the key file does.
class fake_secret_store : public acc::secret_store {
 public:
  explicit fake_secret_store(wstring marker) : marker_(std::move(marker)) {}
  const wstring& marker() const override { return marker_; }
  void store(const wstring& key, const stored_callback& done) override {
    if (available) value = key;
    done(available);
  }
  void load(const loaded_callback& done) override { done(available ? value : std::nullopt); }
  void erase() override {
    if (available) value.reset();
  }

  bool available = true;
  std::optional<wstring> value;

 private:
  wstring marker_;
};

// What a secret store that answers at once holds, and whether it takes a key.
inline std::optional<wstring> key_in(acc::secret_store&& store) {
  std::optional<std::optional<wstring>> answer;
  store.load([&](const std::optional<wstring>& key) { answer = key; });
  EXPECT_TRUE(answer) << "answered inside the call";
  return answer.value_or(std::nullopt);
}
inline std::optional<wstring> key_in(acc::secret_store& store) {
  return key_in(std::move(store));
}
inline bool kept(acc::secret_store&& store, const wstring& key) {
  std::optional<bool> answer;
  store.store(key, [&](bool stored) { answer = stored; });
  EXPECT_TRUE(answer) << "answered inside the call";
  return answer.value_or(false);
}
inline bool kept(acc::secret_store& store, const wstring& key) {
  return kept(std::move(store), key);
}

// What a store that answers at once holds.
inline acc::stored_credentials loaded(acc::credential_store& store) {
  std::optional<acc::stored_credentials> answer;
  auto handle = store.load([&](const acc::stored_credentials& c) { answer = c; });
  EXPECT_TRUE(answer) << "answered inside the call";
  return answer.value_or(acc::stored_credentials{});
}

// Polls the store on virtual time until `ready`, letting the bus carry the calls between
// polls; the bound is a safety net, never a way to wait.
template <typename Condition, typename Between>
bool poll_until(virtual_event_loop& loop, Condition ready, Between between, int polls) {
  for (int i = 0; i < polls && !ready(); ++i) {
    loop.advance(std::chrono::milliseconds(10));
    between();
  }
  return ready();
}

// The credentials in `settings` over two fake secret stores, the Secret Service first and the
// key file second, as the program orders them.
inline std::unique_ptr<acc::settings_credential_store> credentials_with_two_stores(
    settings_storage& settings, fake_secret_store*& service, fake_secret_store*& file) {
  auto first = std::make_unique<fake_secret_store>(u"<secret-service>");
  auto second = std::make_unique<fake_secret_store>(u"<key-file>");
  service = first.get();
  file = second.get();
  std::vector<std::unique_ptr<acc::secret_store>> stores;
  stores.push_back(std::move(first));
  stores.push_back(std::move(second));
  return std::make_unique<acc::settings_credential_store>(settings, std::move(stores));
}

// The account manager with the application's part played by the test: the cloud client and
// the stores it is given, the scripted dialogs, and a log of the session calls.
class test_account_manager : public scripted_account_screens<acc::account_manager> {
 public:
  test_account_manager(async::event_queue& queue, net::cloud_client& client,
                       settings_storage& settings, acc::credential_store& credentials,
                       account_ui_log& log, std::unique_ptr<acc::oauth_client> oauth)
      : scripted_account_screens(log, queue, std::move(oauth)),
        client_(client),
        settings_(settings),
        credentials_(credentials),
        log_(log) {}
  ~test_account_manager() override { cancel_operations(); }

  using account_manager::start;

  // When set, the sign-out question waits here for the test's answer.
  bool hold_logout_question = false;
  std::function<void(bool)> logout_answer;

 protected:
  void complete_login(const std::function<void()>& callback) override {
    log_.note("complete_login");
    account_manager::complete_login(callback);
  }
  net::cloud_client& cloud_client() override { return client_; }
  settings_storage& sett_storage() override { return settings_; }
  acc::credential_store& credentials() override { return credentials_; }
  void clear_session() override { log_.note("clear_session"); }
  void confirm_logout(const std::function<void(bool)>& proceed) override {
    log_.note("confirm_logout");
    if (hold_logout_question)
      logout_answer = proceed;
    else
      proceed(true);
  }

 private:
  net::cloud_client& client_;
  settings_storage& settings_;
  acc::credential_store& credentials_;
  account_ui_log& log_;
};

inline net::cloud_client::user_info verified_user(const std::string& email = "ada@example.org",
                                                  const std::string& name = "Ada") {
  net::cloud_client::user_info info;
  info.email = from_utf8(email);
  info.name = from_utf8(name);
  info.email_verified = true;
  info.settings = nlohmann::json{{"version", 1}, {"actions", nlohmann::json::array()}};
  info.ai_requests = {50, 200, 150};
  info.tokens = {10, 0, 0};
  info.plan = "free";
  return info;
}

inline scripted_cloud_client::answer me_answer(
    net::cloud_client::try_get_me_result::status_code status,
    net::cloud_client::user_info info = verified_user()) {
  return scripted_cloud_client::ok(net::cloud_client::try_get_me_result{status, std::move(info)});
}

inline scripted_cloud_client::answer signed_in() {
  return me_answer(net::cloud_client::try_get_me_result::status_code::ok);
}
inline scripted_cloud_client::answer not_authorized() {
  return me_answer(net::cloud_client::try_get_me_result::status_code::not_authorized, {});
}

// The whole account side on virtual time: the scripted service, the settings in memory with
// two secret stores (the Secret Service first, the key file second), the scripted screens.
struct account_fixture {
  virtual_event_loop loop;
  scripted_cloud_client client{loop.queue};
  memory_settings_storage settings;
  fake_secret_store* secret_service = nullptr;
  fake_secret_store* key_file = nullptr;
  std::unique_ptr<acc::settings_credential_store> credentials = make_credentials();
  account_ui_log log;
  scripted_oauth_client* oauth = nullptr;
  std::unique_ptr<test_account_manager> manager = make_manager(true);

  std::unique_ptr<acc::settings_credential_store> make_credentials() {
    return credentials_with_two_stores(settings, secret_service, key_file);
  }

  std::unique_ptr<test_account_manager> make_manager(bool with_oauth) {
    std::unique_ptr<scripted_oauth_client> google;
    if (with_oauth) google = std::make_unique<scripted_oauth_client>();
    oauth = google.get();
    return std::make_unique<test_account_manager>(loop.queue, client, settings, *credentials, log,
                                                  std::move(google));
  }

  // Starts and lets the first current-user answer arrive.
  void start_with(scripted_cloud_client::answer first) {
    client.script("try_get_me", std::move(first));
    manager->start();
    loop.run_pending();
  }

  // The arguments of the last call of the operation, as recorded.
  nlohmann::json last_args(const std::string& operation) const {
    const auto calls = client.calls_of(operation);
    return calls.empty() ? nlohmann::json() : calls.back().args;
  }
};

}  // namespace varnex::test
