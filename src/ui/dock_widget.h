#pragma once

#include <QDockWidget>

class QLabel;
class QToolBar;
class QWidget;

namespace varnex::ui {

// A one-pixel line in the theme's border colour, under a title or header toolbar.
QWidget* make_border_line(QWidget* parent);

// Paints that line along the top of the widget; called at the end of its paint event.
void paint_top_border_line(QWidget* widget);

// A caption between a spacer of the layout spacing and an expanding one, in a title or header
// toolbar; actions added later sit at its right end.
void add_caption(QToolBar* toolbar, QLabel* caption);

// The base of every dock: a flat title bar with the dock's name, the dock's own actions and
// Close, which the main window swaps for an empty one while the dock sits in a tab group.
class dock_widget : public QDockWidget {
 public:
  dock_widget(const QString& title, QWidget* parent);

  QString name() const;
  // The title and the window title, by which the dock's tab finds the dock.
  void set_name(const QString& name);
  void set_title_bar_visible(bool visible);
  bool title_bar_visible() const { return title_bar_visible_; }
  QToolBar* title_toolbar() const { return title_toolbar_; }

  // Adds the dock's own actions to a toolbar: the same ones on every call, which may come
  // more than once and with other toolbars (a dock tab bar's).
  virtual void setup_toolbar(QToolBar* toolbar);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* title_label_;
  QToolBar* title_toolbar_;
  QWidget* title_bar_;
  QWidget* empty_title_bar_;
  bool toolbar_ready_ = false;
  bool title_bar_visible_ = true;
};

}  // namespace varnex::ui
