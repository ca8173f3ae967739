/*
 * Checks the loop in which an agent sends a message, runs the tools that the model calls, sends
 * each output back and stops at a final text, a failure or the round limit. Tests script the
 * answers, call run() to deliver them, and compare the callback results with the requests recorded
 * in the script. Later tests cut an exchange short from different places: between queue turns,
 * inside a tool handler and inside the result callback. The handle returned by a send must be kept
 * until the run is over, since dropping it cancels the exchange.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agent_fixture.h"
#include "ai/utf8.h"

namespace varnex::test {
namespace {

using kind = recorded_agent_request::kind;

class agent_test : public agent_fixture {};

// In the order in which the fixture adds the tools; the vectors are compared element by element,
// so a changed order fails too.
const std::vector<std::string> all_tools = {"echo", "count", "insert_text", "get_text_range"};

// Uses the overloads without a tool group and pins what they fill in: no tools, context on, and
// empty instructions unless some are given.
TEST_F(agent_test, final_text_at_once_runs_no_tool) {
  auto h = agent->send_message(u"hello", recorder());
  script->answer_text(u"hi there");
  EXPECT_TRUE(results.empty());  // never inside the call
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"hi there");
  ASSERT_EQ(script->requests().size(), 1u);
  const auto& r = script->last();
  EXPECT_EQ(r.type, kind::message);
  EXPECT_EQ(r.text, u"hello");
  EXPECT_EQ(r.instructions, u"");
  EXPECT_TRUE(r.use_context);
  EXPECT_TRUE(r.tool_names.empty());
  EXPECT_EQ(count_calls, 0);

  auto h2 = agent->send_message(u"again", u"be brief", recorder());
  script->answer_text(u"ok");
  run();
  EXPECT_EQ(results.back().value(), u"ok");
  EXPECT_EQ(script->last().instructions, u"be brief");
  EXPECT_TRUE(script->last().use_context);
  EXPECT_TRUE(script->last().tool_names.empty());
}

TEST_F(agent_test, tool_calls_are_answered_in_order_with_the_same_instructions_flag_and_tools) {
  auto h = send(u"do it");
  script->answer_tool_call("c1", u"echo", uR"({"text":"a"})");
  // The arguments are valid JSON but not an object. A tool without parameters still runs and
  // answers "1".
  script->answer_tool_call("c2", u"count", u"42");
  script->answer_tool_call("c3", u"count", u"{}");
  script->answer_text(u"done");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"done");
  const auto& reqs = script->requests();
  // One message and three tool results; the final text needs no request of its own.
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[0].type, kind::message);
  const std::vector<std::pair<std::string, wstring>> outputs = {
      {"c1", u"echo:a"}, {"c2", u"1"}, {"c3", u"2"}};
  // Request i carries the output of call i - 1, because request 0 is the message.
  for (std::size_t i = 1; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i].type, kind::function_call_result);
    EXPECT_EQ(reqs[i].call_id, outputs[i - 1].first);
    EXPECT_EQ(reqs[i].output, outputs[i - 1].second);
  }
  // Each follow-up repeats the settings of the message, so the model sees the same tools and
  // instructions at every step.
  for (const auto& r : reqs) {
    EXPECT_EQ(r.instructions, u"instructions");
    EXPECT_FALSE(r.use_context);
    EXPECT_EQ(r.tool_names, all_tools);
    EXPECT_EQ(r.tool_defs, group.tool_defs());
  }
}

TEST_F(agent_test, unknown_tool_is_answered_to_the_model) {
  // Without a group no tool is known at all, and the model must get the same answer as for a wrong
  // name. Both passes share one agent and script, so results is cleared in between.
  for (bool with_tools : {true, false}) {
    SCOPED_TRACE(with_tools);
    results.clear();
    auto h = send(u"go", with_tools);
    script->answer_tool_call("k", u"Echo", uR"({"text":"a"})");  // names differ in case
    script->answer_text(u"ok");
    run();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value(), u"ok");
    const auto& r = script->last();
    EXPECT_EQ(r.call_id, "k");
    EXPECT_EQ(r.output, u"error: unknown tool 'Echo'");
    EXPECT_EQ(r.tool_names.size(), with_tools ? all_tools.size() : 0u);
  }
}

// A tool whose result is a failure, and one whose handler throws.
class failing_tool : public ai::abstract_tool {
 public:
  failing_tool(async::event_queue& queue, bool throws) : queue_(queue), throws_(throws) {}
  const tools::abstract_tool_def& definition() const override { return def_; }
  // Both variants share a definition named "fails", and only name() tells them apart. The call to
  // "throws" in the test below therefore depends on lookup by name().
  wstring name() const override { return throws_ ? u"throws" : u"fails"; }
  async::operation_handle execute(const nlohmann::ordered_json&, const callback& done) override {
    // Thrown straight out of execute(), before anything is posted, so the agent has to catch it
    // around the call itself.
    if (throws_) throw std::out_of_range("line 9 is past the end");
    // The callback is copied into the action because the reference may be gone by the time the
    // queue runs it.
    return queue_.post_action(
        [done] { done(async::async_result<wstring>::failure(u"no document")); });
  }

 private:
  async::event_queue& queue_;
  bool throws_;
  tools::tool_def<"fails"> def_{u""};
};

// A tool failure does not end the exchange: its text goes to the model behind "error: ", and the
// model still gives the final answer.
TEST_F(agent_test, failed_tools_are_answered_with_their_error_text) {
  group.add(new failing_tool(loop.queue, false));
  group.add(new failing_tool(loop.queue, true));
  auto h = send(u"go");
  script->answer_tool_call("a", u"fails", u"{}");
  script->answer_tool_call("b", u"throws", u"{}");
  script->answer_text(u"sorry");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"sorry");
  ASSERT_EQ(script->requests().size(), 3u);
  EXPECT_EQ(script->requests()[1].output, u"error: no document");
  EXPECT_EQ(script->requests()[2].output, u"error: line 9 is past the end");
}

// The message and two tool results make three requests, and the third one fails. The fourth answer
// stays unused, which shows that no further request follows a failure.
TEST_F(agent_test, back_end_failure_on_the_third_step_ends_the_exchange) {
  auto h = send(u"go");
  script->answer_tool_call("c1", u"count", u"{}");
  script->answer_tool_call("c2", u"count", u"{}");
  script->answer_failure(u"Server error 500");
  script->answer_text(u"never asked for");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].ok());
  EXPECT_EQ(results[0].error(), u"Server error 500");
  EXPECT_EQ(script->requests().size(), 3u);
  EXPECT_EQ(count_calls, 2);
}

TEST_F(agent_test, tool_rounds_end_after_one_hundred) {
  auto h = send(u"go");
  // Queues 101 calls, c0 to c100. The first 100 run, and their outputs plus the message make 101
  // requests; the last answer, c100, exceeds the limit, so its tool does not run and c99 is the
  // last id sent.
  for (int i = 0; i <= 100; ++i)
    script->answer_tool_call("c" + std::to_string(i), u"count", u"{}");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error(), ai::agent::too_many_tool_rounds_text);
  EXPECT_EQ(count_calls, 100);
  EXPECT_EQ(script->requests().size(), 101u);
  EXPECT_EQ(script->last().call_id, "c99");

  // The count is per exchange: the next one has its hundred rounds again.
  auto h2 = send(u"again");
  script->answer_tool_call("d", u"count", u"{}");
  script->answer_text(u"fine");
  run();
  EXPECT_EQ(results.back().value(), u"fine");
}

TEST_F(agent_test, body_that_cannot_be_written_fails_the_exchange) {
  auto h = send(u"go");
  script->answer_tool_call("c1", u"count", u"{}");
  // The hook sees no recorded request at the first send and lets it pass. At the follow-up, dump()
  // throws because these bytes encode a surrogate, which strict UTF-8 forbids.
  script->before_send = [this] {
    if (!script->requests().empty())  // the follow-up, not the first request
      static_cast<void>(nlohmann::json(std::string("\xED\xA0\x80")).dump());
  };
  // The exception must turn into the exchange's failure and not escape through the queue, where no
  // caller could handle it.
  EXPECT_NO_THROW(run());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].ok());
  EXPECT_NE(results[0].error().find(u"invalid UTF-8"), wstring::npos);
}

// Two exchanges whose tool loops overlap: the one that started the latest step goes on.
TEST_F(agent_test, displaced_exchange_ends_with_a_failure) {
  // A has its own result list, because send() would mix its failure with b's answer.
  std::vector<async::async_result<wstring>> a_results;
  auto a = agent->send_message(u"a", u"instructions", &group, false,
                               [&](const auto& r) { a_results.push_back(r); });
  // Sending b makes it the latest exchange before either answer arrives. When a's echo is
  // finished, a may no longer send and ends with the displaced text, while b goes on: two messages
  // and one result make three requests.
  auto b = send(u"b");
  script->answer_tool_call("ka", u"echo", uR"({"text":"A"})");  // a's first answer
  script->answer_tool_call("kb", u"echo", uR"({"text":"B"})");  // b's first answer
  script->answer_text(u"b done");
  run();
  ASSERT_EQ(a_results.size(), 1u);
  EXPECT_EQ(a_results[0].error(), ai::agent::displaced_text);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"b done");
  const auto& reqs = script->requests();
  ASSERT_EQ(reqs.size(), 3u);  // a's output is never sent, under no call id
  EXPECT_EQ(reqs[2].call_id, "kb");
  EXPECT_EQ(reqs[2].output, u"echo:B");
}

TEST_F(agent_test, dropping_the_handle_before_the_first_answer) {
  auto h = send(u"go");
  script->answer_text(u"late");
  // The answer is already scripted, but dropping the handle must keep it from being delivered.
  h = {};
  run();
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(script->requests()[0].cancelled);
  EXPECT_FALSE(script->requests()[0].answered);
}

// Each way of ending an exchange while a tool's output is posted and not yet delivered:
// afterwards no request goes out and no callback runs.
TEST_F(agent_test, ending_the_exchange_while_a_tool_output_is_posted) {
  // The order matters: both passes use the same agent, so the case that destroys it has to come
  // last.
  const std::vector<std::pair<const char*, std::function<void(async::operation_handle&)>>> ends = {
      {"drop the handle", [](async::operation_handle& h) { h = {}; }},
      {"destroy the agent", [this](async::operation_handle&) { agent.reset(); }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    const std::size_t before = script->requests().size();
    auto h = send(u"go");
    script->answer_tool_call("c", u"count", u"{}");
    // Queued behind the answer: runs after the tool has posted its output.
    auto turn = next_turn([&] {
      EXPECT_EQ(count_calls, 1);
      end(h);
    });
    run();
    // Only the message was sent. The tool ran, but its output must not go out once the exchange
    // has ended.
    EXPECT_EQ(script->requests().size(), before + 1);
    EXPECT_TRUE(results.empty());
    h = {};  // after the agent is gone this does nothing
    // The queued check expects exactly one call in each pass.
    count_calls = 0;
  }
  EXPECT_TRUE(script->impl_destroyed);
}

// The owner's handler code may end the exchange or the agent while the tool runs.
TEST_F(agent_test, ending_the_exchange_inside_a_tool_handler) {
  // The handler captures h and the flag by reference. It runs inside run(), after send() has
  // returned, so h already holds the handle of the running exchange.
  async::operation_handle h;
  bool destroy_agent = false;
  group.add(new tools::tool(
      loop.queue,
      [&] {
        if (destroy_agent)
          agent.reset();
        else
          h = {};
        // The tool still returns normally after ending its own exchange, and the agent must
        // discard this output without touching what was destroyed.
        return wstring(u"edited");
      },
      tools::tool_def<"edit">(u"")));
  // False comes first because the second pass destroys the agent for good.
  for (bool destroy : {false, true}) {
    destroy_agent = destroy;
    const std::size_t before = script->requests().size();
    h = send(u"go");
    script->answer_tool_call("c", u"edit", u"{}");
    run();
    EXPECT_EQ(script->requests().size(), before + 1);
    EXPECT_TRUE(results.empty());
  }
  EXPECT_TRUE(script->impl_destroyed);
}

TEST_F(agent_test, replacing_the_handle_from_inside_its_own_callback) {
  async::operation_handle h;
  int calls = 0;
  // The function refers to itself so that the second exchange can use the same callback.
  std::function<void(const async::async_result<wstring>&)> replace = [&](const auto& r) {
    ++calls;
    results.push_back(r);
    // Assigning to h drops the first handle while that exchange's callback is still running, which
    // must not cancel the new exchange or destroy the running callback.
    if (calls == 1) h = agent->send_message(u"second", u"", &group, true, replace);
    if (calls == 2) h = {};
  };
  h = agent->send_message(u"first", u"", &group, true, replace);
  script->answer_tool_call("c", u"count", u"{}");
  script->answer_text(u"one");  // ends the first exchange after a tool round
  script->answer_text(u"two");
  run();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].value(), u"one");
  EXPECT_EQ(results[1].value(), u"two");
  // The first message, its count result and the second message.
  EXPECT_EQ(script->requests().size(), 3u);
  EXPECT_FALSE(h);
}

TEST_F(agent_test, destroying_the_agent_inside_the_callback) {
  auto h = agent->send_message(u"go", [&](const auto& r) {
    results.push_back(r);
    // The agent goes away while it is delivering a result, so it must not touch its own members
    // after the callback returns.
    agent.reset();
  });
  script->answer_text(u"bye");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(script->impl_destroyed);
}

// A held answer stays put even when the queue is run to its end; release() lets it go and returns
// false once nothing is held.
TEST_F(agent_test, held_answer_waits_for_the_test) {
  auto h = send(u"go");
  script->push(scripted_answer::text(u"later").held());
  run();
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(script->held(), 1u);
  EXPECT_TRUE(script->release());
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"later");
  EXPECT_FALSE(script->release());
}

// Emoji and a lone surrogate through the arguments, the tool output and a request body.
TEST_F(agent_test, text_outside_the_basic_plane_survives_the_round) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xD800c" would
  // be read as one escape.
  const wstring sent =
      u"a\U0001F600b\xD800"
      u"c";
  // A lone surrogate has no valid UTF-8 form and becomes U+FFFD, while the emoji, a proper pair in
  // UTF-16, is kept.
  const wstring kept =
      u"a\U0001F600b\xFFFD"
      u"c";
  auto h = send(u"go");
  script->answer_tool_call("e", u"echo", u"{\"text\":\"" + sent + u"\"}");
  // The same emoji as before, this time as a JSON escape pair that the parser has to join into one
  // character.
  script->answer_tool_call("f", u"echo", uR"({"text":"\ud83d\ude00"})");
  script->answer_text(u"\U0001F44D");
  run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"\U0001F44D");
  const auto& reqs = script->requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].output, u"echo:" + kept);
  EXPECT_EQ(reqs[2].output, u"echo:\U0001F600");

  // A body carrying the output is written strictly and reads back the same.
  const std::string body = nlohmann::json{{"output", ai::to_utf8(reqs[1].output)}}.dump();
  // These four bytes are U+1F600 in UTF-8; dump() writes them as they are and does not escape them
  // by default.
  EXPECT_NE(body.find("\xF0\x9F\x98\x80"), std::string::npos);
  // With exceptions turned off, a parse error gives a discarded value, so this is checked before
  // the value is indexed.
  const auto back = nlohmann::json::parse(body, nullptr, false);
  ASSERT_FALSE(back.is_discarded());
  EXPECT_EQ(ai::from_utf8(back["output"].get<std::string>()), u"echo:" + kept);
}

}  // namespace
}  // namespace varnex::test
