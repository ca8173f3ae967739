#pragma once

#include <QApplication>
#include <QEvent>
#include <functional>

namespace varnex::ui {

// A Qt event that carries work for the GUI thread. Destroyed undelivered, it drops the work.
class callback_event : public QEvent {
 public:
  // Registered with Qt once, so that no other event of a user type is taken for this one.
  static QEvent::Type event_type();

  explicit callback_event(std::function<void()> function)
      : QEvent(event_type()), function_(std::move(function)) {}

  void run() const {
    if (function_) function_();
  }

 private:
  std::function<void()> function_;
};

// The Qt application object. It runs work posted to the GUI thread, in posting order, also
// inside nested event loops.
class ui_application : public QApplication {
 public:
  ui_application(int& argc, char** argv);
  ~ui_application() override;

  void post(const std::function<void()>& function);

  bool event(QEvent* e) override;
};

}  // namespace varnex::ui
