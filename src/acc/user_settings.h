#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "acc/cloud_user_settings_text_action_list.h"
#include "acc/user_settings_saver.h"

namespace varnex::acc {

// The settings that follow the user from machine to machine, kept by the cloud service as one
// JSON document: a layout version and the text actions.
class user_settings {
 public:
  explicit user_settings(user_settings_saver& saver);
  user_settings(const user_settings&) = delete;
  user_settings& operator=(const user_settings&) = delete;

  // 0 until loaded or set: a document that this program has never written.
  std::int32_t version() const { return version_; }
  void set_version(std::int32_t version) { version_ = version; }

  text_action_list& text_actions() { return text_actions_; }
  const text_action_list& text_actions() const { return text_actions_; }

  nlohmann::json to_json() const;
  [[nodiscard]] async::operation_handle save(const text_action_list::done_callback& on_done);
  // Replaces the version and the list by what the document holds, without a signal. A
  // document of any shape yields a version and a list.
  void load_from_json(const nlohmann::json& document);

 private:
  user_settings_saver& saver_;
  cloud_user_settings_text_action_list text_actions_;
  std::int32_t version_ = 0;
};

}  // namespace varnex::acc
