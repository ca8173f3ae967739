// The tool-calling chat messages: the extended pair, which carries the caller's own
// instructions and tool definitions in insertion order, and the access-mode pair, whose
// sorted bodies only say how much of the document the service-side assistant may use.
// Each step answers with a final message or one tool call.

#include "core/log/log.h"
#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using rest::to_utf8;
using tools_response = cloud_client::tools_message_response;

// The generic completion, with one error line on "cloud" for a transport failure (the
// error text only: bodies and headers may hold credentials or the user's text).
http_completion tools_completion(const char* operation,
                                 const cloud_client::callback<tools_response>& done) {
  const http_completion generic =
      rest::json_completion<tools_response>(done, rest::parse_tools_message_response);
  return [operation, generic](const async::async_result<http_response>& result) {
    if (!result.ok())
      VARNEX_LOG_ERROR("cloud", "{} failed: {}", operation, to_utf8(result.error()));
    generic(result);
  };
}

json access_mode_body(cloud_client::access_mode mode, json item) {
  json body;
  body["access_mode"] = std::string(rest::access_mode_word(mode));
  body["items"] = json::array({std::move(item)});
  return body;
}

wstring tools_path(const wstring& chat_id, wstring_view tail) {
  return u"api/chat/" + rest::path_segment(chat_id) + wstring(tail);
}

}  // namespace

namespace rest {

std::string_view access_mode_word(cloud_client::access_mode mode) {
  switch (mode) {
    case cloud_client::access_mode::read:
      return "read";
    case cloud_client::access_mode::write:
      return "write";
    case cloud_client::access_mode::none:
    default:
      return "none";
  }
}

read_result<tools_response> parse_tools_message_response(const json& reply) {
  auto type = get_string(reply, "type");
  if (!type) return std::unexpected(std::move(type.error()));
  tools_response out;
  if (*type == "tool_call") {
    auto tool_name = get_string(reply, "toolName");
    if (!tool_name) return std::unexpected(std::move(tool_name.error()));
    auto call_id = get_string(reply, "callId");
    if (!call_id) return std::unexpected(std::move(call_id.error()));
    const auto arguments = reply.find("arguments");
    if (arguments == reply.end()) return std::unexpected(missing_field_text("arguments"));
    out.kind = tools_response::response_kind::tool_call;
    out.tool_name = from_utf8(*tool_name);
    out.call_id = std::move(*call_id);
    out.arguments = from_utf8(arguments->dump(-1, ' ', false, json::error_handler_t::replace));
    return out;
  }
  if (*type == "message") {
    for (const char* key : {"content", "answer", "text"}) {
      const auto it = reply.find(key);
      if (it != reply.end() && it->is_string()) {
        out.text = from_utf8(it->get_ref<const std::string&>());
        break;
      }
    }
    return out;
  }
  return std::unexpected("unknown tools response type: " + *type);
}

}  // namespace rest

cloud_client::handle http_cloud_client::send_tools_message(
    const wstring& chat_id, const wstring& text, access_mode mode,
    const callback<tools_message_response>& done) {
  json item;
  item["content"] = to_utf8(text);
  item["role"] = "user";
  item["type"] = "message";
  return start(http_request_type::post, tools_path(chat_id, u"/message/tools"),
               rest::with_request_id(common_post_headers()),
               rest::request_body(access_mode_body(mode, std::move(item))),
               tools_completion("send_tools_message", done));
}

cloud_client::handle http_cloud_client::send_tools_result(
    const wstring& chat_id, const std::string& call_id, const wstring& tool_name,
    const wstring& tool_output, access_mode mode, const callback<tools_message_response>& done) {
  json item;
  item["callId"] = call_id;
  item["content"] = to_utf8(tool_output);
  item["toolName"] = to_utf8(tool_name);
  item["type"] = "tool_result";
  return start(http_request_type::post, tools_path(chat_id, u"/message/tools"),
               rest::with_request_id(common_post_headers()),
               rest::request_body(access_mode_body(mode, std::move(item))),
               tools_completion("send_tools_result", done));
}

cloud_client::handle http_cloud_client::send_ex_message(
    const wstring& chat_id, const wstring& text, const wstring& instructions,
    const nlohmann::ordered_json& tools, bool use_conversation_context,
    const callback<tools_message_response>& done) {
  ordered_json body;
  body["text"] = to_utf8(text);
  body["instructions"] = to_utf8(instructions);
  body["tools"] = tools;
  body["useConversationContext"] = use_conversation_context;
  return start(http_request_type::post, tools_path(chat_id, u"/message_ex"),
               rest::with_request_id(common_post_headers()), rest::request_body(body),
               tools_completion("send_ex_message", done));
}

cloud_client::handle http_cloud_client::send_ex_result(
    const wstring& chat_id, const std::string& call_id, const wstring& tool_name,
    const wstring& tool_output, const wstring& instructions, const nlohmann::ordered_json& tools,
    const callback<tools_message_response>& done) {
  ordered_json item;
  item["type"] = "tool_result";
  item["callId"] = call_id;
  item["toolName"] = to_utf8(tool_name);
  item["content"] = to_utf8(tool_output);
  ordered_json body;
  body["instructions"] = to_utf8(instructions);
  body["tools"] = tools;
  body["items"] = ordered_json::array({std::move(item)});
  return start(http_request_type::post, tools_path(chat_id, u"/message_ex"),
               rest::with_request_id(common_post_headers()), rest::request_body(body),
               tools_completion("send_ex_result", done));
}

}  // namespace varnex::net
