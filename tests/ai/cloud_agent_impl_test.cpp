// The cloud chat back end end to end: over the REST cloud client through the Qt network back
// end against the suite's server on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/agent.h"
#include "ai/backend_test_support.h"
#include "ai/cloud_agent_impl.h"
#include "ai/schema.h"
#include "http/http_client.h"
#include "http/qt_http_client_impl.h"
#include "http_test_server.h"
#include "net/http_cloud_client.h"

namespace varnex::test {
namespace {

using nlohmann::ordered_json;

// The arguments go in as raw JSON, not as a quoted string, so they must be a valid value
// themselves. The defaults give
// {"type":"tool_call","toolName":"echo","callId":"c1","arguments":{}} for the id c1 and the name
// echo.
std::string tool_call(const std::string& call_id, const std::string& name,
                      const std::string& arguments = "{}") {
  return R"({"type":"tool_call","toolName":")" + name + R"(","callId":")" + call_id +
         R"(","arguments":)" + arguments + "}";
}
// The text is inserted without escaping, so a quote or backslash in it must already be written as
// JSON.
std::string message(const std::string& text) {
  return R"({"type":"message","content":")" + text + R"("})";
}

// Connects a cloud back end to a local test server and feeds it replies in the order the tests
// queue them. Most tests step through single requests with send_message and send_result, which
// wait for the answer and return it as one line; the request bodies are then read back from the
// server by index.
class cloud_agent_impl_test : public testing::Test {
 protected:
  cloud_agent_impl_test() {
    cloud.set_url(from_utf8(server.url()));
    cloud.set_user(u"ann@example.com");
    cloud.set_api_key(u"key-1");
    server.set_handler([this](const http_test_request& request) {
      // A wrong path or a request that no test has planned gets a 404, so it shows up as an error
      // and does not hang. The path contains the same chat id that impl is built with.
      if (request.path() != "/api/chat/chat-1/message_ex" || replies.empty())
        return http_test_reply::json(404, R"({"code":"NOT_FOUND"})");
      http_test_reply reply = replies.front();
      replies.pop_front();
      return reply;
    });
  }

  void answer(const std::string& body, int status = 200) {
    replies.push_back(http_test_reply::json(status, body));
  }

  // The conversation context is on for all requests sent this way; the whole-loop test turns it
  // off through the agent.
  std::string send(std::unique_ptr<ai::agent_request> request,
                   const std::vector<const tools::abstract_tool_def*>& defs = {},
                   const wstring& instructions = u"") {
    return run_step(loop, impl, std::move(request), defs, instructions, true);
  }
  std::string send_message(const wstring& text,
                           const std::vector<const tools::abstract_tool_def*>& defs = {},
                           const wstring& instructions = u"") {
    return send(std::make_unique<ai::message_request>(text), defs, instructions);
  }
  std::string send_result(const std::string& call_id, const wstring& output) {
    // Tools and instructions of a result are not used: the latest message's go with it.
    return send(std::make_unique<ai::function_call_result_request>(call_id, output), {},
                u"ignored");
  }

  // The index counts requests from 0 over the whole test. at() throws when the request never
  // arrived, where operator[] would be undefined.
  ordered_json body(std::size_t index) const {
    return ordered_json::parse(server.requests().at(index).body);
  }

  // Each later member may refer to earlier ones: client is passed to cloud, and cloud to impl.
  // Reverse destruction takes them down before the server.
  http_test_server server;
  std::deque<http_test_reply> replies;
  virtual_event_loop loop;
  backend_tools tools{loop.queue};
  net::http_client client{std::make_unique<net::qt_http_client_impl>()};
  net::http_cloud_client cloud{client};
  cloud_agent_impl impl{cloud, u"chat-1"};
};

TEST_F(cloud_agent_impl_test, whole_tool_loop_over_rest) {
  // The agent owns its back end; this one talks to the same chat.
  ai::agent agent(std::make_unique<cloud_agent_impl>(cloud, u"chat-1"));
  // The escape is part of the JSON and is decoded by the parser. The output must carry it as the
  // UTF-8 bytes C3 A9.
  answer(tool_call("call_1", "echo", R"({"text":"caf\u00e9"})"));
  answer(tool_call("call_2", "count"));
  answer(tool_call("call_3", "missing"));
  answer(message("All done."));
  EXPECT_EQ(run_exchange(loop, agent, tools.group, false), "All done.");

  ASSERT_EQ(server.request_count(), 4u);
  // The expected schemas come from the same group that the agent uses, so the test checks that
  // they travel unchanged, not what they contain.
  const ordered_json schemas = ai::openai::generate_tool_schemas(tools.group.tool_defs());
  // ordered_json keeps the key order and compares it too, so these checks also fix the order of
  // the fields in the body.
  EXPECT_EQ(body(0), ordered_json({{"text", "Go"},
                                   {"instructions", "Use the tools."},
                                   {"tools", schemas},
                                   {"useConversationContext", false}}));
  const std::string names[] = {"echo", "count", "missing"};
  const std::string outputs[] = {"echo:caf\xC3\xA9", "1", "error: unknown tool 'missing'"};
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The whole body is compared, so a follow-up must not contain the context flag or the text of
    // the message. The unknown tool is reported under the name the model used.
    EXPECT_EQ(body(i), ordered_json({{"instructions", "Use the tools."},
                                     {"tools", schemas},
                                     {"items",
                                      {{{"type", "tool_result"},
                                        {"callId", "call_" + std::to_string(i)},
                                        {"toolName", names[i - 1]},
                                        {"content", outputs[i - 1]}}}}}));
  }
}

