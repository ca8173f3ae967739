#include "net/fake/fake_cloud_client.h"

#include <algorithm>
#include <string>
#include <utility>

#include "net/fake/fake_seed_data.h"

namespace varnex::net {

namespace {

// Nothing here is a real secret: these are the fixed keys that fake sessions and the test
// suite rely on, handed out whatever credentials are given.
constexpr char16_t register_key[] = u"mock-tok-val-7305918264738291";
constexpr char16_t reset_api_key_value[] = u"mock-tok-val-4826395017364852";
constexpr char16_t login_key[] = u"mock-tok-val-entry5829374615283";
constexpr char16_t oauth_key[] = u"mock-tok-val-grant6142837592648";
constexpr char16_t password_reset_key[] = u"mock-tok-val-renew3958271640583";

// Reserved names: neither reaches a real server or mailbox.
constexpr char16_t initial_url[] = u"fake://cloud.penlark.invalid/api";
constexpr char16_t demo_email[] = u"demo@penlark.invalid";
constexpr char16_t google_email[] = u"google.user@penlark.invalid";

constexpr std::size_t quoted_action_text = 40;

cloud_client::tools_message_response message_reply(wstring text) {
  cloud_client::tools_message_response reply;
  reply.text = std::move(text);
  return reply;
}

}  // namespace

fake_cloud_client::fake_cloud_client(async::event_queue& queue)
    : queue_(queue),
      server_url_(initial_url),
      user_name_(u"Demo User"),
      documents_(fake_seed_documents()),
      actions_(fake_seed_actions()) {}

fake_cloud_client::~fake_cloud_client() = default;

template <typename T>
cloud_client::handle fake_cloud_client::reply(const callback<T>& done, T value) {
  return queue_.post_action([done, value = std::move(value)] { done(value); });
}

template <typename T>
cloud_client::handle fake_cloud_client::fail(const callback<T>& done, const wstring& error) {
  return queue_.post_action(
      [done, result = async::async_result<T>::failure(error)] { done(result); });
}

cloud_client::user_info fake_cloud_client::demo_user() const {
  user_info user;
  user.id = 1;
  user.email = demo_email;
  user.name = user_name_;
  user.provider = u"email";
  user.role = u"user";
  user.email_verified = true;
  return user;
}

std::int32_t fake_cloud_client::take_id() {
  return next_id_++;
}

fake_cloud_client::doc_entry* fake_cloud_client::find_document(std::int32_t id) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [id](const doc_entry& e) { return e.record.id == id; });
  return it == documents_.end() ? nullptr : &*it;
}

const wstring& fake_cloud_client::url() const {
  return server_url_;
}

void fake_cloud_client::set_url(const wstring& url) {
  server_url_ = url;
}

void fake_cloud_client::set_user(const wstring&) {}

void fake_cloud_client::set_api_key(const wstring&) {}

cloud_client::handle fake_cloud_client::create_chat(const callback<wstring>& done) {
  return reply(done, u"fake-chat-" + widen_bytes(std::to_string(take_id())));
}

cloud_client::handle fake_cloud_client::send_chat_message(const wstring&, const wstring&,
                                                          const callback<wstring>& done) {
  return reply<wstring>(done,
                        u"This is a fake AI response. In a real session I would analyze your "
                        u"text and provide helpful suggestions.");
}

cloud_client::handle fake_cloud_client::send_tools_message(
    const wstring&, const wstring&, access_mode, const callback<tools_message_response>& done) {
  return reply(done, message_reply(u"This is a fake tools response."));
}

cloud_client::handle fake_cloud_client::send_tools_result(
    const wstring&, const std::string&, const wstring&, const wstring&, access_mode,
    const callback<tools_message_response>& done) {
  return reply(done, message_reply(u"Tool result acknowledged by fake client."));
}

cloud_client::handle fake_cloud_client::send_ex_message(
    const wstring&, const wstring&, const wstring&, const nlohmann::ordered_json&, bool,
    const callback<tools_message_response>& done) {
  return reply(done, message_reply(u"This is a fake ex-message response."));
}

cloud_client::handle fake_cloud_client::send_ex_result(
    const wstring&, const std::string&, const wstring&, const wstring&, const wstring&,
    const nlohmann::ordered_json&, const callback<tools_message_response>& done) {
  return reply(done, message_reply(u"Tool result acknowledged by fake ex client."));
}

cloud_client::handle fake_cloud_client::get_chat_log(
    const wstring&, const callback<std::vector<chat_message>>& done) {
  return reply(done, std::vector<chat_message>{
                         {u"user", u"Hello, can you help me edit this document?"},
                         {u"assistant",
                          u"Of course! I am your fake AI assistant. What would you like to do?"},
                     });
}

