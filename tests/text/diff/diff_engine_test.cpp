/*
 * Exercises the diff engine from its small helpers up to whole comparisons. Fixed tables pin exact
 * results for helpers and clean-up passes, and seeded random texts check properties that must hold
 * for any input: both texts can be rebuilt, and the difference is as short as possible when
 * nothing limits the search. The engine's timeout and the deadline passed to a call decide how
 * much is promised. With the timeout at zero the tests compare exact edits, while under a passed
 * deadline they mostly check just the rebuilt texts. The clean-up passes change a list in place,
 * so tests keep the input or the two texts to compare against.
 */
#include "text/diff/diff_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace varnex::diff;

namespace {

constexpr auto del = diff_operation::remove;
constexpr auto ins = diff_operation::insert;
constexpr auto eq = diff_operation::equal;

// Turns a difference into one line of text, so that a failed comparison prints readable edits.
// Units from 0x80 up are written as a decimal number after the escape, so an e with an acute
// accent, 0xE9, shows as 233.
std::string show(const diff_list& diffs) {
  std::string out;
  for (const auto& d : diffs) {
    out += d.operation == del ? "-" : d.operation == ins ? "+" : "=";
    out += '[';
    for (char16_t c : d.text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += "\\u" + std::to_string(static_cast<int>(c));
      }
    }
    out += ']';
  }
  return out;
}

// A timeout of zero means no limit. Tests that expect exact or shortest edits use this engine,
// since their outcome then can't depend on the speed of the machine.
diff_engine unlimited() {
  diff_engine e;
  e.timeout = std::chrono::duration<double>(0);
  return e;
}

// Insertion and removal lengths of a difference; a minimal one removes and inserts exactly
// what lies outside a longest common subsequence.
std::size_t edit_length(const diff_list& diffs) {
  std::size_t n = 0;
  for (const auto& d : diffs) {
    if (d.operation != eq) n += d.text.size();
  }
  return n;
}

// Reference answer found by the textbook table, kept to one row. It takes time in proportion to
// the product of both lengths, which suits just the short texts of the minimality test. An empty
// text on either side gives 0.
std::size_t lcs_length(std::u16string_view a, std::u16string_view b) {
  std::vector<std::size_t> row(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the value for both texts one unit shorter, which is the cell up and to the left. It
    // starts at 0 for each row because column 0 stands for an empty second text.
    std::size_t diag = 0;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value has to be saved before the next line overwrites it, as it becomes the
      // diagonal of the following column.
      const std::size_t up = row[j];
      // At this point row[j] still belongs to the previous unit of the first text, while row[j -
      // 1] has already been updated for the current one. For "ab" and "b", the second row finds
      // the match and gives 0 + 1 = 1.
      row[j] = a[i - 1] == b[j - 1] ? diag + 1 : std::max(row[j], row[j - 1]);
      diag = up;
    }
  }
  return row[b.size()];
}

// Random text from an alphabet with line breaks, a space, an accented letter and a surrogate
// pair, so that lines, words and non-ASCII all occur.
std::u16string random_text(std::mt19937& rng, std::size_t length, std::u16string_view alphabet) {
  // The bounds are inclusive, hence the minus one. The alphabet must not be empty, because its
  // size minus one would wrap around to a huge index.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::u16string out;
  for (std::size_t i = 0; i < length; ++i)
    out += alphabet[pick(rng)];
  return out;
}

std::u16string mutate(std::mt19937& rng, std::u16string text, std::u16string_view alphabet,
                      int edits) {
  for (int e = 0; e < edits; ++e) {
    // Built anew for each edit because the length changes in between. The upper bound is the end
    // of the text itself, a valid position for all three operations and the only one when the text
    // is empty.
    std::uniform_int_distribution<std::size_t> at(0, text.size());
    const std::size_t pos = at(rng);
    switch (rng() % 3) {
      case 0:
        text.insert(pos, random_text(rng, 1 + rng() % 6, alphabet));
        break;
      case 1:
        // The count is cut down to what is left of the text, so an erase at the very end removes
        // nothing. The number of edits is therefore a maximum, not a promise that the result
        // differs.
        text.erase(pos, 1 + rng() % 6);
        break;
      default:
        text.replace(pos, 1 + rng() % 4, random_text(rng, 1 + rng() % 4, alphabet));
    }
  }
  return text;
}

