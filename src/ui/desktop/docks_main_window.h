#pragma once

#include <QMainWindow>

class QDockWidget;
class QTabBar;
class QToolBar;

namespace varnex::ui::desktop {

// The main window's dock handling: docks tab above one another, a tab group drags as a
// whole, and a dock that shares a tab group with a visible dock hides its own title bar while
// a small toolbar over the group's tab bar shows the current dock's actions and Close.
class docks_main_window : public QMainWindow {
 public:
  explicit docks_main_window(QWidget* parent);

  void track_dock_widget(QDockWidget* dock);
  void setup_dock_tab_bars();
  void update_dock_title_bars();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The toolbar over a dock tab bar: the actions of the dock whose tab is current, and Close.
class main_window_tab_bar : public QWidget {
 public:
  main_window_tab_bar(QTabBar* tab_bar, QWidget* parent);

  QMainWindow* find_main_window() const;
  QDockWidget* dock_for_tab(int index) const;
  void update_for_tab(int index);
  QToolBar* toolbar() const { return toolbar_; }

 private:
  QTabBar* tab_bar_;
  QToolBar* toolbar_;
};

}  // namespace varnex::ui::desktop
