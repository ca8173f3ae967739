#include "ui/editor/view_timer.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace varnex::ui {

namespace {

class qt_view_timer : public view_timer {
 public:
  qt_view_timer(QObject* parent, std::function<void()> on_timeout) : timer_(new QTimer(parent)) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_,
                     [on_timeout = std::move(on_timeout)] { on_timeout(); });
  }
  // The QTimer belongs to its parent; it goes with the parent or here, whichever is first.
  ~qt_view_timer() override { delete timer_; }

  void start(int ms) override {
    if (timer_) timer_->start(ms);
  }
  void stop() override {
    if (timer_) timer_->stop();
  }
  bool is_active() const override { return timer_ && timer_->isActive(); }

 private:
  QPointer<QTimer> timer_;
};

}  // namespace

std::unique_ptr<view_timer> make_qt_view_timer(QObject* parent, std::function<void()> on_timeout) {
  return std::make_unique<qt_view_timer>(parent, std::move(on_timeout));
}

}  // namespace varnex::ui
