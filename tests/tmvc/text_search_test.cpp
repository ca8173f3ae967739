#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using tmvc::position;
using tmvc::range;

struct engine : penlark_test::engine_parts {
  explicit engine(std::u16string_view text) { tmvc::model_insert(model, {0, 0}, text); }
};

using results = std::vector<range>;

TEST(text_search, scan_rules) {
  struct row {
    std::u16string text, search;
    tmvc::find_options options;
    results expected;
  };
  const std::vector<row> rows = {
      {u"aaaa", u"aa", {2, 0}, {{{0, 0}, {0, 2}}, {{0, 2}, {0, 4}}}},
      {u"cat concat cat_s cat.", u"cat", {2, 1}, {{{0, 0}, {0, 3}}, {{0, 17}, {0, 20}}}},
      {u"ABC aBc abc", u"abc", {2, 0}, {{{0, 0}, {0, 3}}, {{0, 4}, {0, 7}}, {{0, 8}, {0, 11}}}},
      {u"ABC aBc abc", u"abc", {1, 0}, {{{0, 8}, {0, 11}}}},
      {u"ABC aBc abc", u"abc", {0, 0}, {{{0, 8}, {0, 11}}}},
      {u"ABC aBc abc", u"abc", {3, 0}, {}},
      {u"ab\ncd", u"b\nc", {2, 0}, {{{0, 1}, {1, 1}}}},
      {u"ab\ncd", u"b\r\nc", {2, 0}, {}},
      {u"\u00C9t\u00E9 \u00E9T\u00C9",
       u"\u00E9t\u00E9",
       {2, 1},
       {{{0, 0}, {0, 3}}, {{0, 4}, {0, 7}}}},
      {u"x\u00E9cole \u00E9cole", u"\u00E9cole", {2, 1}, {{{0, 7}, {0, 12}}}},
      {u"a\nb", u"b", {2, 1}, {{{1, 0}, {1, 1}}}},
      {u"ab", u"abc", {2, 0}, {}},
      {u"abc", u"", {2, 0}, {}},
      // Both sides go through the classifier's lower-case mapping, beyond ASCII too.
      {u"\u212A \u00C0", u"k \u00E0", {2, 0}, {{{0, 0}, {0, 3}}}},
  };
  for (const auto& r : rows) {
    engine e(r.text);
    EXPECT_EQ(e.controller.find(r.search, r.options), r.expected)
        << std::string(r.search.begin(), r.search.end());
  }
}

TEST(text_search, edits_update_the_matches) {
  engine e(u"one two\nthree");
  e.controller.find(u"two", {2, 0});
  e.controller.insert_chars({0, 0}, std::u16string_view(u"two\n"));
  EXPECT_EQ(e.controller.find_results(), (results{{{0, 0}, {0, 3}}, {{1, 4}, {1, 7}}}));
  e.controller.delete_chars({{1, 4}, {1, 5}});
  EXPECT_EQ(e.controller.find_results(), (results{{{0, 0}, {0, 3}}}));
  e.controller.replace({1, 4}, std::u16string_view(u"two"));
  EXPECT_EQ(e.controller.find_results(), (results{{{0, 0}, {0, 3}}, {{1, 4}, {1, 7}}}));
}

// The matches after any sequence of edits equal a scan of the whole text.
TEST(text_search, incremental_update_equals_full_scan) {
  std::mt19937 rng(12345);
  const std::u16string alphabet = u"aab AB_\n\u00E9\u00C9.";
  const auto random_text = [&](std::size_t max_len) {
    std::u16string s(std::uniform_int_distribution<std::size_t>(0, max_len)(rng), u'a');
    for (auto& c : s)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return s;
  };
  const std::vector<std::u16string> searches = {u"a",   u"aa",      u"ab", u"aba", u"a\na",
                                                u"b a", u"\u00E9a", u"\n", u"aaab"};
  int edits = 0;
  for (const auto& search : searches) {
    for (std::uint32_t mode : {1u, 2u}) {
      for (std::uint32_t whole : {0u, 1u}) {
        engine e(random_text(60));
        e.controller.find(search, {mode, whole});
        for (int step = 0; step < 150; ++step) {
          const auto& m = e.model;
          const auto end = tmvc::impl::end_of_text(m);
          const std::uint64_t total = tmvc::characters_count(m, {{0, 0}, end});
          const auto at = [&](std::uint64_t offset) {
            return tmvc::advance_pos(m, {0, 0}, offset);
          };
          const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(0, total)(rng);
          switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
            case 1:
              e.controller.insert_chars(at(a), std::u16string_view(random_text(6)));
              break;
            case 2: {
              const std::uint64_t b =
                  std::min(total, a + std::uniform_int_distribution<std::uint64_t>(0, 6)(rng));
              e.controller.delete_chars({at(a), at(b)});
              break;
            }
            default: {
              const position p = at(a);
              const std::uint64_t room = m.line_size(p.line) - p.column;
              if (room == 0) break;
              std::u16string s(std::uniform_int_distribution<std::uint64_t>(
                                   1, std::min<std::uint64_t>(room, 3))(rng),
                               u'a');
              for (auto& c : s)
                c = u"aAb_"[std::uniform_int_distribution<int>(0, 3)(rng)];
              e.controller.replace(p, std::u16string_view(s));
              break;
            }
          }
          if (step % 37 == 36) e.undo();
          ++edits;
          ASSERT_EQ(e.controller.find_results(), e.controller.search().full_scan(m))
              << "search " << std::string(search.begin(), search.end()) << " step " << step;
        }
      }
    }
  }
  EXPECT_GT(edits, 5000);
}

// The gap-buffered match list behaves like a plain vector under any sequence of splices.
TEST(find_result_list, splices_match_a_vector) {
  std::mt19937 rng(99);
  tmvc::find_result_list list;
  std::vector<range> model;
  std::uint64_t next = 0;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t first = std::uniform_int_distribution<std::size_t>(0, model.size())(rng);
    const std::size_t last =
        std::min(model.size(), first + std::uniform_int_distribution<std::size_t>(0, 3)(rng));
    std::vector<range> items(
        std::uniform_int_distribution<std::size_t>(0, step % 100 == 0 ? 40 : 3)(rng));
    for (auto& r : items)
      r = {{next, 0}, {next, 1}}, ++next;
    list.splice(first, last, items);
    model.erase(model.begin() + first, model.begin() + last);
    model.insert(model.begin() + first, items.begin(), items.end());
    ASSERT_EQ(list, model);
    if (!model.empty()) {
      const std::size_t i = std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng);
      EXPECT_EQ(list[i], model[i]);
    }
  }
}

}  // namespace
