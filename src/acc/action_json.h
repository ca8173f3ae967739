#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "actions/text_action.h"

namespace varnex::acc {

// The value under `key` when `object` is an object holding it; otherwise null.
const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key);

// The action object of the settings document. Reading takes each key only when it holds the
// expected type and gives the default otherwise; anything that is not an object yields an
// action with every default.
text_action_info action_from_json(const nlohmann::json& object);
nlohmann::json action_to_json(const text_action& action);

// The display details alone ("icon", "shortcut", "display_in_toolbar"), read into `info` by
// the same rules; the older action records keep them in the same form.
void read_display_details(const nlohmann::json& object, text_action_info& info);

}  // namespace varnex::acc
