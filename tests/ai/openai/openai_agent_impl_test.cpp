// The OpenAI back end end to end: through the Qt network back end over real HTTP against the
// suite's loopback service on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/agent.h"
#include "ai/backend_test_support.h"
#include "ai/openai/openai_agent_impl.h"
#include "http/http_client.h"
#include "http/log_capture.h"
#include "http/qt_http_client_impl.h"
#include "openai_test_server.h"

namespace varnex::test {
namespace {

using ai::openai::openai_agent_impl;
using nlohmann::ordered_json;
using testing::HasSubstr;
using testing::Not;

// The default key of both helpers below. Its text is distinctive enough to be searched for in
// header values and log lines.
const wstring key = u"sk-test-0123456789";

// Members are destroyed in reverse order, so the loop and the client go before the server they
// talk to. Back ends and handles are locals of the tests and are gone before any of the three.
class openai_agent_impl_test : public testing::Test {
 protected:
  // Builds a back end on a conversation id that is simply handed in, with no request to the
  // server. A test that starts here finds its first step at request index 0, while after open()
  // index 0 is the creation of the conversation and the first step is index 1.
  std::unique_ptr<openai_agent_impl> backend(std::string conversation = "conv_1",
                                             const wstring& api_key = key) {
    return std::make_unique<openai_agent_impl>(client, api_key, u"gpt-5.1", std::move(conversation),
                                               server.address());
  }

  // Runs the loop until the step has its result and returns it as one string, for example "text
  // ok" or "error Invalid model.", so that success and failure are checked by the same comparison.
  std::string step(openai_agent_impl& impl, std::unique_ptr<ai::agent_request> request,
                   const std::vector<const tools::abstract_tool_def*>& defs = {},
                   const wstring& instructions = u"", bool use_context = true) {
    return run_step(loop, impl, std::move(request), defs, instructions, use_context);
  }
  std::string message(openai_agent_impl& impl, const wstring& text) {
    return step(impl, std::make_unique<ai::message_request>(text));
  }

  // Opens a conversation and waits for the back end or the failure.
  std::unique_ptr<openai_agent_impl> open(const wstring& api_key = key) {
    std::optional<openai_agent_impl::agent_result> got;
    // The handle stays in a named local until the wait below is over. Resetting a handle drops its
    // callback, as the cancellation tests show, so a discarded one could leave the wait without a
    // result.
    async::operation_handle handle = openai_agent_impl::start_new_conversation(
        client, api_key, u"gpt-5.1",
        [&got](const openai_agent_impl::agent_result& r) {
          // The value is a move-only pointer and the callback sees its result through a const
          // reference, so the pointer is moved out of it and wrapped in a new result that outlives
          // the callback. The error text can just be copied.
          got = r.ok() ? openai_agent_impl::agent_result::success(
                             std::move(const_cast<openai_agent_impl::agent_result&>(r)).value())
                       : openai_agent_impl::agent_result::failure(r.error());
        },
        server.address());
    // The callback must not run inside the call itself. It arrives once the loop runs, so callers
    // can store the handle first.
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(run_until(loop, [&] { return got.has_value(); }));
    // Null stands for both a failure and a result that never came, so tests check the pointer
    // before they use it.
    if (!got || !got->ok()) return nullptr;
    return std::move(*got).value();
  }

  // Indexes count requests in order of arrival, the opening of a conversation included. A missing
  // request makes at() throw, which fails the test instead of reading past the end.
  ordered_json body(std::size_t index) const {
    return ordered_json::parse(server.requests().at(index).body);
  }

  openai_test_server server;
  net::http_client client{std::make_unique<net::qt_http_client_impl>()};
  virtual_event_loop loop;
};

TEST_F(openai_agent_impl_test, both_calls_carry_the_two_headers_and_their_bodies) {
  std::unique_ptr<openai_agent_impl> impl = open();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->conversation_id(), "conv_1");
  // Queues the answer to the step alone. The conversation request before it got the service's own
  // reply, which names conv_1.
  server.enqueue_message("Hi.");
  EXPECT_EQ(message(*impl, u"Hello"), "text Hi.");

