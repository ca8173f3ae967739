#pragma once

#include <vector>

#include "app/text_action_info.h"

namespace varnex::ui {

// The three built-in text actions, built anew on every call.
std::vector<text_action_info> default_action_infos();

}  // namespace varnex::ui
