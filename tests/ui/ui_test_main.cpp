#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "test_ui_application.h"

// Runs the UI tests inside the system's own application class, with the settings store
// redirected to a temporary folder so the user's real store is never touched.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir settings_dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
  varnex::test::test_ui_application app(argc, argv);
  QCoreApplication::setOrganizationName("Quorlan Labs");
  QCoreApplication::setApplicationName("penlark-tests");
  return RUN_ALL_TESTS();
}
