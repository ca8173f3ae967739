#pragma once

#include <optional>

#include "actions/text_action_types.h"
#include "core/app_icon.h"
#include "core/wide_string.h"

namespace varnex {

// One text action as a plain value. Nothing here is validated: an empty name or prompt is a
// valid action.
struct text_action_info {
  wstring name;
  wstring prompt;
  std::optional<app_icon> icon;
  wstring shortcut;  // Qt's portable key-sequence text ("Ctrl+G"); empty for none
  bool display_in_toolbar = true;
  action_type type = action_type::rewrite;
  text_action_access_mode access_mode = text_action_access_mode::none;

  bool operator==(const text_action_info&) const = default;
};

}  // namespace varnex
