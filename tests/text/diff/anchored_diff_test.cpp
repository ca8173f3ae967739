#include "text/diff/anchored_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "random_prose.h"

using namespace varnex::diff;

namespace {

// Prose of about `size` units. With `names`, about one word in eight is a name of its own, as
// in ordinary prose, so that single words can anchor; without, the text repeats a small
// vocabulary and only runs of words are unique.
std::u16string prose(std::mt19937& rng, std::size_t size, bool names, bool lines) {
  static const std::vector<std::u16string> words = {
      u"the",  u"quick", u"brown",      u"fox", u"jumps",  u"over",       u"lazy",
      u"dog",  u"and",   u"then",       u"a",   u"letter", u"caf\u00e9",  u"na\u00efve",
      u"with", u"more",  u"\U0001F600", u"it",  u"\u4e2d", u"stra\u00dfe"};
  return varnex::test::random_prose(rng, words, size, names, lines);
}

// The text with `edits` words replaced at scattered places.
std::u16string rewrite(std::mt19937& rng, std::u16string text, std::size_t edits) {
  static const std::vector<std::u16string> words = {u"cats",          u"ran",        u"under",
                                                    u"\u00e9t\u00e9", u"\U0001F601", u"slowly"};
  for (std::size_t e = 0; e < edits; ++e) {
    std::size_t at = text.find(u' ', rng() % text.size());
    if (at == std::u16string::npos) continue;
    ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r')
      ++end;
    text.replace(at, end - at, words[rng() % words.size()]);
  }
  return text;
}

std::size_t edit_length(const diff_list& diffs) {
  std::size_t n = 0;
  for (const auto& d : diffs) {
    if (d.operation != diff_operation::equal) n += d.text.size();
  }
  return n;
}

// Both texts rebuilt, no empty stretch, and no two neighbours of one kind.
void expect_well_formed(const diff_list& diffs, std::u16string_view a, std::u16string_view b) {
  EXPECT_EQ(diff_old_text(diffs), a);
  EXPECT_EQ(diff_new_text(diffs), b);
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    EXPECT_FALSE(diffs[i].text.empty());
    if (i > 0) {
      EXPECT_NE(diffs[i].operation, diffs[i - 1].operation);
    }
  }
}

}  // namespace

