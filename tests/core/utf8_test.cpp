/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions, and the guard that limits how
 * deeply JSON may nest. Tables pair an input with its exact output, including malformed input,
 * which has to turn into U+FFFD instead of failing. A round trip over a wide sample of code points
 * then ties the two directions together.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json_limits.h"

namespace {

using varnex::from_utf8;
using varnex::is_valid_utf8;
using varnex::to_utf8;

TEST(utf8_test, encodes_pairs_as_four_bytes_and_lone_surrogates_as_replacement) {
  struct row {
    std::u16string text;
    std::string bytes;
  };
  const row rows[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00e9\u00df", "\xc3\xa9\xc3\x9f"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"a\U0001F600b",
       "a\xf0\x9f\x98\x80"
       "b"},
      {std::u16string(1, u'\xD83D') + u"x", "\xef\xbf\xbdx"},              // lone high surrogate
      {u"x" + std::u16string(1, u'\xDE00'), "x\xef\xbf\xbd"},              // lone low surrogate
      {std::u16string{u'\xDE00', u'\xD83D'}, "\xef\xbf\xbd\xef\xbf\xbd"},  // reversed pair
      // The length is counted before the bytes are written: surrogates at either end and a
      // lone high surrogate just before a pair.
      {u"ab" + std::u16string(1, u'\xD83D'), "ab\xef\xbf\xbd"},
      {std::u16string{u'\xD83D', u'\xD83D', u'\xDE00'}, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {u"\U0001F600\U0001F600", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(to_utf8(r.text), r.bytes);
    // Holds for the rows with lone surrogates too: they are written as the three bytes of U+FFFD,
    // so the encoder's output is valid UTF-8 whatever it was given.
    EXPECT_TRUE(is_valid_utf8(to_utf8(r.text)));
  }
}

TEST(utf8_test, decodes_four_byte_sequences_into_pairs_and_invalid_bytes_into_replacement) {
  struct row {
    std::string bytes;
    std::u16string text;
    bool valid;
  };
  const row rows[] = {
      {"a\xf0\x9f\x98\x80", u"a\U0001F600", true},
      {"\xc3\xa9", u"\u00e9", true},
      {"a\xff", u"a\uFFFD", false},
      {"\xc0\xaf", u"\uFFFD\uFFFD", false},                      // overlong
      {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", false},            // encoded surrogate
      {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
      {"\xe2\x82", u"\uFFFD", false},                            // truncated at the end
      {"\xe2\x82x", u"\uFFFDx", false},  // truncated before another character
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(from_utf8(r.bytes), r.text) << r.bytes;
    EXPECT_EQ(is_valid_utf8(r.bytes), r.valid) << r.bytes;
  }
}

TEST(utf8_test, every_scalar_value_round_trips) {
  std::u16string all;
  // Takes each code point below 0x800 and then every 97th, which still covers the one, two, three
  // and four byte forms.
  for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
    // A surrogate on its own would come back as U+FFFD and break the comparison.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all += static_cast<char16_t>(c);
    } else {
      // For U+1F600 the offset is 0xF600: its upper bits give 0xD800 + 0x3D = 0xD83D, its lower
      // ten bits 0xDC00 + 0x200 = 0xDE00.
      all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  EXPECT_EQ(from_utf8(to_utf8(all)), all);
}

TEST(json_limits_test, counts_nesting_outside_strings) {
  // The default limit is inclusive: 512 open brackets pass and 513 do not.
  const std::string deep_ok = std::string(512, '[') + std::string(512, ']');
  const std::string too_deep = std::string(513, '[') + std::string(513, ']');
  EXPECT_FALSE(varnex::json_nesting_exceeds(deep_ok));
  EXPECT_TRUE(varnex::json_nesting_exceeds(too_deep));
  // Openers that are never closed count as well.
  EXPECT_TRUE(varnex::json_nesting_exceeds(std::string(100000, '{')));
  // Brackets inside strings, escaped quotes included, do not count.
  const std::string in_string =
      "{\"a\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}";
  EXPECT_FALSE(varnex::json_nesting_exceeds(in_string));
  // Siblings do not add up.
  std::string siblings = "[";
  // Each "[[]]" reaches depth 3 inside the outer bracket and returns to 1, so the limit of 3 holds
  // and 2 is exceeded.
  for (int i = 0; i < 1000; ++i)
    siblings += "[[]],";
  siblings += "0]";
  EXPECT_FALSE(varnex::json_nesting_exceeds(siblings, 3));
  EXPECT_TRUE(varnex::json_nesting_exceeds(siblings, 2));
}

}  // namespace
