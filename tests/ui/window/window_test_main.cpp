#include <gtest/gtest.h>
#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>

#include "private_settings.h"

#include "ui/desktop/desktop_application.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/qt_string_converter.h"

// The window tests run inside the desktop application as the program builds it, against the
// in-memory cloud, offscreen, with the settings store in a temporary folder.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  const varnex::test::private_settings settings_dir;
  qputenv("XDG_DATA_HOME", (settings_dir.path() + "/data").toUtf8());
  varnex::qt_string_converter converter;
  varnex::ui::ui_theme::theme_ = std::make_unique<varnex::ui::desktop::desktop_ui_theme>();
  int result = 0;
  {
    varnex::ui::desktop::desktop_application app(argc, argv);
    varnex::ui::desktop::desktop_application_config config;
    config.set_fake_cloud(true);
    app.set_config(config);
    QApplication::setStyle(varnex::ui::ui_theme::theme_->create_app_style().release());
    result = RUN_ALL_TESTS();
  }
  varnex::ui::ui_theme::theme_.reset();
  return result;
}
