#pragma once

#include <string>

#include "core/wide_string.h"

namespace varnex::ai {

// What the agent sends to its model back end. A back end tells the kinds apart by their
// dynamic type: first message_request, then function_call_result_request.
class agent_request {
 public:
  virtual ~agent_request() = default;
};

// The caller's message to the model.
class message_request : public agent_request {
 public:
  message_request() = default;
  explicit message_request(wstring text) : text(std::move(text)) {}

  wstring text;
};

// The output of the tool call with this call id.
class function_call_result_request : public agent_request {
 public:
  function_call_result_request() = default;
  function_call_result_request(std::string call_id, wstring output)
      : call_id(std::move(call_id)), output(std::move(output)) {}

  std::string call_id;  // UTF-8, as the model gave it
  wstring output;
};

}  // namespace varnex::ai
