#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QToolBar;
class QToolButton;

namespace varnex::ui {

// One document tab: the title and a close button that shows a dot while the document is
// modified and the pointer is elsewhere. A click activates it on release; a press and a move
// past the drag distance starts a drag instead.
class document_tab_widget : public QWidget {
  Q_OBJECT

 public:
  document_tab_widget(const QString& title, QWidget* parent);

  void set_title(const QString& title);
  QString title() const;
  void set_selected(bool selected);
  bool selected() const { return selected_; }
  void set_modified(bool modified);
  void update_button();
  QToolButton* close_button() const { return close_button_; }
  QToolBar* toolbar() const { return toolbar_; }
  // The icon the close button shows now: "close" or "dot-filled".
  QString button_icon_name() const { return button_icon_; }

 signals:
  void activated();
  void close_requested();
  void drag_started(QPoint global_pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void set_button_icon(const QString& name);

  QToolBar* toolbar_;
  QLabel* title_;
  QToolButton* close_button_;
  QString button_icon_;
  bool selected_ = false;
  bool modified_ = false;
  bool hovered_ = false;
  QPoint press_pos_;
  bool dragging_ = false;
};

}  // namespace varnex::ui
