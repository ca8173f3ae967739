/*
 * Passes deliveries to Qt's event loop; a delayed one is first clamped to an int, and that clamped
 * value also picks the timer's precision.
 */
#include "ui/qt_event_queue_impl.h"

#include <QTimer>
#include <algorithm>
#include <limits>

#include "ui/ui_application.h"

namespace varnex::ui {

void qt_event_queue_impl::post_action(const std::function<void()>& delivery) {
  app_.post(delivery);
}

int qt_event_queue_impl::clamp_delay(std::chrono::milliseconds delay) {
  using rep = std::chrono::milliseconds::rep;
  // Clamped in the wide type, before the cast: -5 gives 0, and 3000000000 gives 2147483647.
  return static_cast<int>(std::clamp<rep>(delay.count(), 0, std::numeric_limits<int>::max()));
}

void qt_event_queue_impl::post_action_delayed(std::chrono::milliseconds delay,
                                              const std::function<void()>& delivery) {
  const int ms = clamp_delay(delay);
  QTimer::singleShot(ms, timer_type(ms), delivery);
}

}  // namespace varnex::ui
