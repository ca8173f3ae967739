/*
 * Checks the three character predicates against one table of UTF-16 units, and lower-casing of
 * strings and single units against fixed results.
 */
#include "core/char_class.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace varnex::chars;

TEST(char_class_test, classes_of_representative_characters) {
  struct row {
    char16_t c;
    bool word, space, punct;
  };
  // A row sets at most one class, and a lone surrogate sets none. The no-break space U+00A0 counts
  // as punctuation, while the wide space U+3000 counts as space.
  const row rows[] = {
      {u'a', true, false, false},      {u'Z', true, false, false},
      {u'7', true, false, false},      {u'_', true, false, false},
      {u'\u00e9', true, false, false}, {u'\u00df', true, false, false},
      {u'\u4e2d', true, false, false}, {u' ', false, true, false},
      {u'\t', false, true, false},     {u'\n', false, true, false},
      {u'\u00a0', false, false, true}, {u'\u3000', false, true, false},
      {u',', false, false, true},      {u'.', false, false, true},
      {u'{', false, false, true},      {0xD83D, false, false, false},
      {0xDE00, false, false, false},  // lone surrogates
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.c));
    EXPECT_EQ(is_word_char(r.c), r.word);
    EXPECT_EQ(is_space(r.c), r.space);
    EXPECT_EQ(is_punct(r.c), r.punct);
  }
}

TEST(char_class_test, lower_case_is_one_to_one_and_locale_independent) {
  std::setlocale(LC_ALL, "C");  // the process locale must not matter
  // The length stays the same: U+0130 becomes a plain i with no combining dot, and U+00DF, already
  // lower case, is kept.
  EXPECT_EQ(to_lower(u"ABC \u00c9\u00df\u0130x"), u"abc \u00e9\u00dfix");
  EXPECT_EQ(to_lower(u'\u00c9'), u'\u00e9');
  EXPECT_EQ(to_lower(char16_t(0xD83D)), char16_t(0xD83D));
}
