#include <gtest/gtest.h>
#include <QApplication>
#include <QStyle>

#include "ui/desktop/desktop_ui_theme.h"

namespace {

// The framework tests run as the program does: the desktop theme installed, its application
// style set.
class desktop_theme_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    varnex::ui::ui_theme::theme_ = std::make_unique<varnex::ui::desktop::desktop_ui_theme>();
    QApplication::setStyle(varnex::ui::ui_theme::theme_->create_app_style().release());
  }
  void TearDown() override { varnex::ui::ui_theme::theme_.reset(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new desktop_theme_environment);

}  // namespace
