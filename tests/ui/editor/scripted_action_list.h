#pragma once

#include <chrono>
#include <deque>
#include <utility>
#include <vector>

#include "actions/text_action_list.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// A text-action list whose saves answer through a queue on virtual time with scripted
// outcomes (success when none is left). A held outcome answers only when the test moves the
// clock past `hold_time`.
class scripted_action_list : public text_action_list {
 public:
  static constexpr std::chrono::hours hold_time{1};

  struct outcome {
    async::async_result<void> result = async::async_result<void>::success();
    bool held = false;
  };

  explicit scripted_action_list(virtual_event_loop& loop) : loop_(loop) {}

  async::operation_handle save(const done_callback& on_done) override {
    ++saves;
    outcome next;
    if (!outcomes.empty()) {
      next = std::move(outcomes.front());
      outcomes.pop_front();
    }
    const auto deliver = [on_done, result = next.result] { on_done(result); };
    return next.held ? loop_.queue.post_action_delayed(hold_time, deliver)
                     : loop_.queue.post_action(deliver);
  }

  void load(const std::vector<text_action_info>& infos) { load_actions(infos); }

  void fail_next(const wstring& error, bool held = false) {
    outcomes.push_back({async::async_result<void>::failure(error), held});
  }
  void hold_next() { outcomes.push_back({async::async_result<void>::success(), true}); }

  std::vector<text_action_info> infos() const {
    std::vector<text_action_info> result;
    for (const auto& action : actions())
      result.push_back(action->info());
    return result;
  }

  std::deque<outcome> outcomes;
  int saves = 0;

 private:
  virtual_event_loop& loop_;
};

}  // namespace varnex::test