// Holds for every correct difference, short or coarse, so it can be checked after a passed
// deadline and after a clean-up as well.
void expect_joins(const diff_list& diffs, std::u16string_view a, std::u16string_view b) {
  EXPECT_EQ(diff_old_text(diffs), a);
  EXPECT_EQ(diff_new_text(diffs), b);
}

}  // namespace

TEST(diff_engine_test, common_prefix_suffix_and_overlap) {
  EXPECT_EQ(diff_engine::diff_common_prefix(u"abc", u"xyz"), 0u);
  EXPECT_EQ(diff_engine::diff_common_prefix(u"1234abcdef", u"1234xyz"), 4u);
  // One text being the whole start of the other is the limit case: the count stops at the shorter
  // length, 4, without reading past it.
  EXPECT_EQ(diff_engine::diff_common_prefix(u"1234", u"1234xyz"), 4u);
  EXPECT_EQ(diff_engine::diff_common_suffix(u"abc", u"xyz"), 0u);
  EXPECT_EQ(diff_engine::diff_common_suffix(u"abcdef1234", u"xyz1234"), 4u);
  EXPECT_EQ(diff_engine::diff_common_suffix(u"1234", u"xyz1234"), 4u);
  EXPECT_EQ(diff_engine::diff_common_overlap(u"", u"abcd"), 0u);
  EXPECT_EQ(diff_engine::diff_common_overlap(u"abc", u"abcd"), 3u);
  EXPECT_EQ(diff_engine::diff_common_overlap(u"123456", u"abcd"), 0u);
  EXPECT_EQ(diff_engine::diff_common_overlap(u"123456xxx", u"xxxabcd"), 3u);
  // The longest overlap is wanted, not the first one found. The end "b" already matches the start
  // of the second text with 1 unit, but "bab" matches with 3.
  EXPECT_EQ(diff_engine::diff_common_overlap(u"abab", u"babab"), 3u);
  // A ligature is not the letters it stands for.
  EXPECT_EQ(diff_engine::diff_common_overlap(u"fi", u"\ufb01i"), 0u);
}

// Runs are compared several units at a time: every length around a word's width, with the
// first difference at every place, non-ASCII units included.
TEST(diff_engine_test, common_prefix_and_suffix_at_every_length_and_place) {
  for (std::size_t n = 0; n <= 19; ++n) {
    std::u16string a;
    for (std::size_t i = 0; i < n; ++i)
      a += static_cast<char16_t>(i % 3 == 0 ? u'\u00e9' + i : u'a' + i);
    // The extra x makes one text a unit longer, so the run has to stop at the end of the shorter
    // one. With n at 0 that one is empty.
    EXPECT_EQ(diff_engine::diff_common_prefix(a, a + u"x"), n);
    EXPECT_EQ(diff_engine::diff_common_suffix(u"x" + a, a), n);
    for (std::size_t at = 0; at < n; ++at) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(at));
      std::u16string b = a;
      // Flips a bit in the high byte alone. The low bytes stay equal, so a comparison that looked
      // at just half of each unit would miss the change.
      b[at] = static_cast<char16_t>(b[at] ^ 0x0100);
      EXPECT_EQ(diff_engine::diff_common_prefix(a, b), at);
      // With 19 units and the change at index 4, the common start has 4 units and the common end
      // has 19 - 1 - 4 = 14.
      EXPECT_EQ(diff_engine::diff_common_suffix(a, b), n - 1 - at);
    }
  }
}

