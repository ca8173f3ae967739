#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "acc/cloud_user_settings_text_action_list.h"
#include "acc/user_settings_saver.h"
#include "core/async/lifetime_guard.h"

namespace varnex::acc {

// The settings that follow the user from machine to machine, kept by the cloud service as one
// JSON document: a layout version and the text actions.
class user_settings {
 public:
  explicit user_settings(user_settings_saver& saver);
  user_settings(const user_settings&) = delete;
  user_settings& operator=(const user_settings&) = delete;
  ~user_settings();

  // 0 until loaded or set: a document that this program has never written.
  std::int32_t version() const { return version_; }
  void set_version(std::int32_t version) { version_ = version; }

  text_action_list& text_actions() { return text_actions_; }
  const text_action_list& text_actions() const { return text_actions_; }

  nlohmann::json to_json() const;
  // Saves run one at a time, so that the service never receives an older document after a
  // newer one: a save asked for while one is under way waits for its end and then goes, with
  // every other waiting one, as one save of the settings as they are then. Dropping the
  // handle only drops `on_done`; a save already sent runs to its end.
  [[nodiscard]] async::operation_handle save(const text_action_list::done_callback& on_done);
  // Ends the save under way and those waiting, answering none: their user has signed out.
  void drop_saves();
  // Replaces the version and the list by what the document holds, without a signal. A
  // document of any shape yields a version and a list.
  void load_from_json(const nlohmann::json& document);

 private:
  struct waiter;

  void send();
  void on_sent(const async::async_result<void>& result);

  user_settings_saver& saver_;
  cloud_user_settings_text_action_list text_actions_;
  std::int32_t version_ = 0;
  // The callers of the save under way, and those of the next one.
  std::vector<std::shared_ptr<waiter>> sending_;
  std::vector<std::shared_ptr<waiter>> waiting_;
  async::operation_handle in_flight_;
  bool saving_ = false;
  async::lifetime_guard lifetime_;
};

}  // namespace varnex::acc
