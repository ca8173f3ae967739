#pragma once

#include "ui/desktop/desktop_application.h"
#include "ui/settings_dialog.h"

namespace varnex::ui::desktop {

// The settings dialog of the desktop program: Apply is enabled while the font differs from
// the one last saved here, or the actions from the list.
class desktop_settings_dialog : public settings_dialog {
 public:
  desktop_settings_dialog(QWidget* parent, desktop_application& app);
  ~desktop_settings_dialog() override;

  desktop_app_settings settings() const;

 protected:
  void save_app_settings(const ui_app_settings& settings) override;
  bool show_editor_font_select() override;
  void on_changed() override;

 private:
  desktop_application& app_;
  ui_app_settings saved_settings_;
};

}  // namespace varnex::ui::desktop
