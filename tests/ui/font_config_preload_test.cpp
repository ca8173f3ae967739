#include "ui/font_config_preload.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

namespace {

using varnex::ui::font_config_preload;

// The configuration read on the thread is the one the GUI thread's fonts then use; waiting is
// safe at any time, and a second preload while one runs starts nothing.
TEST(font_config_preload_test, reads_the_configuration_that_fonts_then_use) {
  font_config_preload::wait();  // none runs
  {
    const font_config_preload first;
    const font_config_preload second;
    font_config_preload::wait();
    EXPECT_NE(FcConfigGetCurrent(), nullptr);
    font_config_preload::wait();
  }
  EXPECT_GT(QFontMetrics(QFont()).height(), 0);
}

}  // namespace
