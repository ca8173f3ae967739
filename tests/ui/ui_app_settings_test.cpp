/*
 * Checks that the editor font survives a trip through the settings store, and that a missing or
 * unusable stored value gives the application font. The tests write under the "editor" group
 * through qt_settings_storage, read back with ui_app_settings::read and compare, and the fixture
 * empties that group before and after each one.
 */
#include "ui/ui_app_settings.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QSettings>

#include "ui/qt_settings_storage.h"

namespace {

using varnex::ui::qt_settings_storage;
using varnex::ui::ui_app_settings;

// The test main points the settings store at a temporary folder.
class ui_app_settings_test : public ::testing::Test {
 protected:
  void SetUp() override { qt_settings_storage().qt_settings().remove("editor"); }
  void TearDown() override { SetUp(); }
};

TEST_F(ui_app_settings_test, editor_font_round_trips_through_the_store) {
  ui_app_settings written;
  written.font = QFont("DejaVu Serif", 17);
  written.font.setBold(true);
  written.font.setItalic(true);
  {
    // The writing storage is gone before a second one reads, so the value cannot come from the
    // first object.
    qt_settings_storage storage;
    written.write(storage);
  }
  qt_settings_storage storage;
  EXPECT_EQ(storage.qt_settings().value("editor/font").typeId(), QMetaType::QFont)
      << "stored as a font value, not as its text";
  ui_app_settings read;
  read.read(storage);
  EXPECT_EQ(read.font, written.font);
  EXPECT_EQ(read.font.toString(), written.font.toString());
  EXPECT_TRUE(read == written);
}

TEST_F(ui_app_settings_test, a_missing_or_unreadable_font_gives_the_application_font) {
  const QFont application_font = QApplication::font();
  // Text that the font parser refuses (an empty family, too many fields).
  for (const char* stored : {"", ",12", "a,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"}) {
    SCOPED_TRACE(stored);
    qt_settings_storage storage;
    // The empty row writes nothing, so it covers the missing key.
    if (*stored) storage.write_string("editor/font", stored);
    ui_app_settings settings;
    // Starting from a font unlike the application's shows that read replaces the old value instead
    // of keeping it.
    settings.font = QFont("DejaVu Serif", 31);
    settings.read(storage);
    EXPECT_EQ(settings.font, application_font);
  }
}

TEST_F(ui_app_settings_test, a_font_description_written_as_text_reads_as_that_font) {
  QFont font("DejaVu Sans Mono", 11);
  qt_settings_storage storage;
  storage.write_string("editor/font", font.toString().toStdString());
  ui_app_settings settings;
  settings.read(storage);
  EXPECT_EQ(settings.font, font);
}

}  // namespace
