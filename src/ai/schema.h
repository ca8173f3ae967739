#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/tools/abstract_descriptors.h"

namespace varnex::ai::openai {

// The JSON description of a tool that a model reads: keys in insertion order, every parameter
// and member required, descriptions only where they are not empty (always on the tool).
nlohmann::ordered_json generate_type(const tools::abstract_type& type);
nlohmann::ordered_json generate_parameter(const tools::abstract_parameter& parameter);
nlohmann::ordered_json generate_tool_schema(const tools::abstract_tool_def& tool);
// The same object compact, non-ASCII as UTF-8 bytes.
std::string generate_tool_schema_string(const tools::abstract_tool_def& tool);

// The "tools" array of a request: one object per definition, in list order.
nlohmann::ordered_json generate_tool_schemas(
    const std::vector<const tools::abstract_tool_def*>& tools);

}  // namespace varnex::ai::openai
