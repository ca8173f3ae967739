/*
 * Loads and stores the editor font along with the base class's settings, which go first in both
 * directions.
 */
#include "ui/ui_app_settings.h"

#include <QApplication>

#include "ui/qt_settings_storage.h"

namespace varnex::ui {

void ui_app_settings::read(const qt_settings_storage& storage) {
  settings::read(storage);
  const QString description = QString::fromStdU16String(storage.read<wstring>(font_key, u""));
  QFont parsed;
  // An empty description is ruled out before fromString runs, so a missing key gives the
  // application's font.
  font = !description.isEmpty() && parsed.fromString(description) ? parsed : QApplication::font();
}

void ui_app_settings::write(qt_settings_storage& storage) const {
  settings::write(storage);
  storage.qt_settings().setValue(QString::fromUtf8(font_key), font);
}

}  // namespace varnex::ui
