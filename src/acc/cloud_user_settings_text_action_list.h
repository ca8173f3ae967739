#pragma once

#include <nlohmann/json.hpp>

#include "actions/text_action_list.h"

namespace varnex::acc {

class user_settings;

// The user's text actions as the user settings hold them: every save stores the whole
// settings document, version included.
class cloud_user_settings_text_action_list : public text_action_list {
 public:
  explicit cloud_user_settings_text_action_list(user_settings& settings);
  ~cloud_user_settings_text_action_list() override;

  [[nodiscard]] async::operation_handle save(const done_callback& on_done) override;

  // One action object per action, in list order.
  nlohmann::json to_json() const;
  // Replaces the content by the array's actions, without a signal. Never fails: anything that
  // is not an array empties the list, and each element yields one action.
  void load_from_json(const nlohmann::json& actions);

 private:
  user_settings& settings_;
};

}  // namespace varnex::acc
