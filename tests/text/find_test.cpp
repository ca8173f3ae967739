#include <gtest/gtest.h>

#include <algorithm>

#include "document_fixture.h"

namespace penlark_test {
namespace {

using results = std::vector<range>;

class find : public document_fixture {};

TEST_F(find, case_modes_and_whole_words) {
  load({u"Cat concat cat_s cat.", u"CAT"});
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
  doc.replace_all(u"z");
  EXPECT_FALSE(doc.can_undo());
  EXPECT_TRUE(doc.can_redo());
}

TEST_F(find, matches_follow_typing_and_undo) {
  load({u"on a line"});
  doc.find(u"one", {2, 1});
  caret({0, 2});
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

}  // namespace
}  // namespace penlark_test
