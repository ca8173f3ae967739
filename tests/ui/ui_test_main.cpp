#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "private_settings.h"

#include "test_ui_application.h"

// Runs the UI tests inside the system's own application class, with the settings store
// redirected to a temporary folder so the user's real store is never touched.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  const varnex::test::private_settings settings_dir;
  varnex::test::test_ui_application app(argc, argv);
  QCoreApplication::setOrganizationName("Quorlan Labs");
  QCoreApplication::setApplicationName("penlark-tests");
  return RUN_ALL_TESTS();
}
