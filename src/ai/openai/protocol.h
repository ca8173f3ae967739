#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/agent_impl.h"
#include "core/async/async_result.h"
#include "core/utf8.h"
#include "core/wide_string.h"

namespace varnex::ai::openai {

// The JSON of the OpenAI Responses API: records with their writers and readers, the body of
// one step and the reading of its reply. No state, no I/O.

using json = nlohmann::ordered_json;

// Texts cross this edge through the system's one codec.
using varnex::from_utf8;
using varnex::to_utf8;

struct input_message {
  std::string role{};
  wstring content{};
};

struct function_call_output {
  std::string call_id{};
  wstring output{};
};

using input_item = std::variant<input_message, function_call_output>;

struct tool_parameter {
  std::string type{};  // a JSON schema type name
  wstring description{};
};

struct tool_function {
  wstring name{};
  wstring description{};
  std::map<std::string, tool_parameter> parameters{};  // by name, byte-wise
  std::vector<std::string> required{};
};

struct builtin_tool {
  std::string type{};
};

using tool_item = std::variant<tool_function, builtin_tool>;

struct request {
  wstring model{};
  std::vector<input_item> input{};
  std::vector<tool_item> tools{};
  std::string conversation{};  // may be empty
  wstring instructions{};      // may be empty
};

struct output_text {
  wstring text{};
};

struct output_message {
  std::string role{};
  std::vector<output_text> content{};
};

struct function_call {
  std::string call_id{};
  wstring name{};
  wstring arguments{};  // JSON text, unparsed
};

using output_item = std::variant<output_message, function_call>;

struct response {
  std::vector<output_item> output{};
};

void to_json(json& j, const input_message& m);
void to_json(json& j, const function_call_output& o);
void to_json(json& j, const input_item& item);
void to_json(json& j, const tool_parameter& p);
void to_json(json& j, const builtin_tool& t);
void to_json(json& j, const tool_function& f);
void to_json(json& j, const tool_item& item);
void to_json(json& j, const request& r);

// The readers throw the JSON library's errors for a reply of another shape.
void from_json(const json& j, output_text& t);
void from_json(const json& j, output_message& m);
void from_json(const json& j, function_call& c);
void from_json(const json& j, response& r);

// The text of the reply's first message with content; function calls are ignored. Never
// throws: every failure is the error text.
async::async_result<wstring> parse_response(const std::string& body);

// The body of one step: the newest input item made from the agent's request (none for a
// request of another kind), the tools, "parallel_tool_calls" false; four-space indentation.
// The request's texts are moved out of it. Throws the JSON library's error when a narrow text
// is not UTF-8.
std::string step_body(agent_request* request,
                      const std::vector<const tools::abstract_tool_def*>& tool_defs,
                      const wstring& model, const std::string& conversation,
                      const wstring& instructions);

// The step's result from a reply body: the first function call, else the first message's
// first text, else "no output in response". Never throws.
agent_impl::response_result read_step_reply(const std::string& body);

// The body that opens a conversation, and the id read from its reply (never throws).
inline constexpr std::string_view new_conversation_body = "{}";
async::async_result<std::string> read_conversation_id(const std::string& body);

}  // namespace varnex::ai::openai
