/*
 * Writes texts through a storage backed by QSettings and reads them back as UTF-16 and UTF-8.
 * Values outlive the storage object, so the tests use different keys to stay out of each other's
 * way.
 */
#include "ui/qt_settings_storage.h"

#include <gtest/gtest.h>

TEST(qt_settings_storage_test, keys_and_values_round_trip) {
  varnex::ui::qt_settings_storage s;
  // QSettings takes a slash as a group separator, so a key made from a file path, with its doubled
  // slash, must still find its value.
  const std::vector<std::string> keys = {"user", "with blanks in it", "n\xc3\xa4me/\xe4\xb8\xad",
                                         "file_documents//tmp/a b.txt/chat_id"};
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    s.write_wstring(key, u"v\u00e9 \U0001F600");
    varnex::wstring wide;
    ASSERT_TRUE(s.try_read_wstring(key, wide));
    EXPECT_EQ(wide, u"v\u00e9 \U0001F600");
    std::string bytes;
    ASSERT_TRUE(s.try_read_string(key, bytes));
    EXPECT_EQ(bytes, "v\xc3\xa9 \xf0\x9f\x98\x80");
  }
  s.write_string("bytes", "\xc3\xa9");
  EXPECT_EQ(s.read<varnex::wstring>("bytes", u""), u"\u00e9");
}

TEST(qt_settings_storage_test, missing_empty_and_non_text_values) {
  varnex::ui::qt_settings_storage s;
  std::string bytes = "untouched";
  varnex::wstring wide = u"untouched";
  EXPECT_FALSE(s.try_read_string("never/written", bytes));
  EXPECT_FALSE(s.try_read_wstring("never/written", wide));
  // A failed read leaves the output as it was.
  EXPECT_EQ(bytes, "untouched");
  EXPECT_EQ(wide, u"untouched");

  s.write_string("empty", "");
  // A stored empty text counts as present, so the default is not used.
  EXPECT_EQ(s.read<std::string>("empty", "default"), "");

  s.qt_settings().setValue("number", 42);
  EXPECT_EQ(s.read<std::string>("number", ""), "42");
}

TEST(qt_settings_storage_test, values_survive_a_new_storage_object) {
  {
    varnex::ui::qt_settings_storage s;
    s.write_wstring("persisted", u"yes");
  }
  varnex::ui::qt_settings_storage again;
  EXPECT_EQ(again.read<varnex::wstring>("persisted", u"no"), u"yes");
}
