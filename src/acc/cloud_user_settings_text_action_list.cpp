/*
 * Translates the action list to and from a JSON array, one object per action, and passes saving on
 * to the user settings it belongs to.
 */
#include "acc/cloud_user_settings_text_action_list.h"

#include <vector>

#include "acc/action_json.h"
#include "acc/user_settings.h"

namespace varnex::acc {

using nlohmann::json;

// Only a reference is kept, so the settings must outlive any call to `save`.
cloud_user_settings_text_action_list::cloud_user_settings_text_action_list(user_settings& settings)
    : settings_(settings) {}

cloud_user_settings_text_action_list::~cloud_user_settings_text_action_list() = default;

async::operation_handle cloud_user_settings_text_action_list::save(const done_callback& on_done) {
  return settings_.save(on_done);
}

json cloud_user_settings_text_action_list::to_json() const {
  json array = json::array();
  for (const auto& action : actions())
    array.push_back(action_to_json(*action));
  return array;
}

void cloud_user_settings_text_action_list::load_from_json(const json& actions) {
  std::vector<text_action_info> infos;
  if (actions.is_array()) {
    infos.reserve(actions.size());
    for (const auto& element : actions)
      infos.push_back(action_from_json(element));
  }
  // Reached for a non-array too, with no infos, which is what empties the list.
  load_actions(infos);
}

}  // namespace varnex::acc
