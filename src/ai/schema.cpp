/*
 * Builds JSON schemas from tool declarations by walking them from the outside in: a list goes
 * through its tools, a tool through its parameters, and a parameter through its type, which may
 * nest further. A type carries no description of its own, so the code that asked for the type's
 * schema adds the one from the member or parameter.
 */
#include "ai/schema.h"

#include "ai/utf8.h"

namespace varnex::ai::openai {

namespace {

using nlohmann::ordered_json;

void add_description(ordered_json& schema, const wstring& description) {
  // Indexing a null value makes it an object, so a type of unknown kind described as "x" ends up
  // as {"description":"x"}.
  if (!description.empty()) schema["description"] = to_utf8(description);
}

}  // namespace

// Tests the dynamic type kind by kind and calls itself for members and array items: an array of
// strings gives {"type":"array","items":{"type":"string"}}. A kind that matches none gives JSON
// null.
ordered_json generate_type(const tools::abstract_type& type) {
  if (const auto* object = dynamic_cast<const tools::abstract_object*>(&type)) {
    ordered_json properties = ordered_json::object();
    ordered_json required = ordered_json::array();
    // Staying below the count matters, as the member pointer is null past it and is used
    // unchecked.
    for (std::size_t i = 0; i < object->get_member_count(); ++i) {
      const tools::abstract_member* member = object->get_member_at(i);
      ordered_json schema = generate_type(member->get_type());
      add_description(schema, member->get_description());
      std::string name = member->get_name();
      // Copied into the list before the next statement moves the name away.
      required.push_back(name);
      properties[std::move(name)] = std::move(schema);
    }
    return {{"type", "object"},
            {"properties", std::move(properties)},
            {"required", std::move(required)}};
  }
  if (const auto* array = dynamic_cast<const tools::abstract_array*>(&type))
    return {{"type", "array"}, {"items", generate_type(array->get_item_type())}};
  if (dynamic_cast<const tools::string*>(&type)) return {{"type", "string"}};
  if (dynamic_cast<const tools::integer*>(&type)) return {{"type", "integer"}};
  if (dynamic_cast<const tools::number*>(&type)) return {{"type", "number"}};
  if (dynamic_cast<const tools::boolean*>(&type)) return {{"type", "boolean"}};
  return nullptr;
}

ordered_json generate_parameter(const tools::abstract_parameter& parameter) {
  ordered_json schema = generate_type(parameter.get_type());
  add_description(schema, parameter.get_description());
  return schema;
}

ordered_json generate_tool_schema(const tools::abstract_tool_def& tool) {
  ordered_json schema = {
      {"type", "function"},
      {"name", tool.get_name()},
      {"description", to_utf8(tool.get_description())},
  };
  const std::size_t count = tool.get_parameter_count();
  // A tool without parameters gets no "parameters" key at all.
  if (count == 0) return schema;
  ordered_json properties = ordered_json::object();
  ordered_json required = ordered_json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const tools::abstract_parameter* parameter = tool.get_parameter_at(i);
    // The argument parser looks arguments up by this same conversion, byte for byte, so both must
    // change together.
    std::string name = to_utf8(parameter->get_name());
    required.push_back(name);
    properties[std::move(name)] = generate_parameter(*parameter);
  }
  schema["parameters"] = {
      {"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
  return schema;
}

std::string generate_tool_schema_string(const tools::abstract_tool_def& tool) {
  // Names given as bytes may be anything; replacing keeps a bad one from throwing.
  return generate_tool_schema(tool).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json generate_tool_schemas(const std::vector<const tools::abstract_tool_def*>& tools) {
  ordered_json array = ordered_json::array();
  for (const tools::abstract_tool_def* tool : tools)
    array.push_back(generate_tool_schema(*tool));
  return array;
}

}  // namespace varnex::ai::openai
