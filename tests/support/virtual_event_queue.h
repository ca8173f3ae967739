#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "core/async/event_queue.h"
#include "core/async/event_queue_impl.h"

namespace varnex::test {

// The event queue's back end on virtual time: nothing runs until the test says so, and
// delayed work runs when the test moves the clock past its due time, in due order (posting
// order among equal times), with the immediate work it posts run in between.
class virtual_time {
 public:
  using ms = std::chrono::milliseconds;

  ms now() const { return now_; }
  std::size_t pending() const { return immediate_.size(); }
  std::size_t timers() const { return timers_.size(); }

  // Runs immediate deliveries until none is left (those posted meanwhile included).
  int run_pending() {
    int n = 0;
    while (!immediate_.empty()) {
      auto d = std::move(immediate_.front());
      immediate_.pop_front();
      d();
      ++n;
    }
    return n;
  }

  // Runs what is pending, then moves the clock forward by `by`, running each timer that
  // falls due on the way at its own time.
  void advance(ms by) {
    const ms until = now_ + by;
    run_pending();
    while (!timers_.empty() && timers_.begin()->first.first <= until) {
      auto it = timers_.begin();
      now_ = it->first.first;
      auto d = std::move(it->second);
      timers_.erase(it);
      d();
      run_pending();
    }
    now_ = until;
  }

  // Runs everything, timers included, until nothing is left or `limit` of virtual time has
  // passed; returns false when work was still left at the limit.
  bool run_until_idle(ms limit = std::chrono::hours(24)) {
    const ms until = now_ + limit;
    run_pending();
    while (!timers_.empty() && timers_.begin()->first.first <= until)
      advance(timers_.begin()->first.first - now_);
    return timers_.empty();
  }

  void post(std::function<void()> d) { immediate_.push_back(std::move(d)); }
  void post_delayed(ms delay, std::function<void()> d) {
    timers_.emplace(std::make_pair(now_ + std::max(delay, ms(0)), seq_++), std::move(d));
  }

  bool backend_destroyed = false;

 private:
  ms now_{0};
  std::uint64_t seq_ = 0;
  std::deque<std::function<void()>> immediate_;
  std::map<std::pair<ms, std::uint64_t>, std::function<void()>> timers_;
};

class virtual_event_queue_impl : public async::event_queue_impl {
 public:
  explicit virtual_event_queue_impl(std::shared_ptr<virtual_time> time) : time_(std::move(time)) {}
  ~virtual_event_queue_impl() override { time_->backend_destroyed = true; }

  void post_action(const std::function<void()>& d) override { time_->post(d); }
  void post_action_delayed(std::chrono::milliseconds delay,
                           const std::function<void()>& d) override {
    time_->post_delayed(delay, d);
  }

 private:
  std::shared_ptr<virtual_time> time_;
};

// An event queue on virtual time, for tests of everything that runs through the queue.
struct virtual_event_loop {
  std::shared_ptr<virtual_time> time = std::make_shared<virtual_time>();
  async::event_queue queue{std::make_unique<virtual_event_queue_impl>(time)};

  int run_pending() { return time->run_pending(); }
  void advance(std::chrono::milliseconds by) { time->advance(by); }
};

}  // namespace varnex::test
