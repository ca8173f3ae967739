#pragma once

// Shared by the model back ends' tests: a back end's result as one line of text, and a small
// tool group whose tools run on an event queue of virtual time beside the Qt event loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent_fixture.h"
#include "ai/agent_impl.h"
#include "event_wait.h"

namespace varnex::test {

// A step's result as one line: the kind, then its fields.
inline std::string described(const ai::agent_impl::response_result& result) {
  if (!result.ok()) return "error " + to_utf8(result.error());
  if (const auto* m = dynamic_cast<const ai::message_response*>(result.value().get()))
    return "text " + to_utf8(m->text);
  const auto& call = dynamic_cast<const ai::function_call_response&>(*result.value());
  return "call " + call.call_id + " " + to_utf8(call.name) + " " + to_utf8(call.arguments);
}

// Tools for a whole loop: "echo" (one string parameter) and "count" (none).
struct backend_tools {
  explicit backend_tools(async::event_queue& queue) {
    group.add(new tools::tool(
        queue, [](wstring text) { return u"echo:" + text; },
        tools::tool_def<"echo", tools::parameter<tools::string>>(
            u"Echoes the text", tools::parameter<tools::string>(u"text", u"The text"))));
    group.add(new tools::tool(
        queue, [this] { return from_utf8(std::to_string(++calls)); },
        tools::tool_def<"count">(u"Counts its calls")));
  }

  ai::tool_group group;
  int calls = 0;
};

// Runs the Qt event loop and the virtual queue until the condition holds (bounded).
inline bool run_until(virtual_event_loop& loop, const std::function<bool()>& condition) {
  return process_events_until([&] {
    loop.run_pending();
    return condition();
  });
}

// Sends one request through a back end and waits (bounded) for its answer, as one line.
inline std::string run_step(virtual_event_loop& loop, ai::agent_impl& impl,
                            std::unique_ptr<ai::agent_request> request,
                            const std::vector<const tools::abstract_tool_def*>& defs,
                            const wstring& instructions, bool use_context) {
  std::optional<std::string> got;
  async::operation_handle handle =
      impl.send_request(std::move(request), defs, instructions, use_context,
                        [&got](const ai::agent_impl::response_result& r) { got = described(r); });
  EXPECT_FALSE(got.has_value());  // never inside the call
  EXPECT_TRUE(run_until(loop, [&] { return got.has_value(); }));
  return got.value_or("no callback");
}

// Runs one exchange "Go" with the instructions "Use the tools." and the group, and waits
// (bounded) for its end: the final text, or "error " and the error text.
inline std::string run_exchange(virtual_event_loop& loop, ai::agent& agent,
                                const ai::tool_group& group, bool use_context) {
  std::optional<std::string> got;
  async::operation_handle exchange = agent.send_message(
      u"Go", u"Use the tools.", &group, use_context, [&got](const async::async_result<wstring>& r) {
        got = r.ok() ? to_utf8(r.value()) : "error " + to_utf8(r.error());
      });
  EXPECT_TRUE(run_until(loop, [&] { return got.has_value(); }));
  return got.value_or("no callback");
}

}  // namespace varnex::test
