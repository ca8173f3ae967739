#pragma once

#include <string>

#include "core/wide_string.h"

namespace varnex::ai {

// What a model back end answers with. The agent tells the kinds apart by their dynamic type:
// first message_response, then function_call_response.
class agent_response {
 public:
  virtual ~agent_response() = default;
};

// The model's final text.
class message_response : public agent_response {
 public:
  message_response() = default;
  explicit message_response(wstring text) : text(std::move(text)) {}

  wstring text;
};

// The model asks for one call of the tool `name`; `arguments` is the JSON text of its
// arguments, as the model wrote it (outside input: checked before it is parsed).
class function_call_response : public agent_response {
 public:
  function_call_response() = default;
  function_call_response(std::string call_id, wstring name, wstring arguments)
      : call_id(std::move(call_id)), name(std::move(name)), arguments(std::move(arguments)) {}

  std::string call_id;  // UTF-8, returned unchanged with the tool's output
  wstring name;
  wstring arguments;
};

}  // namespace varnex::ai