// A long text found inside a longer one: the first place where it occurs, also in a text made
// of near misses that a search skipping along the text would have to read many times over.
TEST(diff_engine_test, a_long_inner_text_is_found_where_it_first_occurs) {
  const std::u16string inner(40, u'a');
  struct row {
    std::u16string before, after;
  };
  std::u16string near_misses;
  // Each piece has 39 letters before its b, one short of the 40 searched for, so a match fails at
  // the last unit. Repeated 300 times, this gives 12,000 units without a single hit.
  for (int i = 0; i < 300; ++i)
    near_misses += std::u16string(39, u'a') + u"b";
  // Each text starts and ends unlike the inner one, which keeps the whole search for it.
  const std::vector<row> rows = {
      {u"#head", u"tail%"},
      {u"#" + near_misses, u"%"},
      {u"#" + near_misses, u"%" + inner + u"%"},
      {u"#\U0001F600" + near_misses, u"b" + near_misses + u"%"},
  };
  for (const auto& r : rows) {
    const auto text = r.before + inner + r.after;
    SCOPED_TRACE(text.size());
    diff_list expected;
    if (!r.before.empty()) expected.push_back({ins, r.before});
    expected.push_back({eq, inner});
    if (!r.after.empty()) expected.push_back({ins, r.after});
    // The inner text has to come out as one equality at its first place. In the third row it
    // occurs again after the percent sign, and that second copy must remain part of the insertion.
    EXPECT_EQ(show(diff_engine{}.diff_main(inner, text)), show(expected));
  }
}

TEST(diff_engine_test, half_match_finds_a_common_half_only_with_a_time_limit) {
  struct row {
    std::u16string a, b;
    std::vector<std::u16string> expected;  // old prefix, old suffix, new prefix, new suffix, common
  };
  // An empty list of expected parts means that no half match exists. Where there is one, the
  // common part covers at least half of the longer text: "56789" has 5 of 10 units and "HelloHe" 7
  // of 14, while "23" has just 2 of 5. Swapping the two texts swaps the prefixes and suffixes but
  // keeps the common part, as the third and fourth rows show.
  const std::vector<row> rows = {
      {u"1234567890", u"abcdef", {}},
      {u"12345", u"23", {}},
      {u"1234567890", u"a345678z", {u"12", u"90", u"a", u"z", u"345678"}},
      {u"a345678z", u"1234567890", {u"a", u"z", u"12", u"90", u"345678"}},
      {u"abc56789z", u"1234567890", {u"abc", u"z", u"1234", u"0", u"56789"}},
      {u"a23456xyz", u"1234567890", {u"a", u"xyz", u"1", u"7890", u"23456"}},
      {u"121231234123451234123121",
       u"a1234123451234z",
       {u"12123", u"123121", u"a", u"z", u"1234123451234"}},
      {u"x-=-=-=-=-=-=-=-=-=-=-=-=",
       u"xx-=-=-=-=-=-=-=",
       {u"", u"-=-=-=-=-=", u"x", u"", u"x-=-=-=-=-=-=-="}},
      {u"-=-=-=-=-=-=-=-=-=-=-=-=y",
       u"-=-=-=-=-=-=-=yy",
       {u"-=-=-=-=-=", u"", u"", u"y", u"-=-=-=-=-=-=-=y"}},
      // Not the minimal split, which is why it is only used under a time limit.
      {u"qHilloHelloHew", u"xHelloHeHulloy", {u"qHillo", u"w", u"x", u"Hulloy", u"HelloHe"}},
  };
  const diff_engine engine;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.a.begin(), r.a.end()));
    const auto hm = engine.diff_half_match(r.a, r.b);
    if (r.expected.empty()) {
      EXPECT_FALSE(hm.has_value());
      continue;
    }
    // Has to end the test on failure, because the lines below read through the optional.
    ASSERT_TRUE(hm.has_value());
    EXPECT_EQ(hm->old_prefix, r.expected[0]);
    EXPECT_EQ(hm->old_suffix, r.expected[1]);
    EXPECT_EQ(hm->new_prefix, r.expected[2]);
    EXPECT_EQ(hm->new_suffix, r.expected[3]);
    EXPECT_EQ(hm->common, r.expected[4]);
  }
  // The same pair as in the last row, which does match under a time limit. Without a limit this
  // shortcut must stay off, or unlimited comparisons could return a longer difference than
  // necessary.
  EXPECT_FALSE(unlimited().diff_half_match(u"qHilloHelloHew", u"xHelloHeHulloy").has_value());
}

