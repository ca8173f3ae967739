#pragma once

#include <functional>
#include <memory>

class QObject;

namespace varnex::ui {

// A single-shot timer of the editor view. The view makes its timers through a factory, so
// that tests can run the pointer's hover on a clock of their own.
class view_timer {
 public:
  virtual ~view_timer() = default;
  // Starts the timer for ms milliseconds, restarting a running one.
  virtual void start(int ms) = 0;
  virtual void stop() = 0;
  virtual bool is_active() const = 0;
};

using view_timer_factory =
    std::function<std::unique_ptr<view_timer>(QObject* parent, std::function<void()> on_timeout)>;

// Timers on Qt's event loop, each a QTimer child of the given parent.
std::unique_ptr<view_timer> make_qt_view_timer(QObject* parent, std::function<void()> on_timeout);

}  // namespace varnex::ui
