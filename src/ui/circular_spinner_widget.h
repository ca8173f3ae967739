#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace varnex::ui {

// A turning arc that shows the program is busy; it runs from its construction on.
class circular_spinner_widget : public QWidget {
 public:
  explicit circular_spinner_widget(QWidget* parent = nullptr);

  QSize sizeHint() const override;

  void start();
  // Keeps the arc drawn where it stopped.
  void stop();
  bool is_running() const { return timer_.isActive(); }

  // Values below 1 are taken as 1.
  void set_speed(int degrees);
  void set_interval(int milliseconds);
  void set_thickness(int pixels);
  void set_color(const QColor& color);

  int angle() const { return angle_; }
  int speed() const { return speed_; }
  int interval() const { return timer_.interval(); }
  int thickness() const { return thickness_; }
  QColor color() const { return color_; }

  // One animation step, as the timer runs it.
  void tick();

  // The square the arc is drawn in for a widget of the given size, centred and inset by half
  // the line width plus 2, so the line stays inside the widget.
  static QRectF arc_rect(QSize size, int thickness);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int angle_ = 0;
  int speed_ = 8;
  int thickness_ = 6;
  QColor color_{0x35, 0x84, 0xE4};
};

}  // namespace varnex::ui
