// The settings document. Reading never fails: every key is looked up and its type tested
// before its value is taken, and whatever is missing or mistyped takes its default.
#include "acc/user_settings.h"

#include "acc/action_json.h"

namespace varnex::acc {

using nlohmann::json;

user_settings::user_settings(user_settings_saver& saver) : saver_(saver), text_actions_(*this) {}

json user_settings::to_json() const {
  // An object keeps its keys sorted, so "actions" comes before "version" in the text.
  json document = json::object();
  document["actions"] = text_actions_.to_json();
  document["version"] = version_;
  return document;
}

async::operation_handle user_settings::save(const text_action_list::done_callback& on_done) {
  return saver_.save_user_settings(to_json(), on_done);
}

void user_settings::load_from_json(const json& document) {
  version_ = 0;
  // Signed or unsigned, an integer keeps its low 32 bits; floating-point numbers do not count.
  if (const json* version = json_member(document, "version");
      version && version->is_number_integer())
    version_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(version->get<std::uint64_t>()));
  const json* actions = json_member(document, "actions");
  text_actions_.load_from_json(actions ? *actions : json());
}

}  // namespace varnex::acc
