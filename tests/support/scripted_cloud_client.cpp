#include "scripted_cloud_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/utf8.h"

namespace varnex::test {

namespace {

using nlohmann::json;

std::string u8(const wstring& text) {
  return to_utf8(text);
}

// Content as a string when it is UTF-8 text, otherwise as its byte values, so the record
// can always be printed.
json text_of(const net::cloud_client::bytes& content) {
  std::string text(content.begin(), content.end());
  if (is_valid_utf8(text)) return text;
  return json(std::vector<int>(content.begin(), content.end()));
}

json optional_text(const std::optional<wstring>& text) {
  return text ? json(u8(*text)) : json();
}

json action_args(const net::cloud_client::user_action& action) {
  return {{"id", action.id},
          {"name", u8(action.name)},
          {"prompt", u8(action.prompt)},
          {"data", action.data}};
}

}  // namespace

// One call's side of the handle: the caller owes it one cancel and one release; it goes
// once it is released and its answer has been delivered or suppressed.
class scripted_cloud_client::operation : public async::abstract_async_operation {
 public:
  operation(scripted_cloud_client* client, std::size_t index, std::string name, delivery deliver)
      : client(client), index(index), name(std::move(name)), deliver_(std::move(deliver)) {}

  void cancel() override {
    if (cancelled || delivered) return;
    cancelled = true;
    posted.reset();
    if (client) client->calls_[index].cancelled = client->calls_[index].answered = true;
  }

  void release_operation() override {
    released = true;
    if (cancelled || delivered || !client) destroy();
  }

  void deliver() {
    delivered = true;
    if (client) client->calls_[index].answered = true;
    const answer given = std::move(*taken);
    const delivery deliver = std::move(deliver_);
    if (released) destroy();
    deliver(given);
  }

  void destroy() {
    if (client) client->forget(this);
    delete this;
  }

  scripted_cloud_client* client;
  const std::size_t index;
  const std::string name;
  std::optional<answer> taken;  // the answer this call got, until delivered
  async::operation_handle posted;
  bool cancelled = false;
  bool released = false;
  bool delivered = false;

 private:
  delivery deliver_;
};

scripted_cloud_client::scripted_cloud_client(async::event_queue& queue) : queue_(queue) {}

scripted_cloud_client::~scripted_cloud_client() {
  for (operation* op : std::exchange(operations_, {})) {
    op->client = nullptr;
    op->posted.reset();
    if (op->released) delete op;
  }
}

void scripted_cloud_client::script(const std::string& name, answer a) {
  auto it = std::find_if(operations_.begin(), operations_.end(), [&](const operation* op) {
    return op->name == name && !op->taken && !op->cancelled;
  });
  if (it != operations_.end())
    hand_over(*it, std::move(a));
  else
    scripted_[name].push_back(std::move(a));
}

bool scripted_cloud_client::release(const std::string& name) {
  for (operation* op : operations_) {
    if (op->name == name && op->taken && op->taken->held && !op->cancelled) {
      op->taken->held = false;
      post(op);
      return true;
    }
  }
  return false;
}

std::vector<scripted_cloud_client::call> scripted_cloud_client::calls_of(
    const std::string& name) const {
  std::vector<call> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [&](const call& c) { return c.operation == name; });
  return out;
}

std::vector<std::string> scripted_cloud_client::operations() const {
  std::vector<std::string> out;
  for (const call& c : calls_)
    out.push_back(c.operation);
  return out;
}

std::size_t scripted_cloud_client::waiting(const std::string& name) const {
  return std::count_if(operations_.begin(), operations_.end(), [&](const operation* op) {
    return op->name == name && !op->cancelled && !op->delivered && (!op->taken || op->taken->held);
  });
}

template <typename T>
net::cloud_client::handle scripted_cloud_client::record(const char* name, json args,
                                                        const callback<T>& done) {
  return start(name, std::move(args), [done, name = std::string(name)](const answer& a) {
    if (a.error) return done(async::async_result<T>::failure(*a.error));
    if (const T* value = std::any_cast<T>(&a.value)) return done(*value);
    ADD_FAILURE() << "the answer scripted for " << name << " is not a " << typeid(T).name();
    done(async::async_result<T>::failure(u"scripted answer of the wrong type"));
  });
}

net::cloud_client::handle scripted_cloud_client::start(const char* name, json args,
                                                       delivery deliver) {
  calls_.push_back(call{name, std::move(args)});
  auto* op = new operation(this, calls_.size() - 1, name, std::move(deliver));
  operations_.push_back(op);
  auto& queued = scripted_[name];
  if (!queued.empty()) {
    answer a = std::move(queued.front());
    queued.pop_front();
    hand_over(op, std::move(a));
  }
  return handle(op);
}

