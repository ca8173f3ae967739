#pragma once

// A loopback OpenAI Responses service for tests, on the suite's HTTP server (127.0.0.1 only).
// It speaks the two calls the back end makes: "POST /v1/conversations" answers a new
// conversation, "POST /v1/responses" the next scripted answer, each in the shape that the
// public service returns (with the fields the back end does not read). Every request is
// recorded with its headers and body; with holding on, each answer waits until the test
// releases it.
//
//   varnex::test::openai_test_server server;
//   server.enqueue_function_call("call_1", "get_text", "{}");
//   server.enqueue_message("Done.");
//   openai_agent_impl impl(client, u"key", u"gpt-5.1", "conv_1", server.address());

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "http_test_server.h"

namespace varnex::test {

class openai_test_server {
 public:
  openai_test_server();

  // "http://127.0.0.1:<port>", where the back end puts its paths.
  std::string address() const { return http_.url(); }

  // The next conversation's id (by default "conv_" and a count from 1).
  void enqueue_conversation(std::string id);
  // The next answers of "/v1/responses", in order; when none is left the service answers 500.
  void enqueue_message(const std::string& text);
  void enqueue_function_call(const std::string& call_id, const std::string& name,
                             const std::string& arguments);
  void enqueue_reply(http_test_reply reply);

  // From now on a request whose "Authorization" is not "Bearer " and this key is answered
  // 401, as the public service answers a wrong key; by default every key is taken.
  void require_key(std::string key) { key_ = std::move(key); }
  // Called with every request before it is answered.
  void on_request(std::function<void(const http_test_request&)> observer) {
    observer_ = std::move(observer);
  }
  // Whether the request carries the required key (always true when none is required).
  bool has_required_key(const http_test_request& request) const;

  // A whole reply body of the public shape around the given output items (a JSON array).
  static std::string response_body(const std::string& output_items);
  static std::string message_item(const std::string& text);
  static std::string function_call_item(const std::string& call_id, const std::string& name,
                                        const std::string& arguments);

  void hold_replies(bool hold) { http_.hold_replies(hold); }
  std::size_t held_count() const { return http_.held_count(); }
  void release_held(std::size_t count = static_cast<std::size_t>(-1)) { http_.release_held(count); }

  const std::vector<http_test_request>& requests() const { return http_.requests(); }
  std::size_t request_count() const { return http_.request_count(); }

 private:
  http_test_reply answer(const http_test_request& request);

  http_test_server http_;
  std::deque<std::string> conversations_;
  std::deque<http_test_reply> responses_;
  std::size_t conversation_count_ = 0;
  std::optional<std::string> key_;
  std::function<void(const http_test_request&)> observer_;
};

}  // namespace varnex::test