TEST(diff_engine_test, cleanup_merge_joins_factors_and_slides) {
  struct row {
    diff_list in, out;
  };
  // Between two equalities the edits are gathered into one removal followed by one insertion, and
  // what both share at either end moves into the equalities. In the row that removes "a" and "dc"
  // and inserts "abc", the removal is "adc", so "a" and "c" become equal and "d" and "b" are left.
  // A lone edit slides over a neighbouring equality if that makes the equality vanish: "a", plus
  // "ba", then "c" becomes plus "ab", then "ac".
  const std::vector<row> rows = {
      {{}, {}},
      {{{eq, u"a"}, {del, u"b"}, {ins, u"c"}}, {{eq, u"a"}, {del, u"b"}, {ins, u"c"}}},
      {{{eq, u"a"}, {eq, u"b"}, {eq, u"c"}}, {{eq, u"abc"}}},
      {{{del, u"a"}, {del, u"b"}, {del, u"c"}}, {{del, u"abc"}}},
      {{{ins, u"a"}, {ins, u"b"}, {ins, u"c"}}, {{ins, u"abc"}}},
      {{{del, u"a"}, {ins, u"b"}, {del, u"c"}, {ins, u"d"}, {eq, u"e"}, {eq, u"f"}},
       {{del, u"ac"}, {ins, u"bd"}, {eq, u"ef"}}},
      {{{del, u"a"}, {ins, u"abc"}, {del, u"dc"}},
       {{eq, u"a"}, {del, u"d"}, {ins, u"b"}, {eq, u"c"}}},
      {{{eq, u"x"}, {del, u"a"}, {ins, u"abc"}, {del, u"dc"}, {eq, u"y"}},
       {{eq, u"xa"}, {del, u"d"}, {ins, u"b"}, {eq, u"cy"}}},
      {{{eq, u"a"}, {ins, u"ba"}, {eq, u"c"}}, {{ins, u"ab"}, {eq, u"ac"}}},
      {{{eq, u"c"}, {ins, u"ab"}, {eq, u"a"}}, {{eq, u"ca"}, {ins, u"ba"}}},
      {{{eq, u"a"}, {del, u"b"}, {eq, u"c"}, {del, u"ac"}, {eq, u"x"}},
       {{del, u"abc"}, {eq, u"acx"}}},
      {{{eq, u"x"}, {del, u"ca"}, {eq, u"c"}, {del, u"b"}, {eq, u"a"}},
       {{eq, u"xca"}, {del, u"cba"}}},
      {{{del, u"b"}, {ins, u"ab"}, {eq, u"c"}}, {{ins, u"a"}, {eq, u"bc"}}},
      {{{eq, u""}, {ins, u"a"}, {eq, u"b"}}, {{ins, u"a"}, {eq, u"b"}}},
      {{{del, u""}, {eq, u"a"}, {ins, u""}}, {{eq, u"a"}}},
  };
  for (const auto& r : rows) {
    diff_list d = r.in;
    // One slide can make another possible, so a single pass isn't enough. With "a", minus "b",
    // "c", minus "ac", "x", the second removal slides to "ca" and joins the first as "bca", which
    // in turn slides over "a" and ends as "abc".
    diff_engine::diff_cleanup_merge(d);
    EXPECT_EQ(show(d), show(r.out)) << "input " << show(r.in);
  }
}

