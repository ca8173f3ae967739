#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "actions/text_action_list.h"
#include "core/async/event_queue.h"

namespace varnex::test {

// A text-action list whose saves answer through the event queue with scripted outcomes
// (success when none is left), counting the saves it was asked for.
class scripted_text_action_list : public text_action_list {
 public:
  explicit scripted_text_action_list(async::event_queue& queue) : queue_(queue) {}

  async::operation_handle save(const done_callback& on_done) override {
    ++saves;
    auto outcome = async::async_result<void>::success();
    if (!outcomes.empty()) {
      outcome = std::move(outcomes.front());
      outcomes.pop_front();
    }
    return queue_.post_action([on_done, outcome] { on_done(outcome); });
  }

  void load(const std::vector<text_action_info>& infos) { load_actions(infos); }

  std::deque<async::async_result<void>> outcomes;
  int saves = 0;

 private:
  async::event_queue& queue_;
};

}  // namespace varnex::test
