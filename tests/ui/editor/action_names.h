/*
 * Lists the names of action records in order, so one comparison checks both content and order.
 */
#pragma once

#include <string>
#include <vector>

#include "actions/text_action_info.h"

namespace varnex::test {

inline std::vector<std::u16string> names_of(const std::vector<text_action_info>& infos) {
  std::vector<std::u16string> names;
  for (const auto& info : infos)
    names.push_back(info.name);
  return names;
}

}  // namespace varnex::test
