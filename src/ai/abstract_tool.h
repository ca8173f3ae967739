#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "ai/tools/abstract_descriptors.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex::ai {

// Something the model may call by name with JSON arguments.
class abstract_tool {
 public:
  using callback = std::function<void(const async::async_result<wstring>&)>;

  virtual ~abstract_tool() = default;

  virtual const tools::abstract_tool_def& definition() const = 0;
  virtual wstring name() const = 0;

  // Checks the arguments and runs the handler inside the call; the output (the handler's, or
  // the text of the first argument error) reaches the callback later through the event queue,
  // unless the returned handle is cancelled first. Never calls the callback inside the call.
  virtual async::operation_handle execute(const nlohmann::ordered_json& params,
                                          const callback& done) = 0;
};

}  // namespace varnex::ai
