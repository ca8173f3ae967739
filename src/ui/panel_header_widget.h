#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

namespace varnex::ui {

// A caption strip with tool buttons at its right end, for the top of a side panel.
class panel_header_widget : public QWidget {
 public:
  panel_header_widget(const QString& caption, QWidget* parent);

  QString caption() const;
  void set_caption(const QString& caption);
  QToolButton* add_tool_button();
  void add_action(QAction* action);
  QToolBar* toolbar() const { return toolbar_; }

 private:
  QLabel* caption_;
  QToolBar* toolbar_;
};

}  // namespace varnex::ui
