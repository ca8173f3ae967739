#pragma once

#include <Qt>

#include "core/async/event_queue_impl.h"

namespace varnex::ui {

class ui_application;

// The event queue's back end on Qt: immediate work goes through the application's posted
// events, delayed work through single-shot timers.
class qt_event_queue_impl : public async::event_queue_impl {
 public:
  explicit qt_event_queue_impl(ui_application& app) : app_(app) {}

  void post_action(const std::function<void()>& delivery) override;
  void post_action_delayed(std::chrono::milliseconds delay,
                           const std::function<void()>& delivery) override;

  // Qt timers take an int: longer delays are clamped rather than wrapped, negative ones run
  // at once (on the next turn of the loop).
  static int clamp_delay(std::chrono::milliseconds delay);
  // Long waits may drift a little for the sake of fewer wake-ups.
  static Qt::TimerType timer_type(int delay_ms) {
    return delay_ms >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer;
  }

 private:
  ui_application& app_;
};

}  // namespace varnex::ui
