#pragma once

#include <deque>
#include <vector>

#include "core/async/event_queue.h"
#include "net/cloud_client.h"

namespace varnex::test {

// A cloud client that answers list_actions through the event queue with scripted outcomes and
// counts the calls; every other operation starts nothing and never answers.
class list_actions_cloud_client : public net::cloud_client {
 public:
  using records = std::vector<user_action>;

  explicit list_actions_cloud_client(async::event_queue& queue) : queue_(queue) {}

  handle list_actions(const callback<records>& done) override {
    ++list_calls;
    auto answer = async::async_result<records>::success({});
    if (!answers.empty()) {
      answer = std::move(answers.front());
      answers.pop_front();
    }
    return queue_.post_action([done, answer] { done(answer); });
  }

  std::deque<async::async_result<records>> answers;
  int list_calls = 0;

  const wstring& url() const override { return url_; }
  void set_url(const wstring&) override {}
  void set_user(const wstring&) override {}
  void set_api_key(const wstring&) override {}
  handle create_chat(const callback<wstring>&) override { return {}; }
  handle send_chat_message(const wstring&, const wstring&, const callback<wstring>&) override {
    return {};
  }
  handle send_tools_message(const wstring&, const wstring&, access_mode,
                            const callback<tools_message_response>&) override {
    return {};
  }
  handle send_tools_result(const wstring&, const std::string&, const wstring&, const wstring&,
                           access_mode, const callback<tools_message_response>&) override {
    return {};
  }
  handle send_ex_message(const wstring&, const wstring&, const wstring&,
                         const nlohmann::ordered_json&, bool,
                         const callback<tools_message_response>&) override {
    return {};
  }
  handle send_ex_result(const wstring&, const std::string&, const wstring&, const wstring&,
                        const wstring&, const nlohmann::ordered_json&,
                        const callback<tools_message_response>&) override {
    return {};
  }
  handle get_chat_log(const wstring&, const callback<std::vector<chat_message>>&) override {
    return {};
  }
  handle delete_chat(const wstring&, const callback<bool>&) override { return {}; }
  handle get_me(const callback<user_info>&) override { return {}; }
  handle try_get_me(const callback<try_get_me_result>&) override { return {}; }
  handle update_user_info(const user_profile&, const callback<user_info>&) override { return {}; }
  handle save_user_settings(const nlohmann::json&, const callback<nlohmann::json>&) override {
    return {};
  }
  handle register_user(const wstring&, const wstring&, const wstring&, const wstring&,
                       const callback<wstring>&) override {
    return {};
  }
  handle verify_email(const wstring&, const callback<bool>&) override { return {}; }
  handle resend_verification_email(const callback<bool>&) override { return {}; }
  handle reset_api_key(const callback<wstring>&) override { return {}; }
  handle login(const wstring&, const wstring&, const callback<std::optional<wstring>>&) override {
    return {};
  }
  handle oauth_exchange(const wstring&, const callback<oauth_credentials>&) override { return {}; }
  handle link_oauth_identity(const wstring&, const callback<bool>&) override { return {}; }
  handle logout(const callback<bool>&) override { return {}; }
  handle request_password_recovery(const wstring&, const callback<bool>&) override { return {}; }
  handle reset_password(const wstring&, const wstring&,
                        const callback<password_reset_result>&) override {
    return {};
  }
  handle change_password(const wstring&, const callback<bool>&) override { return {}; }
  handle create_action(const user_action&, const callback<user_action>&) override { return {}; }
  handle update_action(const user_action&, const callback<user_action>&) override { return {}; }
  handle update_actions_batch(const std::vector<user_action>&,
                              const callback<std::vector<user_action>>&) override {
    return {};
  }
  handle delete_action(std::int32_t, const callback<bool>&) override { return {}; }
  handle execute_action(std::int32_t, const wstring&, const callback<wstring>&) override {
    return {};
  }
  handle get_documents(const callback<std::vector<document>>&) override { return {}; }
  handle create_document(const wstring&, const bytes&, const std::string&,
                         const callback<document>&) override {
    return {};
  }
  handle load_document(std::int32_t, const callback<bytes>&) override { return {}; }
  handle update_document(std::int32_t, std::optional<wstring>, std::optional<wstring>,
                         const callback<document>&) override {
    return {};
  }
  handle save_document(std::int32_t, const wstring&, const bytes&, const std::string&,
                       const callback<document>&) override {
    return {};
  }
  handle delete_document(std::int32_t, const callback<bool>&) override { return {}; }

 private:
  async::event_queue& queue_;
  wstring url_;
};

}  // namespace varnex::test