TEST_F(cloud_agent_impl_test, without_tools_an_empty_array_travels_both_ways) {
  answer(tool_call("c1", "echo"));
  answer(message("ok"));
  EXPECT_EQ(send_message(u"hi"), "call c1 echo {}");
  EXPECT_EQ(send_result("c1", u"out"), "text ok");
  // A missing key would read as null here and fail, so this proves that the empty array is really
  // sent.
  EXPECT_EQ(body(0)["tools"], ordered_json::array());
  EXPECT_EQ(body(1)["tools"], ordered_json::array());
  // The tool name comes from the model's earlier reply, not from the offered tools, of which there
  // are none here.
  EXPECT_EQ(body(1)["items"][0]["toolName"], "echo");
}

// The third request answers the call from the first message but carries the instructions and tools
// of the second. Only the tool name still belongs to the original call.
TEST_F(cloud_agent_impl_test, tool_output_goes_with_the_latest_messages_instructions_and_tools) {
  answer(tool_call("c1", "echo"));
  answer(message("rewritten"));
  answer(message("chat done"));
  EXPECT_EQ(send_message(u"chat", tools.group.tool_defs(), u"Chat instructions"),
            "call c1 echo {}");
  // A text action's message goes through the same back end while the chat waits.
  EXPECT_EQ(send_message(u"action", {}, u"Action instructions"), "text rewritten");
  EXPECT_EQ(send_result("c1", u"echo:x"), "text chat done");
  EXPECT_EQ(body(2)["instructions"], "Action instructions");
  EXPECT_EQ(body(2)["tools"], ordered_json::array());
  EXPECT_EQ(body(2)["items"][0]["toolName"], "echo");
}

// The first result must go out as "echo" and the second as "count", so the name recorded for an id
// has to follow the newest call and not stay at the first one.
TEST_F(cloud_agent_impl_test, same_call_id_twice_finds_each_tool_name) {
  answer(tool_call("same", "echo"));
  answer(tool_call("same", "count"));
  answer(message("ok"));
  EXPECT_EQ(send_message(u"hi", tools.group.tool_defs()), "call same echo {}");
  EXPECT_EQ(send_result("same", u"a"), "call same count {}");
  EXPECT_EQ(send_result("same", u"b"), "text ok");
  EXPECT_EQ(body(1)["items"][0]["toolName"], "echo");
  EXPECT_EQ(body(2)["items"][0]["toolName"], "count");
}

TEST_F(cloud_agent_impl_test, cancelled_message_records_no_tool_call) {
  // Holding the reply keeps the request in flight, so the handle can be dropped at a known moment.
  server.hold_replies(true);
  answer(tool_call("c9", "echo"));
  bool called = false;
  async::operation_handle handle =
      impl.send_request(std::make_unique<ai::message_request>(u"hi"), {}, u"", true,
                        [&called](const ai::agent_impl::response_result&) { called = true; });
  // Without this wait the handle could be dropped before the request reaches the server, and
  // body(1) below would not be the second request.
  ASSERT_TRUE(run_until(loop, [&] { return server.held_count() == 1; }));
  handle.reset();
  server.release_held();
  server.hold_replies(false);
  answer(message("ok"));
  // The call was never delivered, so its result goes without a tool name.
  EXPECT_EQ(send_result("c9", u"out"), "text ok");
  EXPECT_FALSE(called);
  EXPECT_EQ(body(1)["items"][0]["toolName"], "");
}

// An empty text is a valid answer and not a failure. An error status and a body that is not JSON
// both reach the callback as error texts.
TEST_F(cloud_agent_impl_test, replies_and_failures_pass_unchanged) {
  answer(message(""));
  EXPECT_EQ(send_message(u"hi"), "text ");
  answer(R"({"code":"AI_UPSTREAM_ERROR"})", 500);
  EXPECT_EQ(send_message(u"hi"), "error AI service error");
  answer("not json");
  EXPECT_EQ(send_message(u"hi"), "error malformed JSON");
}

// Neither a bare base request nor a null one can be turned into a body. Both give an empty handle,
// and the callback is not run.
TEST_F(cloud_agent_impl_test, request_of_another_kind_sends_nothing) {
  bool called = false;
  async::operation_handle handle =
      impl.send_request(std::make_unique<ai::agent_request>(), {}, u"", true,
                        [&called](const ai::agent_impl::response_result&) { called = true; });
  EXPECT_FALSE(handle);
  handle = impl.send_request(nullptr, {}, u"", true,
                             [&called](const ai::agent_impl::response_result&) { called = true; });
  EXPECT_FALSE(handle);
  // The condition holds at once, so this drains the virtual queue; the next line handles pending
  // Qt events. A late callback or request would then show in the checks below.
  run_until(loop, [] { return true; });
  process_pending_events();
  EXPECT_FALSE(called);
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace varnex::test
