#pragma once

#include <deque>
#include <vector>

#include "core/async/event_queue.h"
#include "scripted_cloud_client.h"

namespace varnex::test {

// A cloud client that answers list_actions through the event queue with the outcomes queued in
// `answers` (an empty list once they run out) and counts the calls; every other operation is
// the scripted client's and, with nothing scripted for it, never answers.
class list_actions_cloud_client : public scripted_cloud_client {
 public:
  using records = std::vector<user_action>;

  explicit list_actions_cloud_client(async::event_queue& queue)
      : scripted_cloud_client(queue), queue_(queue) {}

  handle list_actions(const callback<records>& done) override {
    ++list_calls;
    auto answer = async::async_result<records>::success({});
    if (!answers.empty()) {
      answer = std::move(answers.front());
      answers.pop_front();
    }
    return queue_.post_action([done, answer] { done(answer); });
  }

  std::deque<async::async_result<records>> answers;
  int list_calls = 0;

 private:
  async::event_queue& queue_;
};

}  // namespace varnex::test
