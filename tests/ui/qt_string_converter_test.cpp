/*
 * Checks that the converter makes itself the shared instance and turns UTF-8 into UTF-16 and back
 * without loss.
 */
#include "ui/qt_string_converter.h"

#include <gtest/gtest.h>

TEST(qt_string_converter_test, round_trips_and_decoding_rules) {
  varnex::qt_string_converter c;
  EXPECT_EQ(varnex::string_converter::instance(), &c);
  EXPECT_EQ(c.string_from_utf8(""), u"");
  EXPECT_EQ(c.string_to_utf8(u""), "");

  const std::string utf8 = "caf\xc3\xa9 \xf0\x9f\x98\x80";  // é and U+1F600
  const varnex::wstring wide = u"caf\u00e9 \U0001F600";
  EXPECT_EQ(c.string_from_utf8(utf8), wide);
  EXPECT_EQ(c.string_to_utf8(wide), utf8);
  EXPECT_EQ(wide.size(), 7u);  // the pair counts two units
  // Holds only where the locale's encoding is UTF-8.
  EXPECT_EQ(c.string_from_locale(utf8), c.string_from_utf8(utf8));
  // 0xFF never occurs in valid UTF-8.
  EXPECT_EQ(c.string_from_utf8("a\xff"), u"a\uFFFD");
}