  ASSERT_EQ(server.request_count(), 2u);
  const std::string paths[] = {"/v1/conversations", "/v1/responses"};
  for (std::size_t i = 0; i < 2; ++i) {
    const http_test_request& request = server.requests()[i];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), paths[i]);
    EXPECT_EQ(request.header("Authorization"), "Bearer " + to_utf8(key));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The key goes in that one header only.
    for (const auto& [name, value] : request.headers) {
      if (name != "Authorization") {
        EXPECT_THAT(value, Not(HasSubstr(to_utf8(key)))) << name;
      }
    }
  }
  // Opening sends an empty JSON object, not an empty body.
  EXPECT_EQ(server.requests()[0].body, "{}");
  EXPECT_EQ(body(1)["conversation"], "conv_1");
  EXPECT_EQ(body(1)["input"][0]["content"], "Hello");
}

// An empty key is no error on the client side: the request still goes out and the server is left
// to judge it. The empty conversation id leaves its key out of the body altogether.
TEST_F(openai_agent_impl_test, empty_key_still_sends_the_bearer_word) {
  std::unique_ptr<openai_agent_impl> impl = backend("", u"");
  server.enqueue_message("ok");
  EXPECT_EQ(message(*impl, u"x"), "text ok");
  // "Bearer " with nothing behind it; the server trims the blank at the end of the line.
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer");
  EXPECT_FALSE(body(0).contains("conversation"));
}

// A reply with status 200 but the wrong shape must end as a failure that carries the JSON
// library's message, not as an exception thrown through the event loop. The 401 row shows that a
// top-level "message" becomes the whole error text.
TEST_F(openai_agent_impl_test, opening_a_conversation_fails) {
  struct open_case {
    http_test_reply reply;
    std::string expected;
  };
  const open_case cases[] = {
      {http_test_reply::json(200, R"({"id":7})"),
       "[json.exception.type_error.302] type must be string, but is number"},
      {http_test_reply::json(200, R"({"object":"conversation"})"),
       "[json.exception.out_of_range.403] key 'id' not found"},
      {http_test_reply::json(200, "[]"),
       "[json.exception.type_error.304] cannot use at() with array"},
      {http_test_reply::json(401, R"({"message":"Incorrect API key provided."})"),
       "Incorrect API key provided."},
  };
  // The loopback service answers conversations itself; a plain server gives these replies.
  http_test_server plain;
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.expected);
    plain.enqueue(c.reply);
    std::optional<std::string> got;
    // Declared after got, so at the end of each turn the handle is destroyed before the variable
    // its callback writes to.
    async::operation_handle handle = openai_agent_impl::start_new_conversation(
        client, key, u"gpt-5.1",
        [&got](const openai_agent_impl::agent_result& r) {
          got = r.ok() ? "ok" : to_utf8(r.error());
        },
        plain.url());
    ASSERT_TRUE(run_until(loop, [&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.expected);
  }
}

// An empty id in the reply counts as success. The back end keeps it as it is, and the next step
// then leaves out the "conversation" key.
TEST_F(openai_agent_impl_test, an_empty_conversation_id_names_no_conversation) {
  server.enqueue_conversation("");
  std::unique_ptr<openai_agent_impl> impl = open();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->conversation_id(), "");
  server.enqueue_message("ok");
  EXPECT_EQ(message(*impl, u"x"), "text ok");
  EXPECT_FALSE(body(1).contains("conversation"));
}

