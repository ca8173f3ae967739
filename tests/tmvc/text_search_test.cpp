/*
 * Checks incremental search and replace-all by comparing the engine with simpler computations of
 * the same answer. Most tests load a text, run find on the controller, change the text or the
 * query, and compare the stored matches with expected ranges, a full scan, a hand-written scan or
 * a second engine that is edited one match at a time. The order matters: find comes first, because
 * it sets the query that later edits and full_scan work with. Random input comes from fixed seeds,
 * so a failure repeats with the same build. The last test covers the match list by itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using tmvc::position;
using tmvc::range;

// The text goes straight into the model and not through the controller, so loading it leaves no
// undo entry and the tests can count undo_size() from zero.
struct engine : penlark_test::engine_parts {
  explicit engine(std::u16string_view text,
                  std::size_t chunk_lines = model_type::default_chunk_lines)
      : engine_parts(chunk_lines) {
    tmvc::model_insert(model, {0, 0}, text);
  }
};

using results = std::vector<range>;

TEST(text_search, scan_rules) {
  struct row {
    std::u16string text, search;
    // Written in the rows as {case_mode, whole_word}.
    tmvc::find_options options;
    results expected;
  };
  // Range ends are exclusive, and a match over a line feed ends on the next line. With whole word
  // set, "cat concat cat_s cat." keeps only columns 0 and 17: the second cat follows the letter n
  // and the third is followed by an underscore. Case mode 2 ignores case, modes 0 and 1 compare
  // exactly, and mode 3 matches nothing, as does an empty search.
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
  // Two characters are left from column 4 of "one wo" but three are written, so the line grows to
  // "one two" and the match is back.
  e.controller.replace({1, 4}, std::u16string_view(u"two"));
  EXPECT_EQ(e.controller.find_results(), (results{{{0, 0}, {0, 3}}, {{1, 4}, {1, 7}}}));
}

// Random texts of at most max_len characters over a few letters, blanks and line feeds.
struct random_texts {
  // Tests take a reference to this generator for their other choices, so texts and choices come
  // from one repeatable sequence.
  std::mt19937 rng{12345};
  // Each entry is equally likely, so a letter listed twice comes up twice as often: "a" is 2 of 11
  // here. It is read on every call, so a test may assign another alphabet, but not an empty one,
  // because the upper bound below is size() - 1.
  std::u16string alphabet = u"aab AB_\n\u00E9\u00C9.";
  std::u16string operator()(std::size_t max_len) {
    std::u16string s(std::uniform_int_distribution<std::size_t>(0, max_len)(rng), u'a');
    for (auto& c : s)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return s;
  }
};

// The matches after any sequence of edits equal a scan of the whole text.
void incremental_update_equals_full_scan(std::size_t chunk_lines) {
  SCOPED_TRACE("chunk lines " + std::to_string(chunk_lines));
  random_texts random_text;
  std::mt19937& rng = random_text.rng;
  // Searches that can overlap themselves, span lines or consist of a line feed are the ones where
  // an edit beside a match can change which later matches are found.
  const std::vector<std::u16string> searches = {u"a",   u"aa",      u"ab", u"aba", u"a\na",
                                                u"b a", u"\u00E9a", u"\n", u"aaab"};
  int edits = 0;
  for (const auto& search : searches) {
    for (std::uint32_t mode : {1u, 2u}) {
      for (std::uint32_t whole : {0u, 1u}) {
        engine e(random_text(60), chunk_lines);
        e.controller.find(search, {mode, whole});
        for (int step = 0; step < 150; ++step) {
          const auto& m = e.model;
          // Measured again in every step because the previous edit changed the length. Offsets run
          // from 0 to total inclusive, so edits at the very end of the text occur too.
          const auto end = tmvc::impl::end_of_text(m);
          const std::uint64_t total = tmvc::characters_count(m, {{0, 0}, end});
          const auto at = [&](std::uint64_t offset) {
            return tmvc::advance_pos(m, {0, 0}, offset);
          };
          const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(0, total)(rng);
          // Half of the draws insert, a quarter delete and a quarter overwrite, which tends to
          // keep the text from running empty over 150 steps.
          switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
            case 1:
              e.controller.insert_chars(at(a), std::u16string_view(random_text(6)));
              break;
            case 2: {
              // Clamped to the end of the text; b may equal a, which makes the deletion empty.
              const std::uint64_t b =
                  std::min(total, a + std::uniform_int_distribution<std::uint64_t>(0, 6)(rng));
              e.controller.delete_chars({at(a), at(b)});
              break;
            }
            default: {
              const position p = at(a);
              const std::uint64_t room = m.line_size(p.line) - p.column;
              // At the end of a line there is nothing to overwrite, and the distribution below
              // needs an upper bound of at least 1. The step is still counted and checked.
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
          // Runs at steps 36, 73, 110 and 147, so the matches must also follow changes made by the
          // history.
          if (step % 37 == 36) e.undo();
          ++edits;
          // full_scan searches the text afresh with the current query, while find_results() was
          // carried along from edit to edit. The assertion leaves the function at the first
          // mismatch, so the reported step is the one that broke the matches.
          ASSERT_EQ(e.controller.find_results(), e.controller.search().full_scan(m))
              << "search " << std::string(search.begin(), search.end()) << " step " << step;
        }
      }
    }
  }
  // Nine searches, two case modes, two whole-word settings and 150 steps make 5400 edits per call.
  // Cutting any of these lists can fall below the bound.
  EXPECT_GT(edits, 5000);
}

TEST(text_search, incremental_update_equals_full_scan) {
  for (const std::size_t chunk_lines : penlark_test::chunk_sizes)
    incremental_update_equals_full_scan(chunk_lines);
}

// Replacing all matches gives the text that replacing them one by one, last first, gives; it
// is one undo entry that restores the text and the matches, and a line with many matches is
// built once: one erase and one insert, wherever its matches are.
TEST(text_search, replace_all_equals_replacing_each_match) {
  random_texts random_text;
  const std::vector<std::u16string> searches = {u"a", u"aa", u"a\na", u"\n", u"b a"};
  for (const std::size_t chunk_lines : penlark_test::chunk_sizes) {
    for (const auto& search : searches) {
      for (const std::u16string replacement : {u"", u"x", u"a\nAa", u"aa"}) {
        const std::u16string text = random_text(80);
        engine all(text, chunk_lines);
        engine each(text, chunk_lines);
        all.controller.find(search, {2, 0});
        // Copied, because the edits below change the list that the controller holds.
        const std::vector<range> matches = each.controller.find(search, {2, 0}).to_vector();
        // An edit moves only what lies after it, so going backwards keeps the positions of the
        // remaining matches valid.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
          each.controller.delete_chars(*it);
          each.controller.insert_chars(it->start, std::u16string_view(replacement));
        }
        // Counts groups of matches joined by a shared line. In "a\naa\na" the search "a\na"
        // matches {0, 0} to {1, 1} and {1, 1} to {2, 1}; the second starts on the line where the
        // first ends, so one erase is expected for both.
        std::size_t lines_with_matches = 0;
        for (std::size_t k = 0; k < matches.size(); ++k)
          if (k == 0 || matches[k - 1].end.line != matches[k].start.line) ++lines_with_matches;
        std::size_t erases = 0;
        // The count is compared before the undo and redo below, so it holds only the erases of
        // replace_all. The connection is declared after the counter and is therefore closed before
        // the counter goes out of scope.
        boost::signals2::scoped_connection counting =
            all.model.after_erased.connect([&](const range&) { ++erases; });

        all.controller.replace_all(replacement);
        const auto context = "search '" + penlark_test::narrow(search) + "' by '" +
                             penlark_test::narrow(replacement) + "' in '" +
                             penlark_test::narrow(text) + "'";
        ASSERT_EQ(all.text(), each.text()) << context;
        EXPECT_EQ(erases, lines_with_matches) << context;
        // A replacement may contain the search: "a" replaced by "aa" leaves two matches where
        // there was one, and both have to be listed.
        EXPECT_EQ(all.controller.find_results(), all.controller.search().full_scan(all.model));
        // Replacing without any match must not leave an empty undo entry.
        EXPECT_EQ(all.history.undo_size(), matches.empty() ? 0u : 1u);
        all.undo();
        ASSERT_EQ(all.text(), text) << context;
        EXPECT_EQ(all.controller.find_results(), matches) << context;
        all.redo();
        ASSERT_EQ(all.text(), each.text()) << context;
      }
    }
  }
}

// The caret and the anchor, wherever they stand, end where replacing match by match puts them,
// whether the caret follows text inserted at it or not.
TEST(text_search, replace_all_moves_the_selection_as_replacing_each_match) {
  random_texts random_text;
  std::mt19937& rng = random_text.rng;
  for (const std::u16string search : {u"a", u"aa", u"a\na", u"b a"}) {
    for (const std::u16string replacement : {u"", u"x", u"a\nAa", u"aaa"}) {
      for (const bool follows : {true, false}) {
        for (int round = 0; round < 20; ++round) {
          const std::u16string text = random_text(40);
          engine all(text);
          engine each(text);
          const std::uint64_t total = text.size();
          const auto at = [&](engine& e, std::uint64_t offset) {
            return tmvc::advance_pos(e.model, {0, 0}, offset);
          };
          // The same offsets are turned into positions for each engine separately, since each has
          // a model of its own.
          const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(0, total)(rng);
          // Every third round puts both ends of the selection at one offset, so the case with
          // nothing selected is covered as well.
          const std::uint64_t c =
              round % 3 == 0 ? a : std::uniform_int_distribution<std::uint64_t>(0, total)(rng);
          // Both engines start with the same flag and selection. The single edits then move the
          // selection in "each", and where it ends is the expected result for replace_all.
          for (engine* e : {&all, &each}) {
            e->controller.set_move_pos_after_insert(follows);
            e->selection.set_pos_and_anchor(at(*e, a), at(*e, c));
          }
          all.controller.find(search, {2, 0});
          const std::vector<range> matches = each.controller.find(search, {2, 0}).to_vector();
          for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            each.controller.delete_chars(*it);
            each.controller.insert_chars(it->start, std::u16string_view(replacement));
          }
          all.controller.replace_all(replacement);
          const auto context = "search '" + penlark_test::narrow(search) + "' by '" +
                               penlark_test::narrow(replacement) + "' in '" +
                               penlark_test::narrow(text) + "', anchor " + std::to_string(a) +
                               ", caret " + std::to_string(c);
          ASSERT_EQ(all.text(), each.text()) << context;
          EXPECT_EQ(all.selection.pos(), each.selection.pos()) << context;
          EXPECT_EQ(all.selection.anchor(), each.selection.anchor()) << context;
          EXPECT_EQ(all.history.undo_size(), matches.empty() ? 0u : 1u);
        }
      }
    }
  }
}

// The untouched text between two matches on a line is not carried along with them.
TEST(text_search, replace_all_leaves_a_caret_between_matches) {
  engine e(u"xa bb xa");
  // Column 4 lies between the two b's. The first match shrinks from two characters to one, which
  // moves the caret to column 3; the second match lies behind the caret and has no effect on it.
  e.selection.set_pos_and_anchor({0, 4}, {0, 4});
  e.controller.find(u"xa", {2, 0});
  e.controller.replace_all(u"y");
  EXPECT_EQ(e.text(), u"y bb y");
  EXPECT_EQ(e.selection.pos(), (position{0, 3}));
  EXPECT_EQ(e.selection.anchor(), (position{0, 3}));
  // Many matches with nothing held between them are still one erase for the line.
  engine many(u"xa xa xa xa");
  std::size_t erases = 0;
  boost::signals2::scoped_connection counting =
      many.model.after_erased.connect([&](const range&) { ++erases; });
  many.controller.find(u"xa", {2, 0});
  many.controller.replace_all(u"y");
  EXPECT_EQ(many.text(), u"y y y y");
  EXPECT_EQ(erases, 1u);
}

// The left-to-right scan written out over the flat text, independent of the engine's skipping.
results naive_scan(std::u16string_view text, std::u16string_view search,
                   tmvc::find_options options) {
  results out;
  // An empty search would match without moving i forward, so the loop below would not end.
  if (search.empty() || options.case_mode > 2) return out;
  const auto fold = [&](char16_t c) {
    return options.case_mode == 2 ? tmvc::impl::to_lower(c) : c;
  };
  // Maps each offset to its position, with one more entry for the end of the text. For "a\nb" it
  // holds {0, 0}, {0, 1}, {1, 0} and {1, 1}.
  std::vector<position> at(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i)
    at[i + 1] =
        text[i] == u'\n' ? position{at[i].line + 1, 0} : position{at[i].line, at[i].column + 1};
  // The search length is added to i and not subtracted from the text size, which would wrap around
  // for a search longer than the text.
  for (std::size_t i = 0; i + search.size() <= text.size();) {
    bool match = true;
    for (std::size_t k = 0; match && k < search.size(); ++k)
      match = fold(text[i + k]) == fold(search[k]);
    const std::size_t end = i + search.size();
    // Only the neighbours of the match are tested, and the start and end of the text count as
    // boundaries.
    if (match && options.whole_word)
      match = !(i > 0 && tmvc::impl::is_word_char(text[i - 1])) &&
              !(end < text.size() && tmvc::impl::is_word_char(text[end]));
    if (match) {
      out.push_back({at[i], at[end]});
      // Going on behind the match keeps matches from overlapping: "aba" in "ababa" is found at
      // column 0 only. A candidate that fails the word test moves the scan on by just one
      // character.
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

// Changing the query from one to the next gives the matches of a fresh search for the new
// one: an extension of a query that can overlap itself ("aa" to "aab" over "aaab") finds what
// the old matches skipped, and one that folds to an extension narrows under the same options.
TEST(text_search, query_changes_equal_a_fresh_search) {
  struct row {
    std::u16string text, before, after;
    tmvc::find_options options;
    results expected;
  };
  // In "aaab" the search "aa" matches at column 0, yet "aab" starts at column 1, so checking only
  // the old matches would miss it. In "ababa" both old matches of "ab" extend to "aba", but they
  // then overlap and only the first counts. "ca" as a whole word has no match in "cat cats", while
  // "cat" has one.
  const std::vector<row> rows = {
      {u"aaab", u"aa", u"aab", {2, 0}, {{{0, 1}, {0, 4}}}},
      {u"abab ab", u"aba", u"abab", {2, 0}, {{{0, 0}, {0, 4}}}},
      {u"ababa", u"ab", u"aba", {2, 0}, {{{0, 0}, {0, 3}}}},
      {u"ZQX zqx", u"Zq", u"zqx", {2, 0}, {{{0, 0}, {0, 3}}, {{0, 4}, {0, 7}}}},
      {u"ZQX zqx", u"Zq", u"zqx", {1, 0}, {{{0, 4}, {0, 7}}}},
      {u"cat cats", u"ca", u"cat", {2, 1}, {{{0, 0}, {0, 3}}}},
      {u"a\nb a\nc", u"a\n", u"a\nc", {2, 0}, {{{1, 2}, {2, 1}}}},
      {u"\u212A k K", u"k", u"k ", {2, 0}, {{{0, 0}, {0, 2}}, {{0, 2}, {0, 4}}}},
  };
  for (const auto& r : rows) {
    engine e(r.text);
    e.controller.find(r.before, r.options);
    EXPECT_EQ(e.controller.find(r.after, r.options), r.expected) << penlark_test::narrow(r.after);
  }
}

// Typing, erasing and retyping queries, changing the options and editing the text between
// them: the matches equal a scan of the whole text after every step.
TEST(text_search, query_sequences_equal_full_scan) {
  random_texts random_text;
  // Adds the Kelvin sign U+212A, whose lower case is k, so a character outside ASCII can match an
  // ASCII query.
  random_text.alphabet = u"aaabbAB \n\n_k\u212A\u00E9\u00C9";
  std::mt19937& rng = random_text.rng;
  const std::u16string letters = u"aabAB\nk\u212A\u00E9 ";
  const std::vector<std::u16string> starts = {u"a",  u"aa", u"aba", u"ab",     u"a\na",
                                              u"Ab", u"\n", u"k",   u"\u00C9", u"b"};
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  int narrowed = 0;
  for (int round = 0; round < 300; ++round) {
    engine e(random_text(120), round % 2 ? 3 : engine::model_type::default_chunk_lines);
    std::u16string query = starts[pick(starts.size())];
    // Case modes 0 to 2 are equally likely, and whole word is set in one of four draws.
    tmvc::find_options options{std::uint32_t(pick(3)), std::uint32_t(pick(4) == 0)};
    for (int step = 0; step < 25; ++step) {
      switch (pick(8)) {
        case 0:
          if (!query.empty()) query.pop_back();
          break;
        case 1:
          query = starts[pick(starts.size())];
          break;
        case 2:
          options = {std::uint32_t(pick(3)), std::uint32_t(pick(4) == 0)};
          break;
        case 3:
          if (!query.empty()) {
            // Swaps the case of an "a" or raises a "b"; other characters stay. In case mode 2 the
            // query still folds to the same text, while in the exact modes a changed letter makes
            // it another query.
            char16_t& c = query[pick(query.size())];
            c = c == u'a' ? u'A' : c == u'A' ? u'a' : c == u'b' ? u'B' : c;
          }
          break;
        case 4:
          // Query and options stay as they are, so the next find repeats the same search over a
          // changed text.
          e.controller.insert_chars({0, 0}, std::u16string_view(random_text(5)));
          break;
        // Three of eight draws append a letter. Over 300 rounds of 25 steps that is about 2800,
        // well above the bound checked at the end.
        default:
          query += letters[pick(letters.size())];
          ++narrowed;
          break;
      }
      const auto& found = e.controller.find(query, options);
      ASSERT_EQ(found, e.controller.search().full_scan(e.model))
          << "query " << penlark_test::narrow(query) << " round " << round << " step " << step;
      // full_scan belongs to the engine, so an error it shares with the incremental search would
      // go unnoticed without this separate scan.
      ASSERT_EQ(found, naive_scan(e.text(), query, options))
          << "query " << penlark_test::narrow(query) << " round " << round << " step " << step;
    }
  }
  EXPECT_GT(narrowed, 2000);
}

// The gap-buffered match list behaves like a plain vector under any sequence of splices.
TEST(find_result_list, splices_match_a_vector) {
  std::mt19937 rng(99);
  tmvc::find_result_list list;
  std::vector<range> model;
  // Gives every range a line number of its own, so a misplaced or repeated element shows in the
  // comparison.
  std::uint64_t next = 0;
  for (int step = 0; step < 3000; ++step) {
    // first may equal the size, which appends, and last may equal first, which only inserts.
    const std::size_t first = std::uniform_int_distribution<std::size_t>(0, model.size())(rng);
    const std::size_t last =
        std::min(model.size(), first + std::uniform_int_distribution<std::size_t>(0, 3)(rng));
    // Normally up to three ranges go in, as many as one step can take out; every hundredth step
    // may add up to 40 at once.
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
