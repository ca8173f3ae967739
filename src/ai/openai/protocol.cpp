#include "ai/openai/protocol.h"

#include <exception>

#include "ai/agent_request.h"
#include "ai/agent_response.h"
#include "ai/schema.h"
#include "core/json_limits.h"

namespace varnex::ai::openai {

namespace {

// The string under "type" of an item; "" when absent. Throws for a value that is not an
// object and for a "type" that is not a string, as the library words it.
std::string item_type(const json& item) {
  return item.value("type", std::string());
}

wstring wide_at(const json& j, const char* key) {
  const json& value = j.at(key);
  if (const auto* text = value.get_ptr<const std::string*>()) return from_utf8(*text);
  return from_utf8(value.get<std::string>());  // throws: the value is not a string
}

// Parses a reply from outside: refused past the nesting limit before any value is built.
// Throws the library's parse error.
json parse_reply(const std::string& body) {
  if (json_nesting_exceeds(body)) throw std::runtime_error(std::string(json_too_deep_text));
  return json::parse(body);
}

// Pretty-printed with four spaces, non-ASCII as UTF-8, invalid UTF-8 an error; into a string
// reserved for about `text_units` of text besides the frame. A tool's output may be a whole
// document, and a string that grows while it is written copies the body several times.
std::string dump_body(const json& body, std::size_t text_units) {
  std::string out;
  out.reserve(text_units + text_units / 8 + 4096);
  nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                            json::error_handler_t::strict);
  writer.dump(body, true, false, 4);
  return out;
}

template <typename T>
async::async_result<T> failure_of(const std::exception& e) {
  return async::async_result<T>::failure(from_utf8(e.what()));
}

}  // namespace

void to_json(json& j, const input_message& m) {
  j = {{"type", "message"}, {"role", m.role}, {"content", to_utf8(m.content)}};
}

void to_json(json& j, const function_call_output& o) {
  j = {{"type", "function_call_output"}, {"call_id", o.call_id}, {"output", to_utf8(o.output)}};
}

void to_json(json& j, const input_item& item) {
  std::visit([&j](const auto& held) { to_json(j, held); }, item);
}

void to_json(json& j, const tool_parameter& p) {
  j = {{"type", p.type}, {"description", to_utf8(p.description)}};
}

void to_json(json& j, const builtin_tool& t) {
  j = {{"type", t.type}};
}

void to_json(json& j, const tool_function& f) {
  json properties = json::object();
  for (const auto& [name, parameter] : f.parameters)
    properties[name] = parameter;
  j = {{"name", to_utf8(f.name)},
       {"description", to_utf8(f.description)},
       {"parameters",
        {{"type", "object"}, {"properties", std::move(properties)}, {"required", f.required}}}};
}

void to_json(json& j, const tool_item& item) {
  if (const auto* function = std::get_if<tool_function>(&item)) {
    j = {{"type", "function"}, {"function", *function}};
  } else {
    to_json(j, std::get<builtin_tool>(item));
  }
}

void to_json(json& j, const request& r) {
  json input = json::array();
  for (const input_item& item : r.input)
    input.push_back(item);
  j = {{"model", to_utf8(r.model)}, {"input", std::move(input)}};
  if (!r.tools.empty()) j["tools"] = r.tools;
  if (!r.conversation.empty()) j["conversation"] = r.conversation;
  if (!r.instructions.empty()) j["instructions"] = to_utf8(r.instructions);
}

void from_json(const json& j, output_text& t) {
  t.text = wide_at(j, "text");
}

void from_json(const json& j, output_message& m) {
  m.role = j.at("role").get<std::string>();
  m.content.clear();
  // Iterating walks an array by its elements, an object by its values, null as nothing and
  // any other value as one element.
  for (const json& part : j.at("content")) {
    if (item_type(part) == "output_text") m.content.push_back(part.get<output_text>());
  }
}

void from_json(const json& j, function_call& c) {
  c.call_id = j.at("call_id").get<std::string>();
  c.name = wide_at(j, "name");
  c.arguments = wide_at(j, "arguments");
}

void from_json(const json& j, response& r) {
  r.output.clear();
  for (const json& item : j.at("output")) {
    const std::string type = item_type(item);
    if (type == "message") {
      r.output.emplace_back(item.get<output_message>());
    } else if (type == "function_call") {
      r.output.emplace_back(item.get<function_call>());
    }
  }
}

namespace {

const output_message* first_message_with_content(const response& r) {
  for (const output_item& item : r.output) {
    const auto* message = std::get_if<output_message>(&item);
    if (message && !message->content.empty()) return message;
  }
  return nullptr;
}

}  // namespace

async::async_result<wstring> parse_response(const std::string& body) {
  try {
    const response r = parse_reply(body).get<response>();
    if (const output_message* message = first_message_with_content(r))
      return async::async_result<wstring>::success(message->content.front().text);
    return async::async_result<wstring>::failure(u"no output text in response");
  } catch (const std::exception& e) {
    return failure_of<wstring>(e);
  }
}

std::string step_body(agent_request* agent_req,
                      const std::vector<const tools::abstract_tool_def*>& tool_defs,
                      const wstring& model, const std::string& conversation,
                      const wstring& instructions) {
  request r{.model = model, .conversation = conversation, .instructions = instructions};
  // The texts are moved, not copied: a tool's output may be the whole document.
  std::size_t text_units = 0;
  if (auto* message = dynamic_cast<message_request*>(agent_req)) {
    text_units = message->text.size();
    r.input.emplace_back(input_message{"user", std::move(message->text)});
  } else if (auto* result = dynamic_cast<function_call_result_request*>(agent_req)) {
    text_units = result->output.size();
    r.input.emplace_back(function_call_output{result->call_id, std::move(result->output)});
  }
  json body = r;
  r = request();
  if (!tool_defs.empty()) body["tools"] = generate_tool_schemas(tool_defs);
  body["parallel_tool_calls"] = false;
  return dump_body(body, text_units);
}

agent_impl::response_result read_step_reply(const std::string& body) {
  using result = agent_impl::response_result;
  try {
    response r = parse_reply(body).get<response>();
    for (output_item& item : r.output) {
      if (auto* call = std::get_if<function_call>(&item)) {
        return result::success(std::make_unique<function_call_response>(
            std::move(call->call_id), std::move(call->name), std::move(call->arguments)));
      }
    }
    if (const output_message* message = first_message_with_content(r))
      return result::success(std::make_unique<message_response>(message->content.front().text));
    return result::failure(u"no output in response");
  } catch (const std::exception& e) {
    return failure_of<std::unique_ptr<agent_response>>(e);
  }
}

async::async_result<std::string> read_conversation_id(const std::string& body) {
  try {
    return async::async_result<std::string>::success(parse_reply(body).at("id").get<std::string>());
  } catch (const std::exception& e) {
    return failure_of<std::string>(e);
  }
}

}  // namespace varnex::ai::openai
