#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "acc/user_settings_saver.h"
#include "actions/text_action_list.h"
#include "core/async/event_queue.h"
#include "core/utf8.h"

namespace varnex::test {

// Stands where the account manager is: records every settings document as compact text and
// answers through the event queue with scripted outcomes (success when none is left).
class recording_settings_saver : public acc::user_settings_saver {
 public:
  explicit recording_settings_saver(async::event_queue& queue) : queue_(queue) {}

  async::operation_handle save_user_settings(
      const nlohmann::json& document,
      const std::function<void(const async::async_result<void>&)>& on_done) override {
    saved.push_back(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    auto outcome = async::async_result<void>::success();
    if (!outcomes.empty()) {
      outcome = std::move(outcomes.front());
      outcomes.pop_front();
    }
    return queue_.post_action([on_done, outcome] { on_done(outcome); });
  }

  std::vector<std::string> saved;
  std::deque<async::async_result<void>> outcomes;

 private:
  async::event_queue& queue_;
};

// One action as one line of text, every field in order, for tables of expected lists.
inline std::string describe(const text_action& a) {
  std::string icon = a.icon() ? a.icon()->base64() + "/" + a.icon()->format() : "-";
  return to_utf8(a.name()) + "|" + to_utf8(a.prompt()) + "|" + icon + "|" + to_utf8(a.shortcut()) +
         "|" + (a.display_in_toolbar() ? "shown" : "hidden") + "|" +
         std::to_string(static_cast<int>(a.type())) + "|" +
         std::to_string(static_cast<int>(a.access_mode()));
}

inline std::vector<std::string> describe(const text_action_list& list) {
  std::vector<std::string> out;
  for (const auto& action : list.actions())
    out.push_back(describe(*action));
  return out;
}

}  // namespace varnex::test
