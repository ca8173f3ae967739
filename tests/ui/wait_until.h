#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace varnex::test {

// Runs the event loop until the condition holds; the deadline only guards against a hang.
template <typename Condition>
bool wait_until(Condition condition, int max_ms = 10000) {
  QDeadlineTimer deadline(max_ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

}  // namespace varnex::test
