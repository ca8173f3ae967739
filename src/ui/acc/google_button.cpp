/*
 * Draws and handles a button on a bare QWidget. The mouse handlers keep the flags hovered_ and
 * pressed_ and ask for a repaint when they set them; fill_color turns the flags into the shade
 * that paintEvent uses. A left press and release inside the box, or a key press, ends in the
 * clicked signal.
 */
#include "ui/acc/google_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace varnex::ui::acc {

google_button::google_button(const QString& text, QWidget* parent) : QWidget(parent) {
  // Tab can reach the button, but a mouse click does not take the focus from a field.
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addStretch(1);
  auto* mark = new QLabel(this);
  mark->setPixmap(QIcon(":/images/google.svg").pixmap(20, 20, QIcon::Normal, QIcon::Off));
  layout->addWidget(mark);
  layout->addSpacing(10);
  auto* caption = new QLabel(text, this);
  caption->setTextFormat(Qt::PlainText);
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(caption);
  layout->addStretch(1);
}

QColor google_button::fill_color() const {
  if (pressed_) return QColor(0xF8, 0xF9, 0xFA);
  if (hovered_) return QColor(0xF0, 0xF3, 0xF9);
  return Qt::white;
}

void google_button::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // The pen is one pixel wide and centred on the outline, so the inset keeps it whole: at a width
  // of 200 the outline runs from 0.5 to 199.5 and the stroke from 0 to 200.
  outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4.0, 4.0);
  painter.fillPath(outline, fill_color());
  painter.strokePath(
      outline, QPen(QColor(0xDA, 0xDC, 0xE0), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void google_button::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void google_button::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  // Cleared before the signal, so that slots find the button released; a release outside the box
  // emits nothing.
  pressed_ = false;
  update();
  if (rect().contains(event->position().toPoint())) clicked();
}

void google_button::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void google_button::leaveEvent(QEvent* event) {
  hovered_ = false;
  pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

void google_button::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) {
    clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace varnex::ui::acc
