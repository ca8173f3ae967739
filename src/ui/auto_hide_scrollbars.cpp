#include "ui/auto_hide_scrollbars.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace varnex::ui {

namespace {

constexpr const char* opacity_property = "varnex-scrollbar-opacity";
constexpr const char* installed_property = "varnex-auto-hide-scrollbar-controller";
constexpr int hide_delay_ms = 700;
constexpr int fade_ms = 180;

bool can_scroll(const QScrollBar* bar) {
  return bar && bar->maximum() > bar->minimum();
}

// Lives as the area's child, so it ends with the area. It keeps the bars and the viewport it
// watches and never calls the area again: the area is partly destroyed by the time its children
// and their last events go.
class auto_hide_scrollbar_controller : public QObject {
 public:
  explicit auto_hide_scrollbar_controller(QAbstractScrollArea* area)
      : QObject(area),
        area_(area),
        viewport_(area->viewport()),
        bars_{area->verticalScrollBar(), area->horizontalScrollBar()},
        hide_timer_(new QTimer(this)),
        fade_(new QVariantAnimation(this)) {
    hide_timer_->setSingleShot(true);
    hide_timer_->setInterval(hide_delay_ms);
    connect(hide_timer_, &QTimer::timeout, this, [this] { fade_out(); });
    fade_->setDuration(fade_ms);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { set_opacity(std::clamp(value.toDouble(), 0.0, 1.0)); });

    for (QScrollBar* bar : bars_) {
      bar->installEventFilter(this);
      bar->setProperty(opacity_property, 0.0);
      connect(bar, &QScrollBar::valueChanged, this, [this] { reveal(); });
      connect(bar, &QScrollBar::rangeChanged, this, [this] { on_range_changed(); });
      connect(bar, &QScrollBar::sliderPressed, this, [this] { on_slider_pressed(); });
      connect(bar, &QScrollBar::sliderReleased, this, [this] { on_slider_released(); });
    }
    if (viewport_) viewport_->installEventFilter(this);
    area->installEventFilter(this);

    if (!any_can_scroll()) stop();
    set_opacity(0.0);
    area->setProperty(installed_property, true);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_ || (viewport_ && watched == viewport_)) {
      if (event->type() == QEvent::Wheel) reveal();
    } else if (qobject_cast<QScrollBar*>(watched)) {
      switch (event->type()) {
        // A bar tracks no mouse: moving over it without a button brings hover events only.
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Enter:
          reveal();
          break;
        case QEvent::Leave:
          if (!dragging_) hide_later_or_now();
          break;
        default:
          break;
      }
    }
    return false;  // every event goes on to its receiver
  }

 private:
  // The vertical bar is asked first.
  bool any_can_scroll() const { return can_scroll(bars_[0]) || can_scroll(bars_[1]); }

  void set_opacity(double opacity) {
    for (QScrollBar* bar : bars_) {
      if (!bar) continue;
      bar->setProperty(opacity_property, opacity);
      bar->update();
    }
  }

  void stop() {
    hide_timer_->stop();
    fade_->stop();
  }

  void reveal() {
    if (!any_can_scroll()) return;
    stop();
    set_opacity(1.0);
    if (!dragging_) hide_timer_->start();
  }

  // Fades from where the bars are, so a bar already partly faded goes on from there.
  void fade_out() {
    if (dragging_) return;
    fade_->stop();
    const QVariant current = bars_[0] ? bars_[0]->property(opacity_property) : QVariant();
    fade_->setStartValue(current.isValid() ? std::clamp(current.toDouble(), 0.0, 1.0) : 1.0);
    fade_->setEndValue(0.0);
    fade_->start();
  }

  void hide_later_or_now() {
    if (any_can_scroll())
      hide_timer_->start();
    else
      set_opacity(0.0);
  }

  // New content hides the bars at once; a running timer or fade goes on.
  void on_range_changed() {
    if (!any_can_scroll()) stop();
    set_opacity(0.0);
  }

  void on_slider_pressed() {
    dragging_ = true;
    stop();
    set_opacity(1.0);
  }

  void on_slider_released() {
    dragging_ = false;
    hide_later_or_now();
  }

  const QObject* area_;
  QPointer<QWidget> viewport_;
  QPointer<QScrollBar> bars_[2];  // vertical, horizontal
  QTimer* hide_timer_;
  QVariantAnimation* fade_;
  bool dragging_ = false;
};

}  // namespace

void install_auto_hide_scrollbars(QAbstractScrollArea* area) {
  if (!area || area->property(installed_property).isValid()) return;
  new auto_hide_scrollbar_controller(area);
}

}  // namespace varnex::ui
