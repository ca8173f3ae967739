#include "ui/circular_spinner_widget.h"

#include <QPainter>
#include <algorithm>

namespace varnex::ui {

circular_spinner_widget::circular_spinner_widget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(32, 32);
  timer_.setInterval(16);
  update();
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  start();
}

QSize circular_spinner_widget::sizeHint() const {
  return QSize(32, 32);
}

void circular_spinner_widget::start() {
  if (!timer_.isActive()) timer_.start();
}

void circular_spinner_widget::stop() {
  timer_.stop();
  update();
}

void circular_spinner_widget::set_speed(int degrees) {
  speed_ = std::max(degrees, 1);
}

void circular_spinner_widget::set_interval(int milliseconds) {
  timer_.setInterval(std::max(milliseconds, 1));
}

void circular_spinner_widget::set_thickness(int pixels) {
  thickness_ = std::max(pixels, 1);
  update();
}

void circular_spinner_widget::set_color(const QColor& color) {
  color_ = color;
  update();
}

void circular_spinner_widget::tick() {
  angle_ = (angle_ + speed_) % 360;
  update();
}

QRectF circular_spinner_widget::arc_rect(QSize size, int thickness) {
  const int side = std::min(size.width(), size.height());
  const int m = thickness / 2 + 2;
  return QRectF(m + (size.width() - side) / 2.0, m + (size.height() - side) / 2.0, side - 2 * m,
                side - 2 * m);
}

void circular_spinner_widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QBrush(color_), thickness_, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree; the arc spans 100 degrees.
  painter.drawArc(arc_rect(size(), thickness_), angle_ * 16, 100 * 16);
}

}  // namespace varnex::ui
