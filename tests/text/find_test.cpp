/*
 * Tests searching in a text_document and replacing what was found. find() sets up the list of
 * matches, the document keeps that list up to date through edits and undo, and find_next,
 * find_prev, replace and replace_all work from it, so find() has to come first. The last tests
 * hold replace_all, which edits a line at a time, to the outcome of replacing each match by
 * itself, down to the caret and the popups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "text/text_action.h"

#include "document_fixture.h"

namespace penlark_test {
namespace {

using results = std::vector<range>;

class find : public document_fixture {};

TEST_F(find, case_modes_and_whole_words) {
  load({u"Cat concat cat_s cat.", u"CAT"});
  // The first number picks the case mode: 2 finds all five spellings, 1 only those written as
  // given, and an unknown 7 none. With 1 as the second number a match must be a whole word; cat_s
  // drops out because the underscore belongs to the word.
  EXPECT_EQ(doc.find(u"cat", {2, 0}).size(), 5u);
  EXPECT_EQ(doc.find(u"cat", {1, 0}),
            (results{{{0, 7}, {0, 10}}, {{0, 11}, {0, 14}}, {{0, 17}, {0, 20}}}));
  EXPECT_EQ(doc.find(u"cat", {2, 1}),
            (results{{{0, 0}, {0, 3}}, {{0, 17}, {0, 20}}, {{1, 0}, {1, 3}}}));
  EXPECT_EQ(doc.find(u"cat", {1, 1}), (results{{{0, 17}, {0, 20}}}));
  EXPECT_TRUE(doc.find(u"cat", {7, 0}).empty());
  EXPECT_TRUE(doc.find(u"", {2, 0}).empty());
  // Finding selects nothing.
  EXPECT_FALSE(doc.has_selection());
}

TEST_F(find, next_and_previous_wrap_around) {
  load({u"ab ab", u"ab"});
  doc.find(u"ab", {});
  caret({1, 2});
  doc.find_next();
  EXPECT_EQ(doc.selection_range(), (range{{0, 0}, {0, 2}}));
  doc.find_next();
  EXPECT_EQ(doc.selection_range(), (range{{0, 3}, {0, 5}}));
  doc.find_next();
  doc.find_next();
  EXPECT_EQ(doc.selection_range(), (range{{0, 0}, {0, 2}}));
  EXPECT_EQ(doc.anchor_pos(), (position{0, 0}));
  doc.find_prev();
  EXPECT_EQ(doc.selection_range(), (range{{1, 0}, {1, 2}}));
  doc.find_prev();
  EXPECT_EQ(doc.selection_range(), (range{{0, 3}, {0, 5}}));
  // The caret is inside the first match, which does not end before it, so the search goes back
  // past the start and wraps to the last one.
  caret({0, 1});
  doc.find_prev();
  EXPECT_EQ(doc.selection_range(), (range{{1, 0}, {1, 2}}));

  doc.find(u"zz", {});
  caret({0, 1});
  doc.find_next();
  doc.find_prev();
  EXPECT_FALSE(doc.has_selection());
}

TEST_F(find, replace_selected_match_then_select_the_next) {
  load({u"ab ab"});
  doc.find(u"ab", {});
  doc.replace(u"xab");  // nothing selected: only steps to the first match
  EXPECT_EQ(doc.selection_range(), (range{{0, 0}, {0, 2}}));
  EXPECT_EQ(undo_entries(), 0u);
  doc.replace(u"xab");
  EXPECT_EQ(text(), u"xab ab");
  EXPECT_EQ(doc.selection_range(), (range{{0, 4}, {0, 6}}));  // not the ab inside the replacement
  EXPECT_EQ(undo_entries(), 1u);
  doc.replace(u"");
  EXPECT_EQ(text(), u"xab ");
  EXPECT_EQ(doc.selection_range(), (range{{0, 1}, {0, 3}}));  // wrapped around
  doc.undo();
  EXPECT_EQ(text(), u"xab ab");
  EXPECT_EQ(doc.find_results().size(), 2u);
}

TEST_F(find, replace_all_is_one_undo_step) {
  load({u"aXa", u"a"});
  doc.find(u"a", {1, 0});
  caret({0, 3});
  doc.replace_all(u"bb");
  EXPECT_EQ(text(), u"bbXbb\nbb");
  EXPECT_EQ(undo_entries(), 1u);
  EXPECT_TRUE(doc.find_results().empty());
  doc.undo();
  EXPECT_EQ(text(), u"aXa\na");
  EXPECT_EQ(doc.find_results().size(), 3u);
  // Nothing to replace: no entry.
  doc.find(u"q", {});
  // An edit would have dropped the redo entry left by the undo above, so can_redo still being true
  // shows that none was made.
  doc.replace_all(u"z");
  EXPECT_FALSE(doc.can_undo());
  EXPECT_TRUE(doc.can_redo());
}

TEST_F(find, matches_follow_typing_and_undo) {
  load({u"on a line"});
  doc.find(u"one", {2, 1});
  caret({0, 2});
  // Completes the word one, which the list picks up without a new find(); the s after it makes
  // ones, no longer a whole word.
  doc.do_char(u'e');
  EXPECT_EQ(doc.find_results(), (results{{{0, 0}, {0, 3}}}));
  doc.do_char(u's');
  EXPECT_TRUE(doc.find_results().empty());
  doc.undo();
  EXPECT_EQ(doc.find_results(), (results{{{0, 0}, {0, 3}}}));
  doc.do_enter(false, false, false);
  doc.paste(u"one one");
  EXPECT_EQ(doc.find_results(), (results{{{0, 0}, {0, 3}}, {{1, 0}, {1, 3}}, {{1, 4}, {1, 7}}}));
}

// Replacing all matches builds each line that holds matches once: one erase and one insert per
// line, in the same text as replacing the matches one by one; a match over a line end joins
// its lines into one stretch. One undo entry takes it all back.
TEST_F(find, replace_all_edits_each_line_once) {
  load({u"ab ab ab", u"none", u"ab", u"abab", u"xab", u"ab"});
  doc.find(u"ab", {});
  record();
  doc.replace_all(u"xyz");
  EXPECT_EQ(text(), u"xyz xyz xyz\nnone\nxyz\nxyzxyz\nxxyz\nxyz");
  EXPECT_EQ(std::count(log.begin(), log.end(), "before_erase 5,0-5,2"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "before_erase 0,0-0,8"), 1);
  // Six lines less the one without a match makes five erases, though there are eight matches.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& s) { return s.starts_with("before_erase"); }),
            5);
  EXPECT_EQ(undo_entries(), 1u);
  doc.undo();
  EXPECT_EQ(text(), u"ab ab ab\nnone\nab\nabab\nxab\nab");
  EXPECT_EQ(doc.find_results().size(), 8u);

  load({u"ab", u"ab", u"ab", u"cd"});
  doc.find(u"b\na", {});
  log.clear();
  doc.replace_all(u"-");
  EXPECT_EQ(text(), u"a--b\ncd");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& s) { return s.starts_with("before_erase"); }),
            1);
  doc.undo();
  EXPECT_EQ(text(), u"ab\nab\nab\ncd");
}

// Replace all treats what lies outside the matches as replacing match by match would: a
// popup between two matches on a line keeps its place (a running text action goes on), and
// so do the caret and the anchor.
TEST_F(find, replace_all_keeps_popups_between_matches) {
  load({u"xa bb xa"});
  // The document owns the action; the plain pointer is kept to read its range later, which is
  // valid only while the popup survives. That is why the size check below is an ASSERT.
  auto* action = new varnex::text::text_action({{0, 3}, {0, 5}});
  doc.add_popup(std::unique_ptr<varnex::text::text_popup>(action));
  caret({0, 4});
  doc.find(u"xa", {});
  // Each replacement is one character shorter than its match, so what lies between the two moves
  // left by one: the popup from 3 to 2, the caret from 4 to 3.
  doc.replace_all(u"y");
  EXPECT_EQ(text(), u"y bb y");
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(action->range(), (range{{0, 2}, {0, 4}}));
  EXPECT_EQ(doc.pos(), (position{0, 3}));
  EXPECT_EQ(doc.anchor_pos(), (position{0, 3}));
  EXPECT_EQ(undo_entries(), 1u);
}

// Randomised: the text, the caret, the anchor and the popups (which survive, and their ranges)
// equal those of replacing each match by itself.
TEST_F(find, replace_all_equals_replacing_each_match) {
  // A fixed seed gives the same cases on each run, so a failure can be repeated.
  std::mt19937 rng(2024);
  const std::u16string alphabet = u"aab b\n.";
  // The upper bound n is included: an index needs size() - 1, while an offset may be size(), the
  // end of the text.
  const auto pick = [&](std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n)(rng);
  };
  for (const std::u16string search : {u"a", u"aa", u"a b", u"a\na"}) {
    for (const std::u16string replacement : {u"", u"x", u"y\nz", u"aaa"}) {
      for (int round = 0; round < 30; ++round) {
        std::u16string source(pick(30), u'a');
        for (auto& c : source)
          c = alphabet[pick(alphabet.size() - 1)];
        // Drawn once per round so that both documents get the same setup: six offsets make three
        // popup ranges, the last two the caret and the anchor.
        std::vector<std::uint64_t> offsets;
        for (int k = 0; k < 8; ++k)
          offsets.push_back(pick(source.size()));
        const auto run = [&](text_document& d, bool all) {
          d.set_plain_text(source);
          const auto at = [&](std::uint64_t offset) {
            return tmvc::advance_pos(d.model(), {0, 0}, offset);
          };
          for (int k = 0; k < 3; ++k) {
            const auto [from, to] = std::minmax(offsets[2 * k], offsets[2 * k + 1]);
            d.add_popup(std::make_unique<varnex::text::text_action>(range{at(from), at(to)}));
          }
          d.set_pos_and_anchor(at(offsets[6]), at(offsets[7]));
          // Copied, since the document's own list changes with the edits below.
          const std::vector<range> matches = d.find(search, {2, 0}).to_vector();
          if (all) return d.replace_all(replacement);
          // Goes from the last match to the first, so the positions of those still to come are not
          // shifted by the edits.
          for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            d.erase(*it);
            d.insert(it->start, replacement);
          }
        };
        text_document each;
        run(doc, true);
        run(each, false);
        const auto context = "search '" + narrow(search) + "' by '" + narrow(replacement) +
                             "' in '" + narrow(source) + "'";
        ASSERT_EQ(text(), each.plain_text()) << context;
        EXPECT_EQ(doc.pos(), each.pos()) << context;
        EXPECT_EQ(doc.anchor_pos(), each.anchor_pos()) << context;
        std::vector<range> kept, expected;
        for (const auto& p : doc.popups())
          kept.push_back(p->range());
        for (const auto& p : each.popups())
          expected.push_back(p->range());
        EXPECT_EQ(kept, expected) << context;
      }
    }
  }
}

}  // namespace
}  // namespace penlark_test