cloud_client::handle fake_cloud_client::delete_chat(const wstring&, const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::get_me(const callback<user_info>& done) {
  return reply(done, demo_user());
}

cloud_client::handle fake_cloud_client::try_get_me(const callback<try_get_me_result>& done) {
  return reply(done, try_get_me_result{try_get_me_result::status_code::ok, demo_user()});
}

cloud_client::handle fake_cloud_client::update_user_info(const user_profile& profile,
                                                         const callback<user_info>& done) {
  user_name_ = profile.name;
  return reply(done, demo_user());
}

cloud_client::handle fake_cloud_client::save_user_settings(const nlohmann::json& settings,
                                                           const callback<nlohmann::json>& done) {
  return reply(done, settings);
}

cloud_client::handle fake_cloud_client::register_user(const wstring&, const wstring&,
                                                      const wstring&, const wstring&,
                                                      const callback<wstring>& done) {
  return reply<wstring>(done, register_key);
}

cloud_client::handle fake_cloud_client::verify_email(const wstring&, const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::resend_verification_email(const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::reset_api_key(const callback<wstring>& done) {
  return reply<wstring>(done, reset_api_key_value);
}

cloud_client::handle fake_cloud_client::login(const wstring&, const wstring&,
                                              const callback<std::optional<wstring>>& done) {
  return reply(done, std::optional<wstring>(login_key));
}

cloud_client::handle fake_cloud_client::oauth_exchange(const wstring&,
                                                       const callback<oauth_credentials>& done) {
  return reply(done, oauth_credentials{google_email, oauth_key});
}

cloud_client::handle fake_cloud_client::link_oauth_identity(const wstring&,
                                                            const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::logout(const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::request_password_recovery(const wstring& email,
                                                                  const callback<bool>& done) {
  recovery_email_ = email;
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::reset_password(
    const wstring&, const wstring&, const callback<password_reset_result>& done) {
  return reply(done, password_reset_result{recovery_email_, password_reset_key,
                                           password_reset_result::status_code::ok});
}

cloud_client::handle fake_cloud_client::change_password(const wstring&,
                                                        const callback<bool>& done) {
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::create_action(const user_action& action,
                                                      const callback<user_action>& done) {
  user_action stored = action;
  stored.id = take_id();
  actions_.push_back(stored);
  return reply(done, std::move(stored));
}

cloud_client::handle fake_cloud_client::list_actions(
    const callback<std::vector<user_action>>& done) {
  return reply(done, actions_);
}

cloud_client::handle fake_cloud_client::update_action(const user_action& action,
                                                      const callback<user_action>& done) {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [&](const user_action& a) { return a.id == action.id; });
  if (it == actions_.end()) return fail(done, u"Action not found");
  it->name = action.name;
  it->prompt = action.prompt;
  it->data = action.data;
  return reply(done, *it);
}

cloud_client::handle fake_cloud_client::update_actions_batch(
    const std::vector<user_action>& actions, const callback<std::vector<user_action>>& done) {
  actions_ = actions;
  return reply(done, actions);
}

cloud_client::handle fake_cloud_client::delete_action(std::int32_t id, const callback<bool>& done) {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [id](const user_action& a) { return a.id == id; });
  if (it != actions_.end()) actions_.erase(it);
  return reply(done, true);
}

cloud_client::handle fake_cloud_client::execute_action(std::int32_t, const wstring& text,
                                                       const callback<wstring>& done) {
  return reply(done, u"[Fake action result for: " + text.substr(0, quoted_action_text) + u"...]");
}

cloud_client::handle fake_cloud_client::get_documents(const callback<std::vector<document>>& done) {
  std::vector<document> records;
  records.reserve(documents_.size());
  for (const doc_entry& e : documents_)
    records.push_back(e.record);
  return reply(done, std::move(records));
}

cloud_client::handle fake_cloud_client::create_document(const wstring& name, const bytes& content,
                                                        const std::string& content_type,
                                                        const callback<document>& done) {
  doc_entry entry;
  entry.record.id = take_id();
  entry.record.name = name;
  entry.record.content_type = content_type;
  entry.record.size_bytes = content.size();
  entry.record.updated_at =
      std::chrono::time_point_cast<time_point::duration>(std::chrono::system_clock::now());
  entry.content = content;
  documents_.push_back(std::move(entry));
  return reply(done, documents_.back().record);
}

cloud_client::handle fake_cloud_client::load_document(std::int32_t id,
                                                      const callback<bytes>& done) {
  const doc_entry* entry = find_document(id);
  if (!entry) return fail(done, u"Document not found");
  return reply(done, entry->content);
}

cloud_client::handle fake_cloud_client::update_document(std::int32_t id,
                                                        std::optional<wstring> name,
                                                        std::optional<wstring> chat_id,
                                                        const callback<document>& done) {
  doc_entry* entry = find_document(id);
  if (!entry) return fail(done, u"Document not found");
  if (name) entry->record.name = std::move(*name);
  if (chat_id) entry->record.associated_chat_session_id = std::move(chat_id);
  return reply(done, entry->record);
}

cloud_client::handle fake_cloud_client::save_document(std::int32_t id, const wstring& name,
                                                      const bytes& content,
                                                      const std::string& content_type,
                                                      const callback<document>& done) {
  doc_entry* entry = find_document(id);
  if (!entry) return fail(done, u"Document not found");
  entry->record.name = name;
  entry->record.content_type = content_type;
  entry->record.size_bytes = content.size();
  entry->content = content;
  return reply(done, entry->record);
}

cloud_client::handle fake_cloud_client::delete_document(std::int32_t id,
                                                        const callback<bool>& done) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [id](const doc_entry& e) { return e.record.id == id; });
  if (it != documents_.end()) documents_.erase(it);
  return reply(done, true);
}

}  // namespace varnex::net
