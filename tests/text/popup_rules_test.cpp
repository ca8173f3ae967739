#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/async/abstract_async_operation.h"
#include "document_fixture.h"
#include "text/text_action.h"

namespace penlark_test {
namespace {

using varnex::text::is_removed_after_erase;
using varnex::text::is_removed_after_insert;
using varnex::text::text_action;
using varnex::text::update_range_after_erase;
using varnex::text::update_range_after_insert;

// One edit against one popup range: nullopt means the popup is removed.
struct rule_case {
  range popup;
  range edit;
  std::optional<range> after;
};

std::string describe(const rule_case& c) {
  return "popup " + to_string(c.popup) + " edit " + to_string(c.edit);
}

TEST(popup_rules, insert) {
  const std::vector<rule_case> cases = {
      // at the start: the text lands before the range, which keeps its length
      {{{0, 2}, {0, 6}}, {{0, 2}, {0, 3}}, range{{0, 3}, {0, 7}}},
      // at the end: the text stays outside
      {{{0, 2}, {0, 6}}, {{0, 6}, {0, 7}}, range{{0, 2}, {0, 6}}},
      // strictly inside: removed
      {{{0, 2}, {0, 6}}, {{0, 4}, {0, 5}}, std::nullopt},
      {{{0, 2}, {2, 1}}, {{1, 0}, {1, 3}}, std::nullopt},
      // before on the same line, and a line break before it
      {{{0, 2}, {0, 6}}, {{0, 0}, {0, 2}}, range{{0, 4}, {0, 8}}},
      {{{1, 3}, {2, 4}}, {{1, 0}, {2, 2}}, range{{2, 5}, {3, 4}}},
      {{{1, 3}, {1, 5}}, {{0, 9}, {1, 0}}, range{{2, 3}, {2, 5}}},
      // after the range, on its last line and below
      {{{1, 3}, {1, 5}}, {{1, 7}, {3, 0}}, range{{1, 3}, {1, 5}}},
      {{{1, 3}, {1, 5}}, {{4, 0}, {4, 1}}, range{{1, 3}, {1, 5}}},
      // an empty range stays in front of text inserted at its point and is never removed
      {{{3, 5}, {3, 5}}, {{3, 5}, {3, 6}}, range{{3, 5}, {3, 5}}},
      {{{3, 5}, {3, 5}}, {{3, 5}, {5, 0}}, range{{3, 5}, {3, 5}}},
      {{{3, 5}, {3, 5}}, {{3, 1}, {3, 3}}, range{{3, 7}, {3, 7}}},
      {{{3, 5}, {3, 5}}, {{3, 1}, {4, 2}}, range{{4, 6}, {4, 6}}},
      {{{3, 5}, {3, 5}}, {{2, 0}, {3, 0}}, range{{4, 5}, {4, 5}}},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(is_removed_after_insert(c.popup, c.edit), !c.after.has_value());
    if (c.after) {
      EXPECT_EQ(to_string(update_range_after_insert(c.popup, c.edit)), to_string(*c.after));
    }
  }
}

TEST(popup_rules, erase) {
  const std::vector<rule_case> cases = {
      // touching either end is no overlap
      {{{0, 2}, {0, 4}}, {{0, 4}, {0, 6}}, range{{0, 2}, {0, 4}}},
      {{{0, 2}, {0, 4}}, {{0, 0}, {0, 2}}, range{{0, 0}, {0, 2}}},
      // any overlap removes
      {{{0, 2}, {0, 4}}, {{0, 3}, {0, 9}}, std::nullopt},
      {{{0, 2}, {0, 4}}, {{0, 0}, {0, 3}}, std::nullopt},
      {{{0, 2}, {0, 4}}, {{0, 0}, {1, 0}}, std::nullopt},
      {{{0, 2}, {0, 4}}, {{0, 3}, {0, 4}}, std::nullopt},
      // an empty range: erased up to its point moves it, across it removes it
      {{{3, 5}, {3, 5}}, {{3, 0}, {3, 5}}, range{{3, 0}, {3, 0}}},
      {{{3, 5}, {3, 5}}, {{3, 4}, {3, 6}}, std::nullopt},
      {{{3, 5}, {3, 5}}, {{3, 5}, {3, 7}}, range{{3, 5}, {3, 5}}},
      // an insert result at the start of a line: the line break before it joins the lines
      {{{1, 0}, {1, 4}}, {{0, 3}, {1, 0}}, range{{0, 3}, {0, 7}}},
      {{{1, 0}, {1, 4}}, {{1, 0}, {1, 1}}, std::nullopt},
      // whole lines above, and part of the range's first line
      {{{4, 2}, {5, 3}}, {{1, 0}, {3, 0}}, range{{2, 2}, {3, 3}}},
      {{{4, 2}, {5, 3}}, {{2, 6}, {4, 1}}, range{{2, 7}, {3, 3}}},
      // after the range
      {{{4, 2}, {5, 3}}, {{5, 3}, {9, 0}}, range{{4, 2}, {5, 3}}},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(is_removed_after_erase(c.popup, c.edit), !c.after.has_value());
    if (c.after) {
      EXPECT_EQ(to_string(update_range_after_erase(c.popup, c.edit)), to_string(*c.after));
    }
  }
  // A range that lies inside the erased stretch collapses to the erasure's start.
  EXPECT_EQ(update_range_after_erase({{1, 2}, {1, 3}}, {{0, 5}, {2, 0}}), (range{{0, 5}, {0, 5}}));
}

// An operation that records what its handle owes it.
struct fake_operation : varnex::async::abstract_async_operation {
  int cancels = 0;
  int releases = 0;
  void cancel() override { ++cancels; }
  void release_operation() override { ++releases; }
};

class running_action : public document_fixture {
 protected:
  fake_operation request;

