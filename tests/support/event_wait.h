#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace varnex::test {

// Runs the event loop until the condition holds. The deadline is a safety net against a hang,
// never a way to wait: a test that needs it has failed.
template <typename Condition>
bool process_events_until(Condition condition, int max_ms = 10000) {
  QDeadlineTimer deadline(max_ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

// Runs the events that are ready now, so that work posted to the loop has had its chance.
inline void process_pending_events() {
  for (int i = 0; i < 10; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace varnex::test
