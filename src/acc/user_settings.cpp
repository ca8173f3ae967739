// The settings document. Reading never fails: every key is looked up and its type tested
// before its value is taken, and whatever is missing or mistyped takes its default.
#include "acc/user_settings.h"

#include <algorithm>
#include <utility>

#include "acc/action_json.h"
#include "core/async/cancel_flag.h"

namespace varnex::acc {

using nlohmann::json;

// One caller of `save`, kept until its answer whether or not the caller still holds the
// handle, whose cancel drops the callback and nothing else.
struct user_settings::waiter {
  text_action_list::done_callback on_done;
  std::shared_ptr<const bool> cancelled;
};

user_settings::user_settings(user_settings_saver& saver) : saver_(saver), text_actions_(*this) {}

user_settings::~user_settings() {
  lifetime_.retire();
  in_flight_.reset();
}

json user_settings::to_json() const {
  // An object keeps its keys sorted, so "actions" comes before "version" in the text.
  json document = json::object();
  document["actions"] = text_actions_.to_json();
  document["version"] = version_;
  return document;
}

async::operation_handle user_settings::save(const text_action_list::done_callback& on_done) {
  auto [handle, cancelled] = async::cancel_flag_handle();
  waiting_.push_back(std::make_shared<waiter>(waiter{on_done, std::move(cancelled)}));
  if (!saving_) send();
  return std::move(handle);
}

void user_settings::drop_saves() {
  in_flight_.reset();
  saving_ = false;
  sending_.clear();
  waiting_.clear();
}

void user_settings::send() {
  std::erase_if(waiting_, [](const auto& w) { return *w->cancelled; });
  if (waiting_.empty()) return;
  sending_ = std::exchange(waiting_, {});
  saving_ = true;
  // Never cancelled by a caller: a newer document must not overtake this one on its way.
  in_flight_ = saver_.save_user_settings(
      to_json(), [this](const async::async_result<void>& result) { on_sent(result); });
}

void user_settings::on_sent(const async::async_result<void>& result) {
  saving_ = false;
  // Answered from a local: a callback may ask for the next save.
  auto answered = std::exchange(sending_, {});
  // A failure undoes the changes that waited for this save latest first, as a stack unwinds,
  // so that two changes of one action leave it as it was before both.
  if (!result.ok()) std::ranges::reverse(answered);
  const auto alive = lifetime_.watch_owner();
  for (const auto& caller : answered) {
    // A callback may drop the handles of the others, or end the settings with their owner.
    if (alive.owner_gone()) return;
    if (!*caller->cancelled && caller->on_done) caller->on_done(result);
  }
  if (alive && !saving_) send();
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
