#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ai/agent_request.h"
#include "ai/agent_response.h"
#include "ai/tools/abstract_descriptors.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex::ai {

// A model service as the agent sees it: one request at a time, answered later.
class agent_impl {
 public:
  using response_result = async::async_result<std::unique_ptr<agent_response>>;
  using response_callback = std::function<void(const response_result&)>;

  virtual ~agent_impl() = default;

  // Sends the request with the tool definitions (in the given order), the instructions and
  // the use-context flag, and keeps the request for as long as it needs it.
  //
  // The callback runs exactly once, later from the event loop and never inside this call,
  // unless the returned handle is cancelled first; the handle may be cancelled and released
  // from inside that callback. A success always holds a message_response or a
  // function_call_response; a failure carries an error text fit to be shown to the user.
  // This call never throws: a request body that cannot be written is a failure delivered
  // through the callback like any other.
  virtual async::operation_handle send_request(
      std::unique_ptr<agent_request> request,
      const std::vector<const tools::abstract_tool_def*>& tool_defs, const wstring& instructions,
      bool use_context, response_callback&& callback) = 0;
};

}  // namespace varnex::ai
