#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <memory>

#include "chat_test_support.h"

namespace {

// The chat tests run under the desktop theme and style, with the program's organization and
// application names and Qt's settings in a folder of their own.
class chat_test_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    QCoreApplication::setOrganizationName("Quorlan Labs");
    QCoreApplication::setApplicationName("penlark-desktop");
    settings_dir_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_->path());
    varnex::ui::ui_theme::theme_ = std::make_unique<varnex::test::recording_theme>();
    QApplication::setStyle(varnex::ui::ui_theme::theme_->create_app_style().release());
  }
  void TearDown() override {
    varnex::ui::ui_theme::theme_.reset();
    settings_dir_.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> settings_dir_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new chat_test_environment);

}  // namespace
