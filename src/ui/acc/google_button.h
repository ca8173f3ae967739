#pragma once

#include <QString>
#include <QWidget>
#include <boost/signals2/signal.hpp>

class QEnterEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace varnex::ui::acc {

// The button that starts a Google sign-in: a white rounded box with a thin grey border, the
// Google mark and the text in its middle, shaded while hovered or pressed. It paints itself
// and reports a click by mouse or by Return or Space.
class google_button : public QWidget {
 public:
  explicit google_button(const QString& text, QWidget* parent = nullptr);

  boost::signals2::signal<void()> clicked;

  bool is_hovered() const { return hovered_; }
  bool is_pressed() const { return pressed_; }
  // The fill for the current state.
  QColor fill_color() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace varnex::ui::acc