// The same valid body is read at 299 and refused at 300, so the status decides before the content
// is looked at. One back end serves all rows, which also shows that a failed step does not spoil
// the next.
TEST_F(openai_agent_impl_test, statuses_outside_the_success_range_fail) {
  std::unique_ptr<openai_agent_impl> impl = backend();
  const std::string valid =
      openai_test_server::response_body("[" + openai_test_server::message_item("fine") + "]");
  const std::string error_body = R"({"error":{"message":"Rate limit reached.","type":"requests"}})";
  struct status_case {
    int status;
    std::string body;
    std::string expected;
  };
  // A long error body is cut to its first 1000 bytes and followed by three dots, while the short
  // 429 body is quoted whole. A "message" at the top level replaces the generic text, but one
  // nested under "error" does not. With an empty body the blank line and the quotation are both
  // left out.
  const status_case cases[] = {
      {200, valid, "text fine"},
      {299, valid, "text fine"},
      {300, valid,
       "error Server responded with HTTP error 300:\n\n" + valid.substr(0, 1000) + "..."},
      {429, error_body, "error Server responded with HTTP error 429:\n\n" + error_body},
      {400, R"({"message":"Invalid model."})", "error Invalid model."},
      {500, "", "error Server responded with HTTP error 500"},
  };
  for (const status_case& c : cases) {
    SCOPED_TRACE(c.status);
    server.enqueue_reply(http_test_reply::json(c.status, c.body));
    EXPECT_EQ(message(*impl, u"x"), c.expected);
  }
}

TEST_F(openai_agent_impl_test, use_context_flag_changes_nothing) {
  std::unique_ptr<openai_agent_impl> impl = backend();
  backend_tools tools(loop.queue);
  for (bool use_context : {true, false}) {
    server.enqueue_message("ok");
    EXPECT_EQ(step(*impl, std::make_unique<ai::message_request>(u"m"), tools.group.tool_defs(),
                   u"I", use_context),
              "text ok");
  }
  // Compares the raw bytes, so even a change in key order or spacing would show. It also proves
  // that the second step carries nothing over from the first.
  EXPECT_EQ(server.requests().at(0).body, server.requests().at(1).body);
}

TEST_F(openai_agent_impl_test, request_of_neither_kind_is_sent_with_empty_input) {
  std::unique_ptr<openai_agent_impl> impl = backend();
  server.enqueue_message("ok");
  // The base class is neither a message nor a tool result. The step is sent all the same, with
  // "input" present as an empty array.
  EXPECT_EQ(step(*impl, std::make_unique<ai::agent_request>()), "text ok");
  EXPECT_EQ(body(0)["input"], ordered_json::array());
}

TEST_F(openai_agent_impl_test, whole_tool_loop_over_http) {
  backend_tools tools(loop.queue);
  std::unique_ptr<openai_agent_impl> impl = open();
  ASSERT_TRUE(impl);
  ai::agent agent(std::move(impl));
  // The raw string keeps the JSON escapes, including the surrogate pair for the emoji. They have
  // to be decoded on the way to the tool, because the output below is compared as plain UTF-8.
  server.enqueue_function_call("call_1", "echo", R"({"text":"caf\u00e9 \ud83d\ude00"})");
  server.enqueue_function_call("call_2", "count", "{}");
  // No such tool is in the group. The exchange does not stop at it: the error text goes back as
  // the call's output, and the model answers that.
  server.enqueue_function_call("call_3", "missing", "{}");
  server.enqueue_message("All done.");
  EXPECT_EQ(run_exchange(loop, agent, tools.group, true), "All done.");

  // One request opens the conversation, one sends the message and three return tool outputs, which
  // makes five.
  ASSERT_EQ(server.request_count(), 5u);
  const std::string outputs[] = {"echo:caf\xC3\xA9 \xF0\x9F\x98\x80", "1",
                                 "error: unknown tool 'missing'"};
  // Starts at 1 because request 0 opened the conversation. Request 1 holds the user's message, and
  // request i after it answers call i - 1 with outputs[i - 2]: for i = 3 that is call_2 and "1".
  for (std::size_t i = 1; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ordered_json b = body(i);
    EXPECT_EQ(b["conversation"], "conv_1");
    EXPECT_EQ(b["instructions"], "Use the tools.");
    EXPECT_EQ(b["tools"].size(), 2u);
    EXPECT_EQ(b["tools"][0]["name"], "echo");
    // A step sends just its new item. Earlier turns are not repeated in the body; the conversation
    // id stands for them.
    EXPECT_EQ(b["input"].size(), 1u);
    if (i == 1) {
      EXPECT_EQ(b["input"][0]["type"], "message");
      continue;
    }
    EXPECT_EQ(b["input"][0]["type"], "function_call_output");
    EXPECT_EQ(b["input"][0]["call_id"], "call_" + std::to_string(i - 1));
    EXPECT_EQ(b["input"][0]["output"], outputs[i - 2]);
  }
  // The emoji travels as one four-byte sequence, not as escapes or replacement characters.
  EXPECT_THAT(server.requests()[2].body, HasSubstr("\"echo:caf\xC3\xA9 \xF0\x9F\x98\x80\""));
}

