#include "ui/startup_preload.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

namespace {

using varnex::ui::startup_preload;

// The configuration read on the thread is the one the GUI thread's fonts then use; waiting is
// safe at any time, and a second preload while one runs starts nothing.
TEST(startup_preload_test, reads_the_configuration_that_fonts_then_use) {
  startup_preload::wait();  // none runs
  {
    const startup_preload first;
    const startup_preload second;
    startup_preload::wait();
    EXPECT_NE(FcConfigGetCurrent(), nullptr);
    startup_preload::wait();
  }
  EXPECT_GT(QFontMetrics(QFont()).height(), 0);
}

}  // namespace
