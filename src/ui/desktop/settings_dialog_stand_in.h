#pragma once

#include <QFont>

#include "ui/dialog.h"

class QLabel;

namespace varnex::ui::desktop {

class desktop_application;

// Stands in for the settings dialog until it arrives: the editor font only, chosen with the
// theme's font dialog and saved and applied on Ok.
class settings_dialog_stand_in : public dialog {
 public:
  settings_dialog_stand_in(QWidget* parent, desktop_application& app);

 protected:
  bool on_accept_clicked() override;

 private:
  desktop_application& app_;
  QFont font_;
  QLabel* font_label_;
};

}  // namespace varnex::ui::desktop
