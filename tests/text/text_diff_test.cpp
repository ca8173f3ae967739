#include "text/text_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/char_class.h"

using varnex::wstring;
using varnex::wstring_view;
using varnex::text::text_diff;
using varnex::text::text_diff_replacement;
using replacements = text_diff::replacements;

namespace {

std::string show(const replacements& rs) {
  std::string out;
  for (const auto& r : rs) {
    out += "{" + std::to_string(r.start) + "," + std::to_string(r.end) + ",";
    for (char16_t c : r.text) {
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    }
    out += "}";
  }
  return out;
}

// The new text rebuilt from the old one and the replacements, keeping a running difference as
// the document agent does.
wstring apply(wstring old_text, const replacements& rs) {
  long long shift = 0;
  for (const auto& r : rs) {
    const auto at = static_cast<std::size_t>(static_cast<long long>(r.start) + shift);
    old_text.replace(at, r.end - r.start, r.text);
    shift += static_cast<long long>(r.text.size()) - static_cast<long long>(r.end - r.start);
  }
  return old_text;
}

bool is_high(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether a boundary before old[i] cuts a word or a surrogate pair in two.
bool cuts(wstring_view old_text, std::size_t i) {
  if (i == 0 || i >= old_text.size()) return false;
  if (is_high(old_text[i - 1]) && is_low(old_text[i])) return true;
  return varnex::chars::is_word_char(old_text[i - 1]) && varnex::chars::is_word_char(old_text[i]);
}

}  // namespace

TEST(text_diff_test, word_level_replacements_of_known_texts) {
  struct row {
    wstring old_text, new_text;
    replacements expected;
  };
  const std::vector<row> rows = {
      {u"", u"", {}},
      {u"same text", u"same text", {}},
      {u"", u"new", {{0, 0, u"new"}}},
      {u"old", u"", {{0, 3, u""}}},
      // The changed letter takes its whole word with it.
      {u"the cat sat", u"the hat sat", {{4, 7, u"hat"}}},
      // An insertion at the very end stays there.
      {u"abc", u"abcd", {{3, 3, u"d"}}},
      {u"hello", u"hello world", {{5, 5, u" world"}}},
      // Widening stops at punctuation, spaces and line breaks.
      {u"one,two", u"one,twx", {{4, 7, u"twx"}}},
      {u"one.two", u"onx.two", {{0, 3, u"onx"}}},
      {u"alpha\nbeta", u"alpha\nbeto", {{6, 10, u"beto"}}},
      {u"alpha\nbeta", u"alphx\nbeta", {{0, 5, u"alphx"}}},
      // Neighbours that only blanks separate become one, keeping the blanks.
      {u"red green blue", u"rod grean blue", {{0, 9, u"rod grean"}}},
      {u"red\ngreen", u"rod\ngrean", {{0, 9, u"rod\ngrean"}}},
      {u"red \t green", u"rod \t grean", {{0, 11, u"rod \t grean"}}},
      // A comma keeps them apart.
      {u"red,green", u"rod,grean", {{0, 3, u"rod"}, {4, 9, u"grean"}}},
      // Accented and non-Latin letters are word characters.
      {u"caf\u00e9 cr\u00e8me", u"caf\u00e9 cr\u00e9me", {{5, 10, u"cr\u00e9me"}}},
      {u"\u4e2d\u6587 x", u"\u4e2d\u5b57 x", {{0, 2, u"\u4e2d\u5b57"}}},
      // Text added right after a word, before a space, leaves the word alone.
      {u"\u4e2d\u6587 x", u"\u4e2d\u6587\u5b57 x", {{2, 2, u"\u5b57"}}},
      // A replacement never cuts a surrogate pair in two.
      {u"a \U0001F600 b", u"a \U0001F601 b", {{2, 4, u"\U0001F601"}}},
  };
  for (const auto& r : rows) {
    const auto got = text_diff::compute(r.old_text, r.new_text);
    EXPECT_EQ(show(got), show(r.expected)) << show({{0, 0, r.old_text}});
    EXPECT_EQ(apply(r.old_text, got), r.new_text);
  }
}

TEST(text_diff_test, steps_on_their_own) {
  // Step one: a run of removals and insertions between kept stretches is one replacement.
  EXPECT_EQ(show(text_diff::compute_delete_insert(u"the cat sat", u"the hat sat")),
            show({{4, 5, u"h"}}));
  EXPECT_EQ(show(text_diff::compute_delete_insert(u"abc", u"abc")), "");

  // Step two: the left limit is the previous replacement after widening, the right limit the
  // next one before widening.
  EXPECT_EQ(show(text_diff::compute_words({{1, 2, u"X"}, {3, 4, u"Y"}}, u"abcdef")),
            show({{0, 3, u"aXc"}, {3, 6, u"Yef"}}));
  EXPECT_EQ(show(text_diff::compute_words({{3, 3, u"X"}}, u"abcdef")), show({{0, 6, u"abcXdef"}}));
  // At offset zero nothing widens: there is no character before the start.
  EXPECT_EQ(show(text_diff::compute_words({{0, 0, u"X"}}, u"abc")), show({{0, 0, u"X"}}));
  EXPECT_EQ(show(text_diff::compute_words({{2, 2, u"X"}}, u"ab cd")), show({{2, 2, u"X"}}));
  EXPECT_EQ(show(text_diff::compute_words({{2, 2, u"X"}}, u"abcd")), show({{0, 4, u"abXcd"}}));

  // Step three: gaps of white space merge, anything else separates.
  EXPECT_EQ(show(text_diff::merge_words({}, u"abc")), "");
  EXPECT_EQ(show(text_diff::merge_words({{0, 1, u"A"}, {3, 4, u"B"}}, u"a \tb")),
            show({{0, 4, u"A \tB"}}));
  // U+3000 is white space to the C library; the no-break space is not, so it separates.
  EXPECT_EQ(
      show(text_diff::merge_words({{0, 1, u"A"}, {2, 3, u"B"}, {4, 5, u"C"}}, u"a\u00a0b\u3000c")),
      show({{0, 1, u"A"}, {2, 5, u"B\u3000C"}}));
  EXPECT_EQ(show(text_diff::merge_words({{0, 1, u"A"}, {1, 2, u""}}, u"ab")), show({{0, 2, u"A"}}));
  EXPECT_EQ(show(text_diff::merge_words({{0, 1, u"A"}, {3, 4, u"B"}}, u"a-.b")),
            show({{0, 1, u"A"}, {3, 4, u"B"}}));
}

TEST(text_diff_test, random_rewrites_rebuild_the_new_text_from_whole_words) {
  std::mt19937 rng(11);
  const std::vector<wstring> tokens = {u"word",   u"other", u" ",          u" ",          u"\n",
                                       u",",      u".",     u"caf\u00e9",  u"\U0001F600", u"x",
                                       u"\u00a0", u"\t",    u"same line\n"};
  auto random_text = [&](std::size_t n) {
    wstring out;
    for (std::size_t i = 0; i < n; ++i)
      out += tokens[rng() % tokens.size()];
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    const wstring old_text = random_text(rng() % 60);
    wstring new_text = old_text;
    for (int e = 0, n = static_cast<int>(rng() % 6); e < n; ++e) {
      // Edit on token boundaries so that surrogate pairs stay whole.
      std::vector<std::size_t> cuts_at = {0};
      for (std::size_t i = 1; i <= new_text.size(); ++i) {
        if (!(i < new_text.size() && is_low(new_text[i]))) cuts_at.push_back(i);
      }
      std::size_t a = cuts_at[rng() % cuts_at.size()];
      std::size_t b = cuts_at[rng() % cuts_at.size()];
      if (a > b) std::swap(a, b);
      new_text.replace(a, rng() % 2 ? b - a : 0, random_text(rng() % 3));
    }
    const auto rs = text_diff::compute(old_text, new_text);
    ASSERT_EQ(apply(old_text, rs), new_text) << show(rs);
    for (std::size_t k = 0; k < rs.size(); ++k) {
      EXPECT_LE(rs[k].start, rs[k].end);
      EXPECT_LE(rs[k].end, old_text.size());
      EXPECT_FALSE(cuts(old_text, rs[k].start)) << show(rs);
      EXPECT_FALSE(cuts(old_text, rs[k].end)) << show(rs);
      if (k > 0) {
        ASSERT_LT(rs[k - 1].end, rs[k].start) << show(rs);
        const wstring_view gap =
            wstring_view(old_text).substr(rs[k - 1].end, rs[k].start - rs[k - 1].end);
        bool blank = true;
        for (char16_t c : gap)
          blank = blank && varnex::chars::is_space(c);
        EXPECT_FALSE(blank) << show(rs);
      }
    }
  }
}

// Long texts of repeated line breaks go through the line pre-pass and the boundary shifts;
// no replacement may hand back the very text it replaces.
TEST(text_diff_test, no_replacement_changes_nothing) {
  const std::u16string a =
      u"m\nalpha beta\ngamma delta\ngamma\nalpha beta\n\n\n\r\neta\n\r\n\r\n\r\ndelta epsilon "
      u"zeta\ngamma\nmma\nn \r\ngamma delta\n";
  const std::u16string b =
      u"\n\naggamma\nalpha beta\n\non zeta\n\r\n\r\n\r\ndelta epsilon "
      u"zeta\ngamma\ngammagamma\neta\namma delta\n\n\rgaalpha beta";
  for (const auto& r : text_diff::compute(a, b))
    EXPECT_NE(a.substr(r.start, r.end - r.start), r.text) << r.start << "-" << r.end;
}

// A long text rewritten throughout, 30 changed words per 1,000 units: the character search
// alone would run out of time and hand back one replacement of everything.
TEST(text_diff_test, a_long_dense_rewrite_comes_out_word_by_word) {
  std::mt19937 rng(5);
  const std::vector<wstring> words = {u"the",  u"quick", u"brown", u"fox",        u"caf\u00e9",
                                      u"over", u"lazy",  u"dog",   u"\U0001F600", u"and",
                                      u"a",    u"to",    u"its",   u"friend",     u"\u4e2d"};
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "lines" : "one paragraph");
    wstring old_text;
    while (old_text.size() < 100'000) {
      old_text += words[rng() % words.size()];
      old_text += lines && rng() % 12 == 0 ? u".\n" : u" ";
    }
    wstring new_text = old_text;
    const std::size_t edits = old_text.size() / 1000 * 30;
    for (std::size_t e = 0; e < edits; ++e) {
      const std::size_t at = new_text.find(u' ', rng() % new_text.size());
      if (at == wstring::npos) continue;
      const std::size_t end = new_text.find_first_of(u" \n", at + 1);
      new_text.replace(at + 1, (end == wstring::npos ? new_text.size() : end) - at - 1,
                       words[rng() % words.size()] + u"s");
    }
    const auto rs = text_diff::compute(old_text, new_text);
    ASSERT_EQ(apply(old_text, rs), new_text);
    EXPECT_GT(rs.size(), edits / 4);
    std::size_t longest = 0;
    for (const auto& r : rs) {
      longest = std::max<std::size_t>({longest, r.end - r.start, r.text.size()});
      EXPECT_FALSE(cuts(old_text, r.start));
      EXPECT_FALSE(cuts(old_text, r.end));
    }
    EXPECT_LT(longest, 1'000u);
  }
}
