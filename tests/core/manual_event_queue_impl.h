#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/event_queue_impl.h"

namespace varnex::test {

// A back end that holds deliveries until the test runs them, so tests see every step.
// The queue owns the back end; the test keeps a shared view of what it holds.
struct manual_deliveries {
  std::deque<std::function<void()>> immediate;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
  bool destroyed = false;

  // Runs immediate deliveries until none is left (including ones posted while running).
  int run_all() {
    int n = 0;
    while (!immediate.empty()) {
      auto d = std::move(immediate.front());
      immediate.pop_front();
      d();
      ++n;
    }
    return n;
  }
};

class manual_event_queue_impl : public async::event_queue_impl {
 public:
  explicit manual_event_queue_impl(std::shared_ptr<manual_deliveries> state)
      : state_(std::move(state)) {}
  ~manual_event_queue_impl() override { state_->destroyed = true; }

  void post_action(const std::function<void()>& d) override { state_->immediate.push_back(d); }
  void post_action_delayed(std::chrono::milliseconds delay,
                           const std::function<void()>& d) override {
    state_->delayed.emplace_back(delay, d);
  }

 private:
  std::shared_ptr<manual_deliveries> state_;
};

}  // namespace varnex::test