TEST(anchored_diff_test, with_default_settings_ordinary_comparisons_are_the_engines_own) {
  std::mt19937 rng(3);
  struct row {
    const char* what;
    std::u16string a, b;
  };
  std::vector<row> rows;
  const auto short_text = prose(rng, 3'000, true, false);
  rows.push_back({"a short dense rewrite", short_text, rewrite(rng, short_text, 90)});
  // Long enough to look for anchors, but a sample of them, or all of them, bound the
  // difference within the limit.
  const auto named = prose(rng, 60'000, true, true);
  rows.push_back({"a long text with a few edits", named, rewrite(rng, named, 4)});
  rows.push_back({"a long text with some edits", named, rewrite(rng, named, 80)});
  const auto plain = prose(rng, 60'000, false, false);
  rows.push_back({"a long repetitive text with a few edits", plain, rewrite(rng, plain, 4)});
  rows.push_back({"a long repetitive text with some edits", plain, rewrite(rng, plain, 80)});
  // Edits every fifty words or so: a sample of anchors leaves several in one stretch, and
  // only a walk over the pieces bounds them within the limit.
  const auto lined = prose(rng, 100'000, false, true);
  rows.push_back({"a long text in lines with scattered edits", lined, rewrite(rng, lined, 400)});
  const auto paragraph = prose(rng, 100'000, false, false);
  rows.push_back(
      {"a long paragraph with scattered edits", paragraph, rewrite(rng, paragraph, 400)});
  // No word at all: nothing to anchor on.
  std::u16string dots, dashes;
  for (int i = 0; i < 20'000; ++i) {
    dots += i % 7 == 0 ? u"\U0001F600" : u". ";
    dashes += i % 1'000 == 5 ? u"- " : i % 7 == 0 ? u"\U0001F600" : u". ";
  }
  rows.push_back({"a long text without words", dots, dashes});
  // The default settings but for the time limit: under a loaded machine either search could
  // reach it and stop short, whatever the texts.
  anchored_diff anchored;
  anchored.engine.timeout = std::chrono::duration<double>(0);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto got = anchored.diff_main(r.a, r.b);
    EXPECT_TRUE(got == anchored.engine.diff_main(r.a, r.b));
    expect_well_formed(got, r.a, r.b);
  }
}

// On a small scale (an engine without a time limit, so that every search is exact): a result
// whose difference fits the limit is always the engine's own, and an anchored one stays close
// to the shortest difference.
TEST(anchored_diff_test, the_limit_alone_decides_where_anchors_are_used) {
  std::mt19937 rng(17);
  anchored_diff anchored;
  anchored.engine.timeout = std::chrono::duration<double>(0);
  anchored.edit_limit = 300;
  int own_beyond_the_screen = 0;  // long differing parts that still got the engine's own result
  int anchored_results = 0;
  for (int round = 0; round < 60; ++round) {
    const auto a = prose(rng, 500 + rng() % 4'000, round % 2 == 0, round % 3 == 0);
    const auto b = rewrite(rng, a, 1 + a.size() * (rng() % 40) / 1000);
    SCOPED_TRACE(round);
    const auto got = anchored.diff_main(a, b);
    const auto own_result = anchored.engine.diff_main(a, b);
    expect_well_formed(got, a, b);
    const std::size_t p = diff_engine::diff_common_prefix(a, b);
    const std::size_t s = diff_engine::diff_common_suffix(a.substr(p), b.substr(p));
    if (got == own_result) {
      if (a.size() + b.size() - 2 * (p + s) > anchored.edit_limit) ++own_beyond_the_screen;
    } else {
      ++anchored_results;
      EXPECT_GT(edit_length(got), anchored.edit_limit);
      EXPECT_LE(edit_length(got), edit_length(own_result) + edit_length(own_result) / 10);
    }
    if (edit_length(got) <= anchored.edit_limit) {
      EXPECT_TRUE(got == own_result);
    }
  }
  // Both sides of the limit were tried.
  EXPECT_GT(own_beyond_the_screen, 5);
  EXPECT_GT(anchored_results, 5);
}

// The walk's bound is the length of a difference: never below the shortest one, never above
// replacing everything, and close to the edits' own length when they are scattered.
TEST(anchored_diff_test, the_walk_bounds_the_shortest_difference) {
  std::mt19937 rng(53);
  diff_engine exact;
  exact.timeout = std::chrono::duration<double>(0);
  const std::vector<std::u16string> tokens = {u"word", u"other",     u" ",          u"\n",
                                              u",",    u"caf\u00e9", u"\U0001F600", u"x"};
  auto random_text = [&](std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i)
      out += tokens[rng() % tokens.size()];
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const auto a = round % 2 ? random_text(rng() % 200) : prose(rng, rng() % 600, true, true);
    auto b = round % 3 ? rewrite(rng, a, rng() % 6) : a;
    for (int e = 0, n = static_cast<int>(rng() % 4); e < n; ++e) {
      const std::size_t at = b.empty() ? 0 : rng() % b.size();
      b.replace(at, std::min<std::size_t>(rng() % 6, b.size() - at), random_text(rng() % 3));
    }
    const std::size_t shortest = edit_length(exact.diff_main(a, b, false));
    for (const std::size_t cap : {std::size_t(0), std::size_t(10), std::size_t(100'000)}) {
      const std::size_t bound = anchored_diff::walk_bound(a, b, cap);
      EXPECT_GE(bound, shortest) << "cap " << cap;
      EXPECT_LE(bound, a.size() + b.size()) << "cap " << cap;
    }
  }
  const auto a = prose(rng, 50'000, false, true);
  const auto b = rewrite(rng, a, 100);
  const std::size_t shortest = edit_length(exact.diff_main(a, b, false));
  EXPECT_LE(anchored_diff::walk_bound(a, b, 100'000), 3 * shortest);
  EXPECT_EQ(anchored_diff::walk_bound(a, a, 0), 0u);
}

TEST(anchored_diff_test, anchored_results_rebuild_both_texts) {
  std::mt19937 rng(29);
  const std::vector<std::u16string> tokens = {u"word",       u"other",  u" ",          u" ", u"\n",
                                              u"\r\n",       u",",      u"caf\u00e9",  u"x", u"\t",
                                              u"\U0001F600", u"\u00a0", u"same line\n"};
  auto random_text = [&](std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i)
      out += tokens[rng() % tokens.size()];
    return out;
  };
  anchored_diff anchored;
  anchored.edit_limit = 0;  // anchor wherever there is anything to anchor on
  for (int round = 0; round < 200; ++round) {
    const auto a = random_text(rng() % 300);
    auto b = a;
    for (int e = 0, n = static_cast<int>(rng() % 12); e < n; ++e) {
      const std::size_t at = b.empty() ? 0 : rng() % b.size();
      b.replace(at, rng() % 2 ? std::min<std::size_t>(rng() % 8, b.size() - at) : 0,
                random_text(rng() % 3));
    }
    SCOPED_TRACE(round);
    expect_well_formed(anchored.diff_main(a, b), a, b);
  }
}

TEST(anchored_diff_test, a_long_dense_rewrite_is_compared_between_anchors) {
  std::mt19937 rng(41);
  // Without a time limit, so that the outcome never depends on the machine's speed.
  anchored_diff anchored;
  anchored.engine.timeout = std::chrono::duration<double>(0);
  for (const bool names : {true, false}) {
    SCOPED_TRACE(names ? "names" : "a small vocabulary");
    const auto a = prose(rng, 200'000, names, !names);
    const auto b = rewrite(rng, a, a.size() * 30 / 1000);
    const auto diffs = anchored.diff_main(a, b);
    expect_well_formed(diffs, a, b);
    // One stretch per changed word or so (6,000 of them), never a replacement of everything.
    std::size_t longest = 0;
    for (const auto& d : diffs) {
      if (d.operation != diff_operation::equal) longest = std::max(longest, d.text.size());
    }
    EXPECT_LT(longest, 100u);
    EXPECT_GT(diffs.size(), 6'000u);
  }
}