// An equality is folded into the edits when it is no longer than the larger edit on each side. In
// the row that starts by removing "ab", the 2 units of "cd" are too long beside the single "e".
// Once "f" is folded, the edits after it are "ef" and "fg" with 2 units each, so "cd" folds as
// well.
TEST(diff_engine_test, semantic_cleanup_on_known_inputs) {
  struct row {
    diff_list in, out;
  };
  // An overlap becomes an equality only if it makes up at least half of one of the two edits. The
  // 2 units "xx" out of 5 stay inside both edits, while "xxx", 3 out of 6, is taken out. The order
  // of the edits around it follows the side on which they overlap.
  const std::vector<row> rows = {
      {{}, {}},
      // Nothing to fold: the equalities are longer than the edits around them.
      {{{del, u"ab"}, {ins, u"cd"}, {eq, u"12"}, {del, u"e"}},
       {{del, u"ab"}, {ins, u"cd"}, {eq, u"12"}, {del, u"e"}}},
      {{{del, u"abc"}, {ins, u"ABC"}, {eq, u"1234"}, {del, u"wxyz"}},
       {{del, u"abc"}, {ins, u"ABC"}, {eq, u"1234"}, {del, u"wxyz"}}},
      {{{del, u"a"}, {eq, u"b"}, {del, u"c"}}, {{del, u"abc"}, {ins, u"b"}}},
      // Folding one equality makes the one before it foldable too.
      {{{del, u"ab"}, {eq, u"cd"}, {del, u"e"}, {eq, u"f"}, {ins, u"g"}},
       {{del, u"abcdef"}, {ins, u"cdfg"}}},
      {{{ins, u"1"},
        {eq, u"A"},
        {del, u"B"},
        {ins, u"2"},
        {eq, u"_"},
        {ins, u"1"},
        {eq, u"A"},
        {del, u"B"},
        {ins, u"2"}},
       {{del, u"AB_AB"}, {ins, u"1A2_1A2"}}},
      // Single edits move to word boundaries.
      {{{eq, u"The c"}, {del, u"ow and the c"}, {eq, u"at."}},
       {{eq, u"The "}, {del, u"cow and the "}, {eq, u"cat."}}},
      {{{eq, u"line one\n"}, {ins, u"new\nline two\n"}, {eq, u"line two\n"}},
       {{eq, u"line one\n"}, {ins, u"new\nline two\n"}, {eq, u"line two\n"}}},
      {{{eq, u"para\n\nx"}, {ins, u"y\n\nx"}, {eq, u"z"}},
       {{eq, u"para\n\n"}, {ins, u"xy\n\n"}, {eq, u"xz"}}},
      // Overlaps between a removal and an insertion.
      {{{del, u"abcxx"}, {ins, u"xxdef"}}, {{del, u"abcxx"}, {ins, u"xxdef"}}},
      {{{del, u"abcxxx"}, {ins, u"xxxdef"}}, {{del, u"abc"}, {eq, u"xxx"}, {ins, u"def"}}},
      {{{del, u"xxxabc"}, {ins, u"defxxx"}}, {{ins, u"def"}, {eq, u"xxx"}, {del, u"abc"}}},
      {{{del, u"abcd1212"}, {ins, u"1212efghi"}, {eq, u"----"}, {del, u"A3"}, {ins, u"3BC"}},
       {{del, u"abcd"},
        {eq, u"1212"},
        {ins, u"efghi"},
        {eq, u"----"},
        {del, u"A"},
        {eq, u"3"},
        {ins, u"BC"}}},
  };
  for (const auto& r : rows) {
    diff_list d = r.in;
    diff_engine::diff_cleanup_semantic(d);
    EXPECT_EQ(show(d), show(r.out)) << "input " << show(r.in);
  }
}

