#include <gtest/gtest.h>
#include <QtGlobal>

#include "fake_cloud_desktop.h"

// The window tests run inside the desktop application as the program builds it, against the
// in-memory cloud, offscreen, with the settings store in a temporary folder.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  return varnex::test::with_fake_cloud_desktop(
      argc, argv, [](varnex::ui::desktop::desktop_application&) { return RUN_ALL_TESTS(); });
}
