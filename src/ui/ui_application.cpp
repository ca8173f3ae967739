#include "ui/ui_application.h"

namespace varnex::ui {

QEvent::Type callback_event::event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

ui_application::ui_application(int& argc, char** argv) : QApplication(argc, argv) {}

ui_application::~ui_application() = default;

void ui_application::post(const std::function<void()>& function) {
  QCoreApplication::postEvent(this, new callback_event(function), Qt::NormalEventPriority);
}

bool ui_application::event(QEvent* e) {
  if (e->type() == callback_event::event_type()) {
    static_cast<callback_event*>(e)->run();
    return true;
  }
  return QApplication::event(e);
}

}  // namespace varnex::ui