TEST_F(openai_agent_impl_test, cancelled_and_overlapping_steps_against_held_answers) {
  std::unique_ptr<openai_agent_impl> impl = backend();
  server.hold_replies(true);
  server.enqueue_message("first");
  server.enqueue_message("second");
  std::vector<std::string> got;
  // Both steps append to the same list, so an answer delivered to the cancelled one would show up
  // as a second entry.
  auto record = [&got](const ai::agent_impl::response_result& r) { got.push_back(described(r)); };
  async::operation_handle first =
      impl->send_request(std::make_unique<ai::message_request>(u"1"), {}, u"", true, record);
  async::operation_handle second =
      impl->send_request(std::make_unique<ai::message_request>(u"2"), {}, u"", true, record);
  // Waits until the server holds both requests, so the first is cancelled while it is already on
  // the wire and not before it was sent.
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 2; }));
  first.reset();
  server.release_held();
  ASSERT_TRUE(run_until(loop, [&] { return !got.empty(); }));
  // Gives a stray answer the chance to arrive before the list is compared.
  process_pending_events();
  EXPECT_EQ(got, std::vector<std::string>{"text second"});
}

TEST_F(openai_agent_impl_test, cancelled_exchange_sends_no_tool_output) {
  backend_tools tools(loop.queue);
  ai::agent agent(backend());
  server.hold_replies(true);
  server.enqueue_function_call("call_1", "count", "{}");
  bool called = false;
  async::operation_handle exchange =
      agent.send_message(u"Go", u"", &tools.group, true,
                         [&called](const async::async_result<wstring>&) { called = true; });
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 1; }));
  server.release_held();
  // The tool ran and its output waits in the queue: the exchange is dropped now.
  ASSERT_TRUE(process_events_until([&] { return tools.calls == 1; }));
  exchange.reset();
  // Runs the queued tool output after its exchange is gone. It must neither call back nor produce
  // a second request, so the count below stays at 1.
  loop.run_pending();
  process_pending_events();
  EXPECT_FALSE(called);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(openai_agent_impl_test, overlapping_tool_loops_leave_only_the_latest_exchange) {
  backend_tools tools(loop.queue);
  ai::agent agent(backend());
  server.hold_replies(true);
  server.enqueue_function_call("call_a", "count", "{}");
  server.enqueue_function_call("call_b", "echo", R"({"text":"b"})");
  server.enqueue_message("A done");
  server.enqueue_message("B done");
  std::vector<std::string> a, b;
  // The returned callback refers to the caller's vector itself, so a and b are declared before the
  // handles and outlive them.
  auto recorder = [](std::vector<std::string>& into) {
    return [&into](const async::async_result<wstring>& r) {
      into.push_back(r.ok() ? "text " + to_utf8(r.value()) : "error");
    };
  };
  // Each request waits for the one before, so the answers pair up in this order.
  async::operation_handle first = agent.send_message(u"A", u"", &tools.group, true, recorder(a));
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 1; }));
  async::operation_handle second = agent.send_message(u"B", u"", &tools.group, true, recorder(b));
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 2; }));
  server.release_held(1);  // A's tool call: its output goes out and waits
  ASSERT_TRUE(run_until(loop, [&] { return server.request_count() == 3; }));
  server.release_held(1);  // B's tool call: its output displaces A's step
  ASSERT_TRUE(run_until(loop, [&] { return server.request_count() == 4; }));
  // Releases the last two answers, "A done" for request 2 and "B done" for request 3. Exchange A
  // no longer has a step that could take the first of them.
  server.release_held();
  ASSERT_TRUE(run_until(loop, [&] { return !b.empty(); }));
  process_pending_events();
  EXPECT_EQ(b, std::vector<std::string>{"text B done"});
  // Asserts merely that A never gets its final text. Whether A ends with an error or hears nothing
  // is left open here.
  EXPECT_THAT(a, Not(testing::Contains("text A done")));
  EXPECT_EQ(body(2)["input"][0]["call_id"], "call_a");
  EXPECT_EQ(body(3)["input"][0]["call_id"], "call_b");
  EXPECT_EQ(body(3)["input"][0]["output"], "echo:b");
}

