#pragma once

#include <QFont>

#include "core/ui_settings.h"

namespace varnex::ui {

class qt_settings_storage;

// The user-interface settings kept in the platform store: the editor font.
class ui_app_settings : public settings {
 public:
  static constexpr const char* font_key = "editor/font";

  // A stored font description that does not parse, or none at all, gives the application's
  // default font.
  void read(const qt_settings_storage& storage);
  // Stored as a font value; it reads back through its text form as the same font.
  void write(qt_settings_storage& storage) const;

  bool operator==(const ui_app_settings& other) const {
    return settings::operator==(other) && font == other.font;
  }

  QFont font;
};

}  // namespace varnex::ui
