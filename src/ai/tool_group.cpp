/*
 * Keeps the tools in one vector that lookups walk in the order of adding, so of two tools with the
 * same name `find` reaches only the earlier, while `tool_defs` lists both.
 */
#include "ai/tool_group.h"

namespace varnex::ai {

void tool_group::add(std::unique_ptr<abstract_tool> tool) {
  tools_.push_back(std::move(tool));
}

void tool_group::add(abstract_tool* tool) {
  add(std::unique_ptr<abstract_tool>(tool));
}

abstract_tool* tool_group::find(const wstring& name) const {
  for (const auto& tool : tools_)
    if (tool->name() == name) return tool.get();
  return nullptr;
}

std::vector<const tools::abstract_tool_def*> tool_group::tool_defs() const {
  std::vector<const tools::abstract_tool_def*> defs;
  defs.reserve(tools_.size());
  for (const auto& tool : tools_)
    defs.push_back(&tool->definition());
  return defs;
}

}  // namespace varnex::ai
