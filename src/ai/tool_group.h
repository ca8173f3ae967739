#pragma once

#include <memory>
#include <vector>

#include "ai/abstract_tool.h"
#include "ai/tools/abstract_descriptors.h"
#include "core/wide_string.h"

namespace varnex::ai {

// The tools of one kind of exchange, in the order they were added; owns them.
class tool_group {
 public:
  void add(std::unique_ptr<abstract_tool> tool);
  // Takes ownership; the tool is destroyed if it cannot be appended.
  void add(abstract_tool* tool);

  const std::vector<std::unique_ptr<abstract_tool>>& tools() const { return tools_; }
  // The first tool whose name equals `name` unit by unit, or null.
  abstract_tool* find(const wstring& name) const;
  // Each tool's definition, in group order; they live as long as the group.
  std::vector<const tools::abstract_tool_def*> tool_defs() const;

 private:
  std::vector<std::unique_ptr<abstract_tool>> tools_;
};

}  // namespace varnex::ai
