/*
 * Keeps Apply in step with unsaved changes by comparing the selected font with a snapshot of the
 * settings, which is renewed on each save.
 */
#include "ui/desktop/desktop_settings_dialog.h"

#include "ui/font_select_widget.h"

namespace varnex::ui::desktop {

desktop_settings_dialog::desktop_settings_dialog(QWidget* parent, desktop_application& app)
    : settings_dialog(parent, app.sett(), app.text_actions()),
      app_(app),
      saved_settings_(app.sett()) {
  // Sets Apply's first state, and so has to follow the snapshot's initialisation.
  on_changed();
}

desktop_settings_dialog::~desktop_settings_dialog() = default;

desktop_app_settings desktop_settings_dialog::settings() const {
  desktop_app_settings out;
  out.font = font_selector()->selected_font();
  return out;
}

void desktop_settings_dialog::save_app_settings(const ui_app_settings& settings) {
  desktop_app_settings next;
  next.font = settings.font;
  app_.save_and_apply_settings(next);
  // The new snapshot is what on_changed compares with from now on.
  saved_settings_ = settings;
}

bool desktop_settings_dialog::show_editor_font_select() {
  return false;
}

void desktop_settings_dialog::on_changed() {
  set_apply_enabled(font_selector()->selected_font() != saved_settings_.font || actions_changed());
}

}  // namespace varnex::ui::desktop
