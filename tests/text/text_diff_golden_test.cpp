// The word diff's results on a fixed table of texts, recorded once: any change to how the
// difference is computed must leave every replacement as it was. The table covers what
// decides the path through the computation: short texts, empty sides, surrogate pairs and
// other non-ASCII units, many repeated words, long texts with scattered edits (the engine
// alone) and long dense rewrites (aligned on anchors first).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "random_prose.h"
#include "text/diff/anchored_diff.h"
#include "text/diff/diff_engine.h"
#include "text/text_diff.h"

using varnex::wstring;
using varnex::text::text_diff;
namespace diff = varnex::diff;

namespace {

// The text with `edits` words replaced, deleted or doubled at scattered places.
wstring rewrite(std::mt19937& rng, const std::vector<wstring>& words, wstring text,
                std::size_t edits) {
  for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
    std::size_t at = text.find(u' ', rng() % text.size());
    if (at == wstring::npos) continue;
    ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r')
      ++end;
    switch (rng() % 4) {
      case 0:
        text.erase(at, end - at + (end < text.size() && text[end] == u' '));
        break;
      case 1:
        text.insert(at, text.substr(at, end - at) + u" ");
        break;
      default:
        text.replace(at, end - at, words[rng() % words.size()] + u"s");
    }
  }
  return text;
}

const std::vector<wstring> vocabulary = {
    u"the",    u"quick",       u"brown", u"fox", u"jumps",      u"over",        u"lazy",
    u"dog",    u"caf\u00e9",   u"and",   u"a",   u"letter",     u"\U0001F600",  u"it",
    u"\u4e2d", u"stra\u00dfe", u"x_y",   u"42",  u"na\u00efve", u"\u00a0\u3000"};
const std::vector<wstring> few_words = {u"la", u"le", u"lo"};

std::uint64_t fnv(std::uint64_t h, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (8 * i)) & 0xff;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The replacements' count and a hash of all of them.
std::string fingerprint(const text_diff::replacements& rs) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto& r : rs) {
    h = fnv(fnv(fnv(h, r.start), r.end), r.text.size());
    for (const char16_t c : r.text)
      h = fnv(h, c);
  }
  return std::to_string(rs.size()) + ":" + std::to_string(h);
}

// The same for a character-level difference.
std::string fingerprint(const diff::diff_list& diffs) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto& d : diffs) {
    h = fnv(fnv(h, static_cast<std::uint64_t>(d.operation)), d.text.size());
    for (const char16_t c : d.text)
      h = fnv(h, c);
  }
  return std::to_string(diffs.size()) + ":" + std::to_string(h);
}

struct texts {
  wstring a;
  wstring b;
};

texts make(std::uint32_t seed, const std::vector<wstring>& words, std::size_t size,
           std::size_t edits_per_k, bool names, bool lines) {
  std::mt19937 rng(seed);
  wstring a = varnex::test::random_prose(rng, words, size, names, lines);
  wstring b = rewrite(rng, words, a, std::max<std::size_t>(1, a.size() * edits_per_k / 1000));
  return {std::move(a), std::move(b)};
}

}  // namespace

// Texts whose comparison stays far from the time limit even in a sanitized build, through the
// word diff itself.
TEST(text_diff_golden_test, replacements_of_short_and_middling_texts_are_as_recorded) {
  struct row {
    const char* name;
    texts t;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"both empty", {u"", u""}, "0:14695981039346656037"},
      {"old empty", {u"", u"new words"}, "1:446360408760247981"},
      {"new empty", {u"old words", u""}, "1:12305197917942041804"},
      {"one letter", {u"the cat sat", u"the hat sat"}, "1:13700666198065376504"},
      {"surrogates",
       {u"a \U0001F600 b \U0001F601c", u"a \U0001F601 b \U0001F600c"},
       "2:16900815211599213000"},
      {"short prose", make(1, vocabulary, 300, 30, false, false), "6:9042349030267251352"},
      {"short lines", make(2, vocabulary, 600, 20, true, true), "10:8548874129413821233"},
      {"repeated words", make(3, few_words, 3'000, 10, false, false), "29:9252563218101566252"},
      {"repeated words in lines", make(4, few_words, 3'000, 30, false, true),
       "73:17401016284773016355"},
      {"middling sparse lines", make(5, vocabulary, 10'000, 2, true, true),
       "20:6729958462096133786"},
      {"middling sparse paragraph", make(6, vocabulary, 10'000, 2, false, false),
       "20:11766924524139419378"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(fingerprint(text_diff::compute(r.t.a, r.t.b)), r.expected) << r.name;
  }
}

// Long texts, through the difference that the word diff converts, with the time limit moved
// out of reach so that the result never depends on the machine's speed; the limit's presence
// keeps the engine's speed-ups that only a limited search takes.
TEST(text_diff_golden_test, differences_of_long_texts_are_as_recorded) {
  struct row {
    const char* name;
    texts t;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"long sparse lines", make(7, vocabulary, 100'000, 4, false, true),
       "962:7878116728224310531"},
      {"long sparse paragraph", make(8, vocabulary, 60'000, 4, false, false),
       "591:8787001700770250583"},
      {"long dense names", make(9, vocabulary, 60'000, 30, true, false),
       "3461:1144218335617116070"},
      {"long dense lines", make(10, vocabulary, 60'000, 30, false, true),
       "3438:10500292269223026447"},
      {"long dense repeated words", make(11, few_words, 40'000, 30, false, false),
       "2530:2609779043486517346"},
  };
  diff::anchored_diff anchored;
  anchored.engine.timeout = std::chrono::duration<double>(1e6);
  for (const auto& r : rows) {
    auto diffs = anchored.diff_main(r.t.a, r.t.b);
    diff::diff_engine::diff_cleanup_semantic(diffs);
    EXPECT_EQ(fingerprint(diffs), r.expected) << r.name;
  }
}