// A boundary shift can swallow a whole equality and bring two edits together; the clean-up
// must not leave an insertion beside the removal of the same text, nor an empty edit.
TEST(diff_engine_test, semantic_cleanup_leaves_no_edit_that_changes_nothing) {
  // In the first input the old and new texts are identical, with the same five line break units
  // between the letters, so its insertion and removal cancel out. In the second they differ by a
  // single carriage return.
  const std::vector<diff_list> inputs = {
      {{eq, u"ab"}, {ins, u"\n\r"}, {eq, u"\n\r\n"}, {del, u"\r\n"}, {eq, u"cd"}},
      {{eq, u"ab"}, {del, u"\n\r"}, {eq, u"\n\r\n"}, {ins, u"\n"}, {eq, u"cd"}},
  };
  for (const auto& in : inputs) {
    diff_list d = in;
    diff_engine::diff_cleanup_semantic(d);
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_FALSE(d[i].text.empty()) << show(d);
      // Only two edits side by side are compared. Equal texts with an equality between them can be
      // a real move and are allowed.
      if (i + 1 < d.size() && d[i].operation != eq && d[i + 1].operation != eq) {
        EXPECT_NE(d[i].text, d[i + 1].text) << show(d);
      }
    }
    expect_joins(d, diff_old_text(in), diff_new_text(in));
  }
}

// The score rates a cut between two texts from 6, at the edge of a text, down to 0, inside a word.
// A higher score wins when an edit can be placed in several positions.
TEST(diff_engine_test, boundary_scores_prefer_blank_lines_then_breaks_then_words) {
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"", u"x"), 6);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a\n\n", u"b"), 5);
  // A blank line counts on either side of the cut and with carriage returns. The next case has
  // just one break after the cut, which isn't a blank line and scores 4.
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a\n", u"\r\n\r\nb"), 5);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a\n", u"\r\nb"), 4);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a\n", u"b"), 4);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"end.", u" Next"), 3);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a", u" b"), 2);
  // The ideographic space counts as white space although it lies outside ASCII.
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a\u3000", u"b"), 2);
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"a", u",b"), 1);
  // An accented letter is part of a word. If it were taken for punctuation, this cut would score 1
  // and edits could split the word there.
  EXPECT_EQ(diff_engine::diff_cleanup_semantic_score(u"caf\u00e9", u"s"), 0);
}

TEST(diff_engine_test, diff_main_shapes) {
  struct row {
    std::u16string a, b;
    diff_list expected;
  };
  // Built by count because a plain literal would be read as ending at its zero unit. The engine
  // has to treat that unit as ordinary text.
  const std::u16string nul(1, u'\0');
  const std::vector<row> rows = {
      {u"", u"", {}},
      {u"abc", u"abc", {{eq, u"abc"}}},
      {u"abc", u"ab123c", {{eq, u"ab"}, {ins, u"123"}, {eq, u"c"}}},
      {u"a123bc", u"abc", {{eq, u"a"}, {del, u"123"}, {eq, u"bc"}}},
      {u"abc", u"a123b456c", {{eq, u"a"}, {ins, u"123"}, {eq, u"b"}, {ins, u"456"}, {eq, u"c"}}},
      {u"a123b456c", u"abc", {{eq, u"a"}, {del, u"123"}, {eq, u"b"}, {del, u"456"}, {eq, u"c"}}},
      {u"", u"abc", {{ins, u"abc"}}},
      {u"abc", u"", {{del, u"abc"}}},
      {u"a", u"b", {{del, u"a"}, {ins, u"b"}}},
      {u"Apples are a fruit.",
       u"Bananas are also fruit.",
       {{del, u"Apple"}, {ins, u"Banana"}, {eq, u"s are a"}, {ins, u"lso"}, {eq, u" fruit."}}},
      {u"ax\t",
       u"\u0680x" + nul,
       {{del, u"a"}, {ins, u"\u0680"}, {eq, u"x"}, {del, u"\t"}, {ins, nul}}},
      {u"1ayb2",
       u"abxab",
       {{del, u"1"}, {eq, u"a"}, {del, u"y"}, {eq, u"b"}, {del, u"2"}, {ins, u"xab"}}},
      {u"abcy", u"xaxcxabc", {{ins, u"xaxcx"}, {eq, u"abc"}, {del, u"y"}}},
      {u"ABCDa=bcd=efghijklmnopqrsEFGHIJKLMNOefg",
       u"a-bcd-efghijklmnopqrs",
       {{del, u"ABCD"},
        {eq, u"a"},
        {del, u"="},
        {ins, u"-"},
        {eq, u"bcd"},
        {del, u"="},
        {ins, u"-"},
        {eq, u"efghijklmnopqrs"},
        {del, u"EFGHIJKLMNOefg"}}},
      {u"a [[Pennsylvania]] and [[New",
       u" and [[Pennsylvania]]",
       {{ins, u" "}, {eq, u"a"}, {ins, u"nd"}, {eq, u" [[Pennsylvania]]"}, {del, u" and [[New"}}},
  };
  // No time limit and no line mode, so that each row has one exact result to compare with.
  const diff_engine engine = unlimited();
  for (const auto& r : rows) {
    EXPECT_EQ(show(engine.diff_main(r.a, r.b, false)), show(r.expected))
        << std::string(r.a.begin(), r.a.end());
  }
  // The deadline is an argument here, and the largest time point is never reached. The texts share
  // just the "a", which leaves 3 + 3 - 2 = 4 units of edits.
  diff_list bisected = engine.diff_bisect(u"cat", u"map", diff_engine::clock::time_point::max());
  EXPECT_EQ(show(bisected), "-[c]+[m]=[a]-[t]+[p]");
  // Past the deadline the bisection gives up at once and replaces everything.
  EXPECT_EQ(show(engine.diff_bisect(u"cat", u"map", diff_engine::clock::time_point::min())),
            "-[cat]+[map]");
}

