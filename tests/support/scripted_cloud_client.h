#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/event_queue.h"
#include "net/cloud_client.h"

namespace varnex::test {

// A cloud document record with an id and a name, the rest empty.
inline net::cloud_client::document cloud_record(std::int32_t id, wstring name) {
  net::cloud_client::document d;
  d.id = id;
  d.name = std::move(name);
  return d;
}


// A cloud client whose answers the test writes. Every call is recorded with its arguments.
// Each operation has its own queue of answers: a call takes the next one and gets it on a
// later turn of the event queue; a call made while its queue is empty waits for the next
// answer scripted for it. An answer can be held: the call that takes it waits until
// `release` lets it go. Dropping the handle first suppresses the answer, as with a real
// client. Answers still waiting when the client goes are dropped.
class scripted_cloud_client : public net::cloud_client {
 public:
  // One answer: a value of the operation's reply type, or an error text.
  struct answer {
    std::optional<wstring> error;
    std::any value;
    bool held = false;
  };

  template <typename T>
  static answer ok(T value) {
    return answer{std::nullopt, std::any(std::move(value))};
  }
  static answer ok(const char16_t* text) { return ok(wstring(text)); }
  static answer failure(wstring error) { return answer{std::move(error), {}}; }
  static answer held(answer a) {
    a.held = true;
    return a;
  }

  // What one call asked for. Wide texts are recorded as UTF-8, byte content as a string.
  struct call {
    std::string operation;
    nlohmann::json args;
    bool answered = false;   // its answer has been delivered (or suppressed by a cancel)
    bool cancelled = false;  // the caller dropped its handle first
  };

  explicit scripted_cloud_client(async::event_queue& queue);
  ~scripted_cloud_client() override;

  // Appends an answer to the operation's queue; a call already waiting takes it at once.
  void script(const std::string& operation, answer a);
  // Lets the oldest held call of the operation get its answer; false when none is held.
  bool release(const std::string& operation);

  const std::deque<call>& calls() const { return calls_; }
  std::vector<call> calls_of(const std::string& operation) const;
  // The operations called, in call order.
  std::vector<std::string> operations() const;
  // Calls of the operation still without an answer delivered or on its way.
  std::size_t waiting(const std::string& operation) const;

  const wstring& url() const override;
  void set_url(const wstring& url) override;
  void set_user(const wstring& login) override;
  void set_api_key(const wstring& key) override;

  handle create_chat(const callback<wstring>& done) override;
  handle send_chat_message(const wstring& chat_id, const wstring& text,
                           const callback<wstring>& done) override;
  handle send_tools_message(const wstring& chat_id, const wstring& text, access_mode mode,
                            const callback<tools_message_response>& done) override;
  handle send_tools_result(const wstring& chat_id, const std::string& call_id,
                           const wstring& tool_name, const wstring& tool_output, access_mode mode,
                           const callback<tools_message_response>& done) override;
  handle send_ex_message(const wstring& chat_id, const wstring& text, const wstring& instructions,
                         const nlohmann::ordered_json& tools, bool use_conversation_context,
                         const callback<tools_message_response>& done) override;
  handle send_ex_result(const wstring& chat_id, const std::string& call_id,
                        const wstring& tool_name, const wstring& tool_output,
                        const wstring& instructions, const nlohmann::ordered_json& tools,
                        const callback<tools_message_response>& done) override;
  handle get_chat_log(const wstring& chat_id,
                      const callback<std::vector<chat_message>>& done) override;
  handle delete_chat(const wstring& chat_id, const callback<bool>& done) override;

  handle get_me(const callback<user_info>& done) override;
  handle try_get_me(const callback<try_get_me_result>& done) override;
  handle update_user_info(const user_profile& profile, const callback<user_info>& done) override;
  handle save_user_settings(const nlohmann::json& settings,
                            const callback<nlohmann::json>& done) override;

  handle register_user(const wstring& email, const wstring& name, const wstring& password,
                       const wstring& invite_code, const callback<wstring>& done) override;
  handle verify_email(const wstring& code, const callback<bool>& done) override;
  handle resend_verification_email(const callback<bool>& done) override;
  handle reset_api_key(const callback<wstring>& done) override;
  handle login(const wstring& email, const wstring& password,
               const callback<std::optional<wstring>>& done) override;
  handle oauth_exchange(const wstring& code, const callback<oauth_credentials>& done) override;
  handle link_oauth_identity(const wstring& code, const callback<bool>& done) override;
  handle logout(const callback<bool>& done) override;
  handle request_password_recovery(const wstring& email, const callback<bool>& done) override;
  handle reset_password(const wstring& code, const wstring& password,
                        const callback<password_reset_result>& done) override;
  handle change_password(const wstring& password, const callback<bool>& done) override;

  handle create_action(const user_action& action, const callback<user_action>& done) override;
  handle list_actions(const callback<std::vector<user_action>>& done) override;
  handle update_action(const user_action& action, const callback<user_action>& done) override;
  handle update_actions_batch(const std::vector<user_action>& actions,
                              const callback<std::vector<user_action>>& done) override;
  handle delete_action(std::int32_t id, const callback<bool>& done) override;
  handle execute_action(std::int32_t id, const wstring& text,
                        const callback<wstring>& done) override;

  handle get_documents(const callback<std::vector<document>>& done) override;
  handle create_document(const wstring& name, const bytes& content, const std::string& content_type,
                         const callback<document>& done) override;
  handle load_document(std::int32_t id, const callback<bytes>& done) override;
  handle update_document(std::int32_t id, std::optional<wstring> name,
                         std::optional<wstring> chat_id, const callback<document>& done) override;
  handle save_document(std::int32_t id, const wstring& name, const bytes& content,
                       const std::string& content_type, const callback<document>& done) override;
  handle delete_document(std::int32_t id, const callback<bool>& done) override;

 private:
  class operation;
  using delivery = std::function<void(const answer&)>;

  template <typename T>
  handle record(const char* name, nlohmann::json args, const callback<T>& done);
  handle start(const char* name, nlohmann::json args, delivery deliver);
  void hand_over(operation* op, answer a);
  void post(operation* op);
  void forget(operation* op);

  async::event_queue& queue_;
  wstring url_;
  std::deque<call> calls_;
  std::map<std::string, std::deque<answer>> scripted_;
  // Owned; each lives until it is released and its answer delivered or suppressed.
  std::vector<operation*> operations_;
};

}  // namespace varnex::test
