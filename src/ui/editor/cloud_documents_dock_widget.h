#pragma once

#include "ui/dock_widget.h"

class QToolBar;

namespace varnex::ui {

class cloud_documents_widget;
class ui_application;

// The "Documents" dock: the cloud documents panel over the application's list model, with
// the panel's actions in the dock's title bar.
class cloud_documents_dock_widget : public dock_widget {
 public:
  cloud_documents_dock_widget(ui_application& app, QWidget* parent);
  ~cloud_documents_dock_widget() override;

  void setup_toolbar(QToolBar* toolbar) override;
  cloud_documents_widget* panel() const { return panel_; }

 private:
  cloud_documents_widget* panel_;
};

}  // namespace varnex::ui
