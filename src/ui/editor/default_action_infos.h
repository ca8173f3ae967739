#pragma once

#include <vector>

#include "actions/text_action_info.h"

namespace varnex::ui {

// The three actions the program ships, built anew on every call: the one source of the
// built-in actions.
std::vector<text_action_info> default_action_infos();

}  // namespace varnex::ui