TEST_F(openai_agent_impl_test, answer_arrives_after_the_back_end_is_gone) {
  std::unique_ptr<openai_agent_impl> impl = backend();
  server.hold_replies(true);
  server.enqueue_message("late");
  std::optional<std::string> got;
  async::operation_handle handle =
      impl->send_request(std::make_unique<ai::message_request>(u"x"), {}, u"", true,
                         [&got](const ai::agent_impl::response_result& r) { got = described(r); });
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 1; }));
  // Destroys the back end while its answer is still held. The step must finish without it, so
  // nothing that handles the reply may refer back to the object.
  impl.reset();
  server.release_held();
  ASSERT_TRUE(run_until(loop, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, "text late");
}

TEST_F(openai_agent_impl_test, body_that_cannot_be_written_fails_later_and_sends_nothing) {
  std::unique_ptr<openai_agent_impl> impl = backend("conv_\xff");
  // "conv_" takes up bytes 0 to 4, so the bad byte is reported at index 5. The exception from
  // writing the JSON comes back as the step's error, through the callback like any other failure.
  EXPECT_EQ(message(*impl, u"x"),
            "error [json.exception.type_error.316] invalid UTF-8 byte at index 5: 0xFF");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(openai_agent_impl_test, key_is_never_logged) {
  log_capture http_log("http");
  // A transfer that fails is logged by the HTTP client, with its URL and error only.
  openai_agent_impl refused(client, key, u"gpt-5.1", "conv_1", http_test_server::refused_url());
  EXPECT_THAT(message(refused, u"x"), testing::StartsWith("error "));
  std::optional<std::string> opened;
  async::operation_handle handle = openai_agent_impl::start_new_conversation(
      client, key, u"gpt-5.1",
      [&opened](const openai_agent_impl::agent_result& r) { opened = to_utf8(r.error()); },
      http_test_server::refused_url());
  ASSERT_TRUE(run_until(loop, [&] { return opened.has_value(); }));
  EXPECT_FALSE(opened->empty());
  const std::vector<std::string> lines = http_log.lines();
  // Without this check the loop below would pass on an empty log and prove nothing.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_THAT(line, Not(HasSubstr(to_utf8(key))));
    // Also catches a logged header whose key had been masked.
    EXPECT_THAT(line, Not(HasSubstr("Bearer")));
  }
}

TEST_F(openai_agent_impl_test, redirect_to_another_origin_is_not_followed) {
  http_test_server elsewhere;
  http_test_server redirecting;
  // Status 307 asks for the same method and body again at the new address. Following it would hand
  // the key and the conversation to another server.
  http_test_reply redirect = http_test_reply::with_status(307);
  redirect.headers.emplace_back("Location", elsewhere.url("/v1/responses"));
  redirecting.enqueue(redirect);
  openai_agent_impl impl(client, key, u"gpt-5.1", "conv_1", redirecting.url());
  EXPECT_THAT(message(impl, u"x"), testing::StartsWith("error "));
  EXPECT_EQ(redirecting.request_count(), 1u);
  // The second server is listening and reachable, so a count of zero means the redirect was not
  // followed rather than that it failed.
  EXPECT_EQ(elsewhere.request_count(), 0u);
}

}  // namespace
}  // namespace varnex::test
