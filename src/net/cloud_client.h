#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex::net {

// The cloud service as the rest of the system sees it. Every asynchronous operation calls
// its callback once, later, on the GUI thread (the REST delete_chat alone answers inside the
// call); dropping the returned handle first cancels it, and the callback then never runs.
// A bool result is true on success; a failure is always an error text.
class cloud_client {
 public:
  // Nanoseconds since 1970-01-01T00:00:00 UTC; the default is that epoch.
  using time_point = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
  using bytes = std::vector<std::uint8_t>;
  template <typename T>
  using callback = std::function<void(const async::async_result<T>&)>;
  using handle = async::operation_handle;

  // One text action as the service stores it.
  struct user_action {
    std::int32_t id = 0;
    wstring name;
    wstring prompt;
    nlohmann::json data;  // everything else about the action; null when the service has none
  };

  // One cloud document, without its content.
  struct document {
    std::int32_t id = 0;
    wstring name;
    std::string content_type;  // UTF-8
    std::uint64_t size_bytes = 0;
    time_point updated_at{};
    std::optional<wstring> associated_chat_session_id;
  };

  // One entry of a chat log; the role is exactly as the service names it.
  struct chat_message {
    wstring role;
    wstring text;
  };

  // A reply of a chat step that may call a tool.
  struct tools_message_response {
    enum class response_kind { message = 0, tool_call = 1 };
    response_kind kind = response_kind::message;
    wstring text;         // the message; empty for a tool call
    wstring tool_name;    // empty for a message
    std::string call_id;  // UTF-8, returned unchanged with the tool's output
    wstring arguments;    // the tool's arguments as compact JSON text
  };

  struct usage_counter {
    std::int64_t used = 0;
    std::int64_t limit = 0;
    std::int64_t remaining = 0;
  };

  // The signed-in user with the usage of the current period.
  struct user_info {
    std::int32_t id = 0;
    wstring email;  // also the user login
    wstring name;
    wstring provider;
    wstring role;
    bool email_verified = true;
    nlohmann::json settings;  // the user's settings object; null when absent
    time_point period_from{};
    time_point period_to{};
    usage_counter ai_requests;
    usage_counter tokens;
    usage_counter document_storage;
    std::string plan;  // UTF-8
  };

  // What the user may change about the account.
  struct user_profile {
    wstring name;
  };

  struct try_get_me_result {
    enum class status_code { ok = 0, not_authorized = 1, email_not_verified = 2 };
    status_code status = status_code::ok;
    user_info info;  // in its default state unless the status is ok
  };

  // The identity a Google sign-in yields.
  struct oauth_credentials {
    wstring user_login;
    wstring user_key;
  };

  struct password_reset_result {
    enum class status_code { ok = 0, invalid_code = 1, code_expired = 2 };
    wstring user_login;  // empty unless the status is ok
    wstring user_key;    // empty unless the status is ok
    status_code status = status_code::ok;
  };

  // The open document's access granted to the service-side assistant.
  enum class access_mode { none = 0, read = 1, write = 2 };

  virtual ~cloud_client() = default;

  // Plain members. A change applies to requests started after it.
  virtual const wstring& url() const = 0;
  virtual void set_url(const wstring& url) = 0;
  virtual void set_user(const wstring& login) = 0;
  virtual void set_api_key(const wstring& key) = 0;

  // Chats.
  virtual handle create_chat(const callback<wstring>& done) = 0;
  virtual handle send_chat_message(const wstring& chat_id, const wstring& text,
                                   const callback<wstring>& done) = 0;
  virtual handle send_tools_message(const wstring& chat_id, const wstring& text, access_mode mode,
                                    const callback<tools_message_response>& done) = 0;
  virtual handle send_tools_result(const wstring& chat_id, const std::string& call_id,
                                   const wstring& tool_name, const wstring& tool_output,
                                   access_mode mode,
                                   const callback<tools_message_response>& done) = 0;
  virtual handle send_ex_message(const wstring& chat_id, const wstring& text,
                                 const wstring& instructions, const nlohmann::ordered_json& tools,
                                 bool use_conversation_context,
                                 const callback<tools_message_response>& done) = 0;
  virtual handle send_ex_result(const wstring& chat_id, const std::string& call_id,
                                const wstring& tool_name, const wstring& tool_output,
                                const wstring& instructions, const nlohmann::ordered_json& tools,
                                const callback<tools_message_response>& done) = 0;
  virtual handle get_chat_log(const wstring& chat_id,
                              const callback<std::vector<chat_message>>& done) = 0;
  virtual handle delete_chat(const wstring& chat_id, const callback<bool>& done) = 0;

  // The signed-in user.
  virtual handle get_me(const callback<user_info>& done) = 0;
  virtual handle try_get_me(const callback<try_get_me_result>& done) = 0;
  virtual handle update_user_info(const user_profile& profile, const callback<user_info>& done) = 0;
  virtual handle save_user_settings(const nlohmann::json& settings,
                                    const callback<nlohmann::json>& done) = 0;

  // The account.
  virtual handle register_user(const wstring& email, const wstring& name, const wstring& password,
                               const wstring& invite_code, const callback<wstring>& done) = 0;
  virtual handle verify_email(const wstring& code, const callback<bool>& done) = 0;
  virtual handle resend_verification_email(const callback<bool>& done) = 0;
  virtual handle reset_api_key(const callback<wstring>& done) = 0;
  // An absent key means the service rejected the credentials.
  virtual handle login(const wstring& email, const wstring& password,
                       const callback<std::optional<wstring>>& done) = 0;
  virtual handle oauth_exchange(const wstring& code, const callback<oauth_credentials>& done) = 0;
  virtual handle link_oauth_identity(const wstring& code, const callback<bool>& done) = 0;
  virtual handle logout(const callback<bool>& done) = 0;
  virtual handle request_password_recovery(const wstring& email, const callback<bool>& done) = 0;
  virtual handle reset_password(const wstring& code, const wstring& password,
                                const callback<password_reset_result>& done) = 0;
  virtual handle change_password(const wstring& password, const callback<bool>& done) = 0;

  // Text actions.
  virtual handle create_action(const user_action& action, const callback<user_action>& done) = 0;
  virtual handle list_actions(const callback<std::vector<user_action>>& done) = 0;
  virtual handle update_action(const user_action& action, const callback<user_action>& done) = 0;
  virtual handle update_actions_batch(const std::vector<user_action>& actions,
                                      const callback<std::vector<user_action>>& done) = 0;
  virtual handle delete_action(std::int32_t id, const callback<bool>& done) = 0;
  virtual handle execute_action(std::int32_t id, const wstring& text,
                                const callback<wstring>& done) = 0;

  // Documents.
  virtual handle get_documents(const callback<std::vector<document>>& done) = 0;
  virtual handle create_document(const wstring& name, const bytes& content,
                                 const std::string& content_type,
                                 const callback<document>& done) = 0;
  virtual handle load_document(std::int32_t id, const callback<bytes>& done) = 0;
  virtual handle update_document(std::int32_t id, std::optional<wstring> name,
                                 std::optional<wstring> chat_id,
                                 const callback<document>& done) = 0;
  virtual handle save_document(std::int32_t id, const wstring& name, const bytes& content,
                               const std::string& content_type, const callback<document>& done) = 0;
  virtual handle delete_document(std::int32_t id, const callback<bool>& done) = 0;
};

}  // namespace varnex::net