  text_action* start(range r) {
    auto action = std::make_unique<text_action>(r);
    action->set_request(varnex::async::operation_handle(&request));
    text_action* raw = action.get();
    doc.add_popup(std::move(action));
    return raw;
  }
};

TEST_F(running_action, follows_typing_on_a_selection_and_cancels_when_removed) {
  load({u"0123456789"});
  text_action* action = start({{0, 2}, {0, 6}});
  caret({0, 2});
  doc.do_char(u'a');
  EXPECT_EQ(action->range(), (range{{0, 3}, {0, 7}}));
  caret({0, 7});
  doc.do_char(u'b');
  EXPECT_EQ(action->range(), (range{{0, 3}, {0, 7}}));
  EXPECT_EQ(request.cancels, 0);
  caret({0, 4});
  doc.do_char(u'c');
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(request.cancels, 1);
  EXPECT_EQ(request.releases, 1);
}

TEST_F(running_action, at_the_caret) {
  load({u"", u"", u"", u"abcdefgh"});
  start({{3, 5}, {3, 5}});
  caret({3, 5});
  doc.do_char(u'x');
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(doc.popups().front()->range(), (range{{3, 5}, {3, 5}}));
  doc.erase({{3, 0}, {3, 5}});
  EXPECT_EQ(doc.popups().front()->range(), (range{{3, 0}, {3, 0}}));
  doc.erase({{2, 0}, {3, 1}});
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(request.cancels, 1);
}

TEST_F(running_action, a_new_request_cancels_the_old_one) {
  fake_operation second;
  {
    text_action action({});
    EXPECT_FALSE(action.has_request());
    action.set_request(varnex::async::operation_handle(&request));
    action.set_request(varnex::async::operation_handle(&second));
    EXPECT_EQ(request.cancels, 1);
    EXPECT_EQ(request.releases, 1);
    EXPECT_EQ(second.cancels, 0);
    EXPECT_TRUE(action.has_request());
  }
  EXPECT_EQ(second.cancels, 1);
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(request.cancels, 1);
}

}  // namespace
}  // namespace penlark_test