TEST(diff_engine_test, line_mode_gives_the_same_text_as_character_mode) {
  const diff_engine engine = unlimited();
  std::u16string a, b;
  for (int i = 0; i < 13; ++i) {
    a += u"1234567890\n";
    b += u"abcdefghij\n";
  }
  // The texts have no line in common but share every line break. Line mode must therefore go on to
  // compare the replaced lines unit by unit to reach the same result.
  EXPECT_EQ(show(engine.diff_main(a, b, true)), show(engine.diff_main(a, b, false)));

  a = u"1234567890\n1234567890\n1234567890\n1234567890\n1234567890\n1234567890\n"
      u"1234567890\n1234567890\n1234567890\n1234567890\n1234567890\n1234567890\n"
      u"1234567890\n";
  b = u"abcdefghij\n1234567890\n1234567890\n1234567890\nabcdefghij\n1234567890\n"
      u"1234567890\n1234567890\nabcdefghij\n1234567890\n1234567890\n1234567890\n"
      u"abcdefghij\n";
  // With repeated lines the two modes may place their edits differently, so from here on just the
  // rebuilt texts are compared.
  const auto lines = engine.diff_main(a, b, true);
  expect_joins(lines, a, b);
  EXPECT_EQ(diff_new_text(engine.diff_main(a, b, false)), diff_new_text(lines));
}

TEST(diff_engine_test, more_than_65535_distinct_lines) {
  std::u16string a, b;
  for (int i = 0; i < 70000; ++i) {
    // std::to_string gives ASCII; widen it unit by unit.
    std::u16string wide;
    for (char c : std::to_string(i))
      wide += static_cast<char16_t>(c);
    a += u"line " + wide + u"\n";
    b += (i == 30000 ? u"changed " : u"line ") + wide + u"\n";
    if (i == 68000) b += u"an added line\n";
  }
  const diff_engine engine;
  auto diffs = engine.diff_main(a, b);
  expect_joins(diffs, a, b);
  // Needed before the count below: "line" and "changed" share the letters n and e in that order,
  // so the raw difference can break the word into smaller edits. Folding turns them into one
  // removal and one insertion.
  diff_engine::diff_cleanup_semantic(diffs);
  expect_joins(diffs, a, b);
  // A line coding that wrapped around would mix up distinct lines and blur the two edits.
  ASSERT_EQ(diffs.size(), 6u);
  // The list runs equal, removed, inserted, equal, inserted, equal. The replaced word is thus at 1
  // and 2, and the added line at 4.
  EXPECT_EQ(diffs[1].text, u"line");
  EXPECT_EQ(diffs[2].text, u"changed");
  EXPECT_EQ(diffs[4].operation, ins);
  EXPECT_EQ(diffs[4].text, u"an added line\n");
}

