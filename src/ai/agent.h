#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/agent_impl.h"
#include "ai/tool_group.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/async/lifetime_guard.h"
#include "core/wide_string.h"

namespace varnex::ai {

// A conversation with a language model that may call tools. One send_message and every
// request and tool call that follow from it form one exchange; its callback runs once, later,
// with the model's final text or an error text, unless the exchange's handle is dropped first.
class agent {
 public:
  using callback = std::function<void(const async::async_result<wstring>&)>;

  // An exchange ends with a failure after this many answered tool calls: a model or relay
  // that never stops asking would otherwise re-send document text without end.
  static constexpr std::size_t max_tool_rounds = 100;
  static constexpr wstring_view too_many_tool_rounds_text =
      u"The assistant stopped after 100 tool calls without an answer.";
  // An exchange whose step a newer exchange's step replaced ends with this failure.
  static constexpr wstring_view displaced_text = u"A newer request took the place of this one.";

  explicit agent(std::unique_ptr<agent_impl> impl);
  agent(const agent&) = delete;
  agent& operator=(const agent&) = delete;
  // Ends every exchange still under way; no callback of the agent runs afterwards. Handles
  // of exchanges may outlive the agent.
  virtual ~agent();

  // No instructions, no tools, the use-context flag on. A class that overrides this form
  // hides the others: it brings them back with `using agent::send_message;`.
  virtual async::operation_handle send_message(const wstring& text, const callback& done);
  // The given instructions, no tools, the use-context flag on.
  async::operation_handle send_message(const wstring& text, const wstring& instructions,
                                       const callback& done);
  // The full form. `tools` may be null (no tools); it is not owned and must outlive the
  // exchange. Every request of the exchange carries the same instructions, flag and tools.
  async::operation_handle send_message(const wstring& text, const wstring& instructions,
                                       const tool_group* tools, bool use_context,
                                       const callback& done);

 protected:
  // Ends every exchange still under way, as destruction does: no callback of the agent runs
  // afterwards. For a derived class that must report something once nothing can answer.
  void end_exchanges();

 private:
  class exchange;

  void on_answer(exchange* ex, const agent_impl::response_result& result);
  void run_tool(exchange* ex, function_call_response& call);
  void on_tool_output(exchange* ex, const async::async_result<wstring>& result);
  void send_step(exchange* ex, std::unique_ptr<agent_request> request);
  void set_current_step(exchange* ex, async::operation_handle step);
  // Ends the exchange and, unless it was cancelled, calls its callback with the result.
  void finish(exchange* ex, const async::async_result<wstring>& result);
  void forget(exchange* ex);

  std::unique_ptr<agent_impl> impl_;
  async::operation_handle current_step_;
  std::string last_call_id_;
  // The exchange whose step current_step_ holds, and every exchange not yet ended.
  exchange* current_exchange_ = nullptr;
  std::vector<exchange*> exchanges_;
  async::lifetime_guard lifetime_;
};

}  // namespace varnex::ai
