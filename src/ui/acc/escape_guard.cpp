#include "ui/acc/escape_guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace varnex::ui::acc {
namespace {

// Sits on the window, which sees every key that its children leave unhandled before the
// dialog's own key handling does.
class escape_guard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void keep_open_on_escape(QWidget* window) {
  window->installEventFilter(new escape_guard(window));
}

}  // namespace varnex::ui::acc
