/*
 * Answers HTTP requests in the shape of the OpenAI service, from answers queued beforehand. The
 * constructor makes answer() the handler of the HTTP server; it runs the observer, then checks
 * key, method and path in that order. The enqueue methods fill two independent queues,
 * conversation ids and replies, which answer() empties from the front, so a script need not
 * interleave the two.
 */
#include "openai_test_server.h"

#include <nlohmann/json.hpp>

namespace varnex::test {

namespace {

using nlohmann::ordered_json;

// Param and code are null in every error, so a test can tell errors apart only by status, message
// and type.
http_test_reply error_reply(int status, const std::string& message, const std::string& type) {
  const ordered_json body = {
      {"error", {{"message", message}, {"type", type}, {"param", nullptr}, {"code", nullptr}}}};
  return http_test_reply::json(status, body.dump(2));
}

}  // namespace

openai_test_server::openai_test_server() {
  // The handler captures this, so the object must stay at one address; the non-copyable http_
  // member already rules out copying and moving.
  http_.set_handler([this](const http_test_request& request) { return answer(request); });
}

void openai_test_server::enqueue_conversation(std::string id) {
  conversations_.push_back(std::move(id));
}

void openai_test_server::enqueue_message(const std::string& text) {
  enqueue_reply(http_test_reply::json(200, response_body("[" + message_item(text) + "]")));
}

void openai_test_server::enqueue_function_call(const std::string& call_id, const std::string& name,
                                               const std::string& arguments) {
  enqueue_reply(http_test_reply::json(
      200, response_body("[" + function_call_item(call_id, name, arguments) + "]")));
}

void openai_test_server::enqueue_reply(http_test_reply reply) {
  // Kept here and not in the queue of http_, which is served ahead of the handler and would bypass
  // the observer and the key check.
  responses_.push_back(std::move(reply));
}

// The text must be a valid JSON array, brackets included, because parse throws on malformed input.
// Id, times and token counts are constants, so two responses differ only in their output.
std::string openai_test_server::response_body(const std::string& output_items) {
  ordered_json body = {
      {"id", "resp_68af4030592c81938ec0a5fbab4a3e9f"},
      {"object", "response"},
      {"created_at", 1756315696},
      {"status", "completed"},
      {"background", false},
      {"conversation", {{"id", "conv_68af402f"}}},
      {"error", nullptr},
      {"incomplete_details", nullptr},
      {"instructions", nullptr},
      {"max_output_tokens", nullptr},
      {"model", "gpt-5.1-2025-11-13"},
      {"output", ordered_json::parse(output_items)},
      {"parallel_tool_calls", false},
      {"previous_response_id", nullptr},
      {"reasoning", {{"effort", "none"}, {"summary", nullptr}}},
      {"store", true},
      {"temperature", 1.0},
      {"text", {{"format", {{"type", "text"}}}, {"verbosity", "medium"}}},
      {"tool_choice", "auto"},
      {"tools", ordered_json::array()},
      {"top_p", 1.0},
      {"truncation", "disabled"},
      {"usage",
       {{"input_tokens", 81},
        {"input_tokens_details", {{"cached_tokens", 0}}},
        {"output_tokens", 19},
        {"output_tokens_details", {{"reasoning_tokens", 0}}},
        {"total_tokens", 100}}},
      {"user", nullptr},
      {"metadata", ordered_json::object()},
  };
  return body.dump(2);
}

std::string openai_test_server::message_item(const std::string& text) {
  // The extra braces around the content part make it an array of one object; with one pair fewer
  // it would become a plain object.
  const ordered_json item = {
      {"id", "msg_68af4033b9148193b7a4b3d4c8f4ac0e"},
      {"type", "message"},
      {"status", "completed"},
      {"content",
       {{{"type", "output_text"},
         {"annotations", ordered_json::array()},
         {"logprobs", ordered_json::array()},
         {"text", text}}}},
      {"role", "assistant"},
  };
  return item.dump();
}

std::string openai_test_server::function_call_item(const std::string& call_id,
                                                   const std::string& name,
                                                   const std::string& arguments) {
  // The arguments stay a string and are not parsed: {} goes out as "arguments":"{}", so malformed
  // arguments can be scripted too.
  const ordered_json item = {
      {"id", "fc_68af4031d2c48193a2b1e2f4c5d6e7f8"},
      {"type", "function_call"},
      {"status", "completed"},
      {"arguments", arguments},
      {"call_id", call_id},
      {"name", name},
  };
  return item.dump();
}

bool openai_test_server::has_required_key(const http_test_request& request) const {
  // An absent header yields an empty optional, which never equals the string, so a request without
  // Authorization fails once a key is set.
  return !key_ || request.header("Authorization") == "Bearer " + *key_;
}

http_test_reply openai_test_server::answer(const http_test_request& request) {
  // Runs before the checks, so the observer also sees requests that are then refused.
  if (observer_) observer_(request);
  if (!has_required_key(request))
    return error_reply(401, "Incorrect API key provided.", "invalid_request_error");
  if (request.method != "POST")
    return error_reply(405, "Method not allowed.", "invalid_request_error");
  if (request.path() == "/v1/conversations") {
    // The count advances even when a queued id replaces the default: with one id queued, the
    // second conversation is "conv_2".
    std::string id = "conv_" + std::to_string(++conversation_count_);
    if (!conversations_.empty()) {
      id = std::move(conversations_.front());
      conversations_.pop_front();
    }
    const ordered_json body = {{"id", id},
                               {"object", "conversation"},
                               {"created_at", 1756315695},
                               {"metadata", ordered_json::object()}};
    return http_test_reply::json(200, body.dump(2));
  }
  if (request.path() == "/v1/responses") {
    if (responses_.empty())
      return error_reply(500, "No answer is scripted for this request.", "server_error");
    // Moved out before the pop destroys the element. Requests refused above never get here, so
    // they use up no scripted answer.
    http_test_reply reply = std::move(responses_.front());
    responses_.pop_front();
    return reply;
  }
  return error_reply(404, "Invalid URL (POST " + request.path() + ")", "invalid_request_error");
}

}  // namespace varnex::test
