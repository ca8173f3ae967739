#pragma once

#include <QApplication>
#include <QStyle>
#include <functional>
#include <memory>

#include "private_settings.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/qt_string_converter.h"

namespace varnex::test {

// Runs `body` inside the desktop application as the program builds it, against the in-memory
// cloud, under the desktop theme and style, with the settings stores and the data folder in a
// temporary folder; returns what `body` returns. The application starts from the event loop
// that `body` runs.
inline int with_fake_cloud_desktop(
    int& argc, char** argv, const std::function<int(ui::desktop::desktop_application&)>& body) {
  const private_settings settings_dir;
  qputenv("XDG_DATA_HOME", (settings_dir.path() + "/data").toUtf8());
  qt_string_converter converter;
  ui::ui_theme::theme_ = std::make_unique<ui::desktop::desktop_ui_theme>();
  int result = 0;
  {
    ui::desktop::desktop_application app(argc, argv);
    ui::desktop::desktop_application_config config;
    config.set_fake_cloud(true);
    app.set_config(config);
    QApplication::setStyle(ui::ui_theme::theme_->create_app_style().release());
    result = body(app);
  }
  ui::ui_theme::theme_.reset();
  return result;
}

}  // namespace varnex::test
