#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolBar;

namespace varnex::ui {

class document_tab_widget;

// The strip of document tabs in a scroll area without scroll bars (the wheel scrolls it
// sideways), with the current tab, reordering by drag and a "Close All" button. It knows only
// indices and texts.
class document_tab_bar : public QWidget {
  Q_OBJECT

 public:
  explicit document_tab_bar(QWidget* parent);

  int add_tab(const QString& title);
  void remove_tab(int index);
  void set_current_index(int index);
  int current_index() const { return current_; }
  int count() const { return static_cast<int>(tabs_.size()); }
  void set_tab_text(int index, const QString& text);
  void set_tab_modified(int index, bool modified);
  // In the container's coordinates; -1 when no tab is there.
  int tab_index_at(const QPoint& pos) const;
  document_tab_widget* tab(int index) const { return tabs_.at(index); }
  QScrollArea* scroll_area() const { return scroll_; }
  QToolBar* toolbar() const { return toolbar_; }

 signals:
  void current_changed(int index);
  void tab_close_requested(int index);
  void tab_moved(int from, int to);
  void close_all_requested();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void connect_tab(document_tab_widget* tab);

  QScrollArea* scroll_;
  QWidget* container_;
  QHBoxLayout* layout_;
  QToolBar* toolbar_;
  QList<document_tab_widget*> tabs_;
  int current_ = -1;
  int drag_index_ = -1;
};

}  // namespace varnex::ui
