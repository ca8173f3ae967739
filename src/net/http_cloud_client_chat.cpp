// The plain chat operations: open a chat, send a message without tools, read a chat's log.
// Chat ids come from server replies and the settings store, so each is percent-encoded as
// one path segment; ordinary ids keep their form.

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;

// The first of the keys that holds a string, if any.
const std::string* first_string(const json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) return &it->get_ref<const std::string&>();
  }
  return nullptr;
}

rest::read_result<wstring> read_answer(const json& reply) {
  auto answer = rest::get_string(reply, "answer");
  if (!answer) return std::unexpected(std::move(answer.error()));
  return rest::from_utf8(*answer);
}

}  // namespace

namespace rest {

read_result<wstring> parse_create_chat_response(const json& reply) {
  if (reply.is_object()) {
    if (const std::string* id = first_string(reply, {"chat_id", "chatId", "id"})) {
      return from_utf8(*id);
    }
  }
  return std::unexpected(std::string(no_chat_id_text));
}

read_result<std::vector<cloud_client::chat_message>> parse_chat_log_response(const json& reply) {
  const json* entries = nullptr;
  if (reply.is_array()) {
    entries = &reply;
  } else if (reply.is_object()) {
    const auto it = reply.find("messages");
    if (it != reply.end() && it->is_array()) entries = &*it;
  }
  if (!entries) return std::unexpected(std::string(no_messages_text));

  std::vector<cloud_client::chat_message> messages;
  messages.reserve(entries->size());
  for (const json& entry : *entries) {
    auto role = get_string(entry, "role");
    if (!role) return std::unexpected(std::move(role.error()));
    const std::string* text = first_string(entry, {"text", "message", "content"});
    if (!text) return std::unexpected(std::string(no_entry_text_text));
    messages.push_back({from_utf8(*role), from_utf8(*text)});
  }
  return messages;
}

}  // namespace rest

cloud_client::handle http_cloud_client::create_chat(const callback<wstring>& done) {
  // No body and no content type of our own.
  return start(http_request_type::post, u"api/chat", common_headers(), std::string(),
               rest::json_completion<wstring>(done, rest::parse_create_chat_response));
}

cloud_client::handle http_cloud_client::send_chat_message(const wstring& chat_id,
                                                          const wstring& text,
                                                          const callback<wstring>& done) {
  json body;
  body["text"] = rest::to_utf8(text);
  return start(http_request_type::post, u"api/chat/" + rest::path_segment(chat_id) + u"/message",
               rest::with_request_id(common_post_headers()), rest::request_body(body),
               rest::json_completion<wstring>(done, read_answer));
}

cloud_client::handle http_cloud_client::get_chat_log(
    const wstring& chat_id, const callback<std::vector<chat_message>>& done) {
  return start(
      http_request_type::get, u"api/chat/" + rest::path_segment(chat_id) + u"/log",
      common_headers(), std::string(),
      rest::json_completion<std::vector<chat_message>>(done, rest::parse_chat_log_response));
}

cloud_client::handle http_cloud_client::delete_chat(const wstring& /*chat_id*/,
                                                    const callback<bool>& done) {
  // The service has no such call: answer at once, inside the call, with an empty handle.
  done(async::async_result<bool>::failure(wstring(rest::delete_chat_text)));
  return handle();
}

}  // namespace varnex::net
