#pragma once

// The request bodies and reply readers of the REST cloud client's operations, defined in the
// source file of each group (account, user, chat, tools, actions, documents). Internal to the
// cloud client like http_cloud_framing.h; the tests and benchmarks read them directly.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/cloud_client.h"
#include "net/http_cloud_framing.h"

namespace varnex::net::rest {

// The header set with a fresh "Request-Id".
inline http_headers with_request_id(http_headers headers) {
  headers.emplace(request_id_header, generate_request_id());
  return headers;
}

// The first three steps of the generic completion: the transport's error text, the message
// of a failed status, or the parser's text (all wide); otherwise the parsed body.
inline std::expected<nlohmann::json, wstring> checked_reply(
    const async::async_result<http_response>& result) {
  if (!result.ok()) return std::unexpected(result.error());
  if (auto message = http_status_error(result.value())) return std::unexpected(std::move(*message));
  read_result<nlohmann::json> parsed = parse_body(result.value().body);
  if (!parsed) return std::unexpected(from_utf8(parsed.error()));
  return std::move(*parsed);
}

// The "id" and "name" that a text action and a document record both start with, read in
// that order so that the first failure is the one reported.
template <typename Record>
read_result<void> read_id_and_name(const nlohmann::json& value, Record& out) {
  const auto id = get_int(value);
  if (!id) return std::unexpected(id.error());
  out.id = *id;
  auto name = get_string(value, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  out.name = from_utf8(*name);
  return {};
}

// Walks a list reply in the container's own order: an array's elements, an object's member
// values in the byte order of their keys, nothing for null, and any other value as the one
// element. The first element that the reader refuses ends the walk with its text.
// Reader: read_result<T>(const nlohmann::json&).
template <typename T, typename Reader>
read_result<std::vector<T>> read_each(const nlohmann::json& list, Reader read) {
  std::vector<T> out;
  if (list.is_null()) return out;
  if (!list.is_array() && !list.is_object()) {
    read_result<T> one = read(list);
    if (!one) return std::unexpected(std::move(one.error()));
    out.push_back(std::move(*one));
    return out;
  }
  out.reserve(list.size());
  for (const nlohmann::json& element : list) {
    read_result<T> item = read(element);
    if (!item) return std::unexpected(std::move(item.error()));
    out.push_back(std::move(*item));
  }
  return out;
}

// Account.
inline constexpr std::string_view no_api_key_text = "response does not contain api key";
// The first of "userKey", "apiKey", "api_key" and "key" that holds a string.
read_result<wstring> parse_api_key_response(const nlohmann::json& reply);

// The current user.
// The reader fills the interface's record directly: the fields are the same.
using get_me_response = cloud_client::user_info;
// "user" with its fields (failures end the reading), then "settings" and "usage", whose
// unreadable parts keep their defaults.
read_result<get_me_response> parse_get_me_response(const nlohmann::json& reply);
// "used", "limit" and "remaining" of the member under the key; 0 for whatever is unusable.
cloud_client::usage_counter parse_usage_counter(const nlohmann::json& usage,
                                                const std::string& key);

// Chats.
inline constexpr std::string_view no_chat_id_text = "create_chat response does not contain chat id";
inline constexpr std::string_view no_messages_text =
    "chat log response does not contain messages array";
inline constexpr std::string_view no_entry_text_text =
    "chat log entry does not contain text/message/content";
inline constexpr std::u16string_view delete_chat_text = u"delete_chat is not implemented yet";
// The first of "chat_id", "chatId" and "id" that holds a string.
read_result<wstring> parse_create_chat_response(const nlohmann::json& reply);
read_result<std::vector<cloud_client::chat_message>> parse_chat_log_response(
    const nlohmann::json& reply);

// Tool-calling chat messages.
std::string_view access_mode_word(cloud_client::access_mode mode);
read_result<cloud_client::tools_message_response> parse_tools_message_response(
    const nlohmann::json& reply);

// Text actions.
struct action_payload {
  std::int32_t id = 0;
  std::int32_t order_index = 0;
  wstring name;
  wstring prompt;
  nlohmann::json data;
};
// "name", "prompt" and "data" (null for null, {} and []); never the id.
nlohmann::json action_request_json(const cloud_client::user_action& action);
read_result<action_payload> parse_action_payload(const nlohmann::json& value);
// The walked list, stably sorted by order index when asked (list) or in reply order (batch).
read_result<std::vector<cloud_client::user_action>> parse_action_list(const nlohmann::json& reply,
                                                                      bool sort_by_order_index);

// Documents.
inline constexpr std::string_view multipart_boundary_prefix = "----varnex-boundary-";
// The prefix and a fresh UUID: 56 characters.
std::string multipart_boundary();
// The two fields "name" and "file" of an upload or a save, with the name in UTF-8 as the
// value of "name" and, with '"', CR and LF percent-encoded, as the file's name.
std::string build_document_multipart_body(std::string_view boundary, wstring_view name,
                                          const cloud_client::bytes& content,
                                          std::string_view content_type);
// {"associatedChatSessionId": the id or null, "name": the name when given}.
nlohmann::json document_update_json(const std::optional<wstring>& name,
                                    const std::optional<wstring>& chat_id);
// As for the user, the reader fills the interface's record directly.
using document_payload = cloud_client::document;
read_result<document_payload> parse_document_payload(const nlohmann::json& value);
read_result<std::vector<cloud_client::document>> parse_document_list(const nlohmann::json& reply);
// A JSON number as a byte count: a fraction is cut off, and a value outside the range
// (negative, too large, not finite) is clamped to it.
std::uint64_t size_from_number(const nlohmann::json& number);

}  // namespace varnex::net::rest
