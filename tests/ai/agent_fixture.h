/*
 * Sets up an agent with four small tools over a scripted back end, all on one virtual queue. A
 * test sends a message, scripts the model's answers and calls run(), which delivers the answers
 * and runs the tools; final texts and failures collect in results, while the script keeps each
 * request for inspection. The tools return plain text built from their arguments, so a test can
 * see from an output whether the arguments were parsed correctly.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/agent.h"
#include "ai/tool_group.h"
#include "ai/tools/tool.h"
#include "scripted_agent_impl.h"
#include "virtual_event_queue.h"

namespace varnex::test {

namespace tools = ai::tools;

// The document tools' shapes: a position and a range of positions.
using line_member = tools::member<"line", tools::integer>;
using column_member = tools::member<"column", tools::integer>;
using position_type = tools::object<line_member, column_member>;
using start_member = tools::member<"start", position_type>;
using end_member = tools::member<"end", position_type>;
using range_type = tools::object<start_member, end_member>;

inline position_type make_position() {
  return position_type(line_member(u"Zero-based line number in the document"),
                       column_member(u"Zero-based column (character) offset within the line"));
}

inline range_type make_range() {
  return range_type(start_member(u"Start position of the range (inclusive)", make_position()),
                    end_member(u"End position of the range (exclusive)", make_position()));
}

inline wstring show(std::int64_t n) {
  return from_utf8(std::to_string(n));
}
inline wstring show(const tools::value_t<position_type>& p) {
  return show(p.get<"line">()) + u':' + show(p.get<"column">());
}

// An agent over a scripted back end with a small group of tools, and a record of what the
// exchange callbacks received.
class agent_fixture : public testing::Test {
 protected:
  agent_fixture() {
    group.add(new tools::tool(
        loop.queue, [](wstring text) { return u"echo:" + text; },
        tools::tool_def<"echo", tools::parameter<tools::string>>(
            u"Echoes the text", tools::parameter<tools::string>(u"text", u"The text"))));
    // The counter is raised before it is shown, so the first call answers "1". Tests also read
    // count_calls to see how often a tool really ran.
    group.add(new tools::tool(
        loop.queue, [this] { return show(++count_calls); },
        tools::tool_def<"count">(u"Counts its calls")));
    group.add(new tools::tool(
        loop.queue,
        [](tools::value_t<position_type> at, wstring text) {
          return u"insert " + show(at) + u' ' + text;
        },
        tools::tool_def<"insert_text", tools::parameter<position_type>,
                        tools::parameter<tools::string>>(
            u"Inserts text",
            tools::parameter<position_type>(u"position", u"Where", make_position()),
            tools::parameter<tools::string>(u"text", u"What"))));
    group.add(new tools::tool(
        loop.queue,
        [](tools::value_t<range_type> r) {
          return u"range " + show(r.get<"start">()) + u'-' + show(r.get<"end">());
        },
        tools::tool_def<"get_text_range", tools::parameter<range_type>>(
            u"Reads a range", tools::parameter<range_type>(u"range", u"Which", make_range()))));
  }

  ai::agent::callback recorder() {
    return [this](const async::async_result<wstring>& r) { results.push_back(r); };
  }
  // Passes fixed instructions and turns the conversation context off, so tests can tell these
  // values from the defaults of the shorter overloads. The caller must keep the returned handle:
  // dropping it ends the exchange without a callback.
  async::operation_handle send(const wstring& text, bool with_tools = true) {
    return agent->send_message(text, u"instructions", with_tools ? &group : nullptr, false,
                               recorder());
  }
  // Runs `action` on the next turn of the queue, behind what is already posted.
  async::operation_handle next_turn(std::function<void()> action) {
    return loop.queue.post_action(action);
  }
  void run() { loop.run_pending(); }

  virtual_event_loop loop;
  // Shared with the back end, so requests and impl_destroyed can still be read after a test has
  // destroyed the agent.
  std::shared_ptr<agent_script> script = std::make_shared<agent_script>(loop.queue);
  ai::tool_group group;
  int count_calls = 0;
  std::vector<async::async_result<wstring>> results;
  // Declared last and so destroyed first, while the tools, the results and the queue it works with
  // still exist.
  std::unique_ptr<ai::agent> agent =
      std::make_unique<ai::agent>(std::make_unique<scripted_agent_impl>(script));
};

}  // namespace varnex::test