void scripted_cloud_client::hand_over(operation* op, answer a) {
  op->taken = std::move(a);
  if (!op->taken->held) post(op);
}

void scripted_cloud_client::post(operation* op) {
  op->posted = queue_.post_action([op] { op->deliver(); });
}

void scripted_cloud_client::forget(operation* op) {
  std::erase(operations_, op);
}

const wstring& scripted_cloud_client::url() const {
  return url_;
}

void scripted_cloud_client::set_url(const wstring& url) {
  url_ = url;
  calls_.push_back(call{"set_url", {{"url", u8(url)}}, true});
}

void scripted_cloud_client::set_user(const wstring& login) {
  calls_.push_back(call{"set_user", {{"login", u8(login)}}, true});
}

void scripted_cloud_client::set_api_key(const wstring& key) {
  calls_.push_back(call{"set_api_key", {{"key", u8(key)}}, true});
}

net::cloud_client::handle scripted_cloud_client::create_chat(const callback<wstring>& done) {
  return record("create_chat", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::send_chat_message(const wstring& chat_id,
                                                                   const wstring& text,
                                                                   const callback<wstring>& done) {
  return record("send_chat_message", {{"chat_id", u8(chat_id)}, {"text", u8(text)}}, done);
}

net::cloud_client::handle scripted_cloud_client::send_tools_message(
    const wstring& chat_id, const wstring& text, access_mode mode,
    const callback<tools_message_response>& done) {
  return record("send_tools_message",
                {{"chat_id", u8(chat_id)}, {"text", u8(text)}, {"mode", static_cast<int>(mode)}},
                done);
}

net::cloud_client::handle scripted_cloud_client::send_tools_result(
    const wstring& chat_id, const std::string& call_id, const wstring& tool_name,
    const wstring& tool_output, access_mode mode, const callback<tools_message_response>& done) {
  return record("send_tools_result",
                {{"chat_id", u8(chat_id)},
                 {"call_id", call_id},
                 {"tool_name", u8(tool_name)},
                 {"tool_output", u8(tool_output)},
                 {"mode", static_cast<int>(mode)}},
                done);
}

net::cloud_client::handle scripted_cloud_client::send_ex_message(
    const wstring& chat_id, const wstring& text, const wstring& instructions,
    const nlohmann::ordered_json& tools, bool use_conversation_context,
    const callback<tools_message_response>& done) {
  return record("send_ex_message",
                {{"chat_id", u8(chat_id)},
                 {"text", u8(text)},
                 {"instructions", u8(instructions)},
                 {"tools", tools.dump(-1, ' ', false, json::error_handler_t::replace)},
                 {"use_context", use_conversation_context}},
                done);
}

net::cloud_client::handle scripted_cloud_client::send_ex_result(
    const wstring& chat_id, const std::string& call_id, const wstring& tool_name,
    const wstring& tool_output, const wstring& instructions, const nlohmann::ordered_json& tools,
    const callback<tools_message_response>& done) {
  return record("send_ex_result",
                {{"chat_id", u8(chat_id)},
                 {"call_id", call_id},
                 {"tool_name", u8(tool_name)},
                 {"tool_output", u8(tool_output)},
                 {"instructions", u8(instructions)},
                 {"tools", tools.dump(-1, ' ', false, json::error_handler_t::replace)}},
                done);
}

net::cloud_client::handle scripted_cloud_client::get_chat_log(
    const wstring& chat_id, const callback<std::vector<chat_message>>& done) {
  return record("get_chat_log", {{"chat_id", u8(chat_id)}}, done);
}

net::cloud_client::handle scripted_cloud_client::delete_chat(const wstring& chat_id,
                                                             const callback<bool>& done) {
  return record("delete_chat", {{"chat_id", u8(chat_id)}}, done);
}

net::cloud_client::handle scripted_cloud_client::get_me(const callback<user_info>& done) {
  return record("get_me", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::try_get_me(
    const callback<try_get_me_result>& done) {
  return record("try_get_me", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::update_user_info(const user_profile& profile,
                                                                  const callback<user_info>& done) {
  return record("update_user_info", {{"name", u8(profile.name)}}, done);
}

net::cloud_client::handle scripted_cloud_client::save_user_settings(
    const nlohmann::json& settings, const callback<nlohmann::json>& done) {
  return record("save_user_settings", {{"settings", settings}}, done);
}

net::cloud_client::handle scripted_cloud_client::register_user(const wstring& email,
                                                               const wstring& name,
                                                               const wstring& password,
                                                               const wstring& invite_code,
                                                               const callback<wstring>& done) {
  return record("register_user",
                {{"email", u8(email)},
                 {"name", u8(name)},
                 {"password", u8(password)},
                 {"invite_code", u8(invite_code)}},
                done);
}

net::cloud_client::handle scripted_cloud_client::verify_email(const wstring& code,
                                                              const callback<bool>& done) {
  return record("verify_email", {{"code", u8(code)}}, done);
}

net::cloud_client::handle scripted_cloud_client::resend_verification_email(
    const callback<bool>& done) {
  return record("resend_verification_email", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::reset_api_key(const callback<wstring>& done) {
  return record("reset_api_key", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::login(
    const wstring& email, const wstring& password, const callback<std::optional<wstring>>& done) {
  return record("login", {{"email", u8(email)}, {"password", u8(password)}}, done);
}

net::cloud_client::handle scripted_cloud_client::oauth_exchange(
    const wstring& code, const callback<oauth_credentials>& done) {
  return record("oauth_exchange", {{"code", u8(code)}}, done);
}

net::cloud_client::handle scripted_cloud_client::link_oauth_identity(const wstring& code,
                                                                     const callback<bool>& done) {
  return record("link_oauth_identity", {{"code", u8(code)}}, done);
}

net::cloud_client::handle scripted_cloud_client::logout(const callback<bool>& done) {
  return record("logout", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::request_password_recovery(
    const wstring& email, const callback<bool>& done) {
  return record("request_password_recovery", {{"email", u8(email)}}, done);
}

net::cloud_client::handle scripted_cloud_client::reset_password(
    const wstring& code, const wstring& password, const callback<password_reset_result>& done) {
  return record("reset_password", {{"code", u8(code)}, {"password", u8(password)}}, done);
}

net::cloud_client::handle scripted_cloud_client::change_password(const wstring& password,
                                                                 const callback<bool>& done) {
  return record("change_password", {{"password", u8(password)}}, done);
}

net::cloud_client::handle scripted_cloud_client::create_action(const user_action& action,
                                                               const callback<user_action>& done) {
  return record("create_action", action_args(action), done);
}

net::cloud_client::handle scripted_cloud_client::list_actions(
    const callback<std::vector<user_action>>& done) {
  return record("list_actions", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::update_action(const user_action& action,
                                                               const callback<user_action>& done) {
  return record("update_action", action_args(action), done);
}

net::cloud_client::handle scripted_cloud_client::update_actions_batch(
    const std::vector<user_action>& actions, const callback<std::vector<user_action>>& done) {
  json list = json::array();
  for (const user_action& a : actions)
    list.push_back(action_args(a));
  return record("update_actions_batch", {{"actions", std::move(list)}}, done);
}

net::cloud_client::handle scripted_cloud_client::delete_action(std::int32_t id,
                                                               const callback<bool>& done) {
  return record("delete_action", {{"id", id}}, done);
}

net::cloud_client::handle scripted_cloud_client::execute_action(std::int32_t id,
                                                                const wstring& text,
                                                                const callback<wstring>& done) {
  return record("execute_action", {{"id", id}, {"text", u8(text)}}, done);
}

net::cloud_client::handle scripted_cloud_client::get_documents(
    const callback<std::vector<document>>& done) {
  return record("get_documents", json::object(), done);
}

net::cloud_client::handle scripted_cloud_client::create_document(const wstring& name,
                                                                 const bytes& content,
                                                                 const std::string& content_type,
                                                                 const callback<document>& done) {
  return record("create_document",
                {{"name", u8(name)}, {"content", text_of(content)}, {"content_type", content_type}},
                done);
}

net::cloud_client::handle scripted_cloud_client::load_document(std::int32_t id,
                                                               const callback<bytes>& done) {
  return record("load_document", {{"id", id}}, done);
}

net::cloud_client::handle scripted_cloud_client::update_document(std::int32_t id,
                                                                 std::optional<wstring> name,
                                                                 std::optional<wstring> chat_id,
                                                                 const callback<document>& done) {
  return record("update_document",
                {{"id", id}, {"name", optional_text(name)}, {"chat_id", optional_text(chat_id)}},
                done);
}

net::cloud_client::handle scripted_cloud_client::save_document(std::int32_t id, const wstring& name,
                                                               const bytes& content,
                                                               const std::string& content_type,
                                                               const callback<document>& done) {
  return record("save_document",
                {{"id", id},
                 {"name", u8(name)},
                 {"content", text_of(content)},
                 {"content_type", content_type}},
                done);
}

net::cloud_client::handle scripted_cloud_client::delete_document(std::int32_t id,
                                                                 const callback<bool>& done) {
  return record("delete_document", {{"id", id}}, done);
}

}  // namespace varnex::test