TEST(diff_engine_test, differences_are_minimal_without_a_time_limit) {
  std::mt19937 rng(7);
  // Five different units make chance matches frequent, so there are many tempting alignments that
  // aren't the shortest.
  const std::u16string_view alphabet = u"ab c\n";
  const diff_engine engine = unlimited();
  for (int round = 0; round < 300; ++round) {
    const auto a = random_text(rng, rng() % 40, alphabet);
    const auto b = mutate(rng, a, alphabet, 1 + static_cast<int>(rng() % 5));
    // Line mode stays off, since matching whole lines first can miss the shortest difference.
    const auto diffs = engine.diff_main(a, b, false);
    expect_joins(diffs, a, b);
    // Every unit of the common subsequence is spared once in each text, hence the factor of two.
    EXPECT_EQ(edit_length(diffs), a.size() + b.size() - 2 * lcs_length(a, b));
  }
}

TEST(diff_engine_test, every_result_rebuilds_both_texts) {
  std::mt19937 rng(2024);
  // Lines that repeat, words, accents, a CJK letter, a surrogate pair and carriage returns.
  const std::u16string_view alphabet = u"aab b cd\n\n\r\u00e9\u4e2d\U0001F600., ";
  // Four lines repeated up to 64 times give line mode many equal candidates to align, which random
  // units seldom do.
  std::vector<std::u16string> lines = {u"same line\n", u"other line\n", u"\n", u"caf\u00e9\n"};
  const diff_engine engine;
  for (int round = 0; round < 200; ++round) {
    std::u16string a;
    if (round % 2 == 0) {
      // Units are drawn one at a time, so the two halves of the surrogate pair also turn up alone
      // or in the wrong order. Rebuilding must keep them as they are.
      a = random_text(rng, rng() % 400, alphabet);
    } else {
      for (int i = 0, n = 5 + static_cast<int>(rng() % 60); i < n; ++i)
        a += lines[rng() % 4];
    }
    const auto b = mutate(rng, a, alphabet, static_cast<int>(rng() % 12));
    for (const bool line_mode : {true, false}) {
      auto diffs = engine.diff_main(a, b, line_mode);
      expect_joins(diffs, a, b);
      // Kinds must alternate in the raw result because neighbours of one kind should have been
      // merged.
      for (std::size_t i = 0; i < diffs.size(); ++i) {
        EXPECT_FALSE(diffs[i].text.empty());
        if (i > 0) {
          EXPECT_NE(diffs[i].operation, diffs[i - 1].operation);
        }
      }
      diff_engine::diff_cleanup_semantic(diffs);
      expect_joins(diffs, a, b);
    }
    // A deadline that has already passed still yields a correct, if coarse, difference.
    auto coarse = engine.diff_main(a, b, true, diff_engine::clock::time_point::min());
    expect_joins(coarse, a, b);
    diff_engine::diff_cleanup_semantic(coarse);
    expect_joins(coarse, a, b);
  }
}

TEST(diff_engine_test, repetitive_texts_past_the_deadline_stay_correct) {
  // Periodic texts give the half match and the overlap search their worst cases.
  std::u16string a = u"x", b = u"y";
  // One text repeats "ab" and the other "ba", so they match at nearly every second shift. Their
  // different first and last units keep the common prefix and suffix empty, which leaves the full
  // length, about 40,000 units, to the search.
  for (int i = 0; i < 20000; ++i)
    a += u"ab";
  for (int i = 0; i < 19000; ++i)
    b += u"ba";
  a += u"z";
  b += u"w";
  const diff_engine engine;
  auto diffs = engine.diff_main(a, b, true, diff_engine::clock::time_point::min());
  diff_engine::diff_cleanup_semantic(diffs);
  expect_joins(diffs, a, b);
}
