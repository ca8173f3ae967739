#pragma once

// Shared by the model back ends' tests: a back end's result as one line of text, and a small
// tool group whose tools run on an event queue of virtual time beside the Qt event loop.

#include <functional>
#include <string>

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

}  // namespace varnex::test
