#pragma once

#include <cstdint>
#include <vector>

#include "core/async/event_queue.h"
#include "net/cloud_client.h"

namespace varnex::net {

// The cloud service in memory, for running the whole program without a network: it accepts
// every credential, starts from demo documents and actions, and answers every operation on a
// later turn of the event queue. Each operation changes the stored state at the call and
// hands back copies taken then; a reply never refers back to the client, so one still
// pending when the client goes runs harmlessly. Nothing is logged or written to disk.
class fake_cloud_client : public cloud_client {
 public:
  // One stored document; the record's size always equals the content's length.
  struct doc_entry {
    document record;
    bytes content;
  };

  explicit fake_cloud_client(async::event_queue& queue);
  ~fake_cloud_client() override;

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
  // Posts a reply that hands `value` (copied now) to `done` on a later turn.
  template <typename T>
  handle reply(const callback<T>& done, T value);
  template <typename T>
  handle fail(const callback<T>& done, const wstring& error);

  user_info demo_user() const;
  std::int32_t take_id();
  doc_entry* find_document(std::int32_t id);

  async::event_queue& queue_;
  wstring server_url_;
  std::int32_t next_id_ = 10;
  wstring user_name_;
  wstring recovery_email_;
  std::vector<doc_entry> documents_;
  std::vector<user_action> actions_;
};

}  // namespace varnex::net
