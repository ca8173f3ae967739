#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "text/insert_action_result.h"
#include "text/rewrite_action_result.h"
#include "tmvc/text_algorithms.h"

namespace penlark_test {
namespace {

using varnex::text::insert_action_result;
using varnex::text::rewrite_action_result;
using varnex::text::text_rewrite;

class action_result : public document_fixture {
 protected:
  std::u16string at(const range& r) const { return tmvc::characters_str(doc, r); }

  // What the document agent does with a rewrite: the range is replaced in one transaction and
  // the result holds the difference between the old and the new text.
  rewrite_action_result* rewrite(range r, std::u16string_view new_text) {
    const std::u16string old = at(r);
    auto t = doc.begin_transaction();
    t.erase_characters(r);
    const range inserted = t.insert_characters(r.start, new_text);
    auto result = rewrite_action_result::from_difference(&doc, inserted, old);
    rewrite_action_result* raw = result.get();
    doc.add_result(t, std::move(result));
    return raw;
  }

  insert_action_result* insert(position p, std::u16string_view text, bool after_selection) {
    auto t = doc.begin_transaction();
    const range inserted = t.insert_characters(p, text);
    auto result = std::make_unique<insert_action_result>(&doc, inserted, after_selection);
    insert_action_result* raw = result.get();
    doc.add_result(t, std::move(result));
    return raw;
  }

  // The text and what stands under review in it, each fragment checked to cover its new text:
  // "text | old>new@range ... | insert@range".
  std::string review() const {
    std::string out = narrow(text());
    for (const auto& p : doc.popups()) {
      out += " |";
      if (const auto* r = dynamic_cast<const rewrite_action_result*>(p.get())) {
        for (const text_rewrite* f : r->rewrite_list()) {
          out += " " + narrow(f->old_text()) + ">" + narrow(f->new_text()) + "@" +
                 to_string(f->range());
          if (at(f->range()) != f->new_text()) out += "(off its text)";
        }
      } else {
        out += " insert@" + to_string(p->range());
      }
    }
    return out;
  }

  // Every fragment still in the result covers exactly its new text.
  void expect_fragments_on_their_text(const rewrite_action_result* result) {
    for (const text_rewrite* f : result->rewrite_list())
      EXPECT_EQ(narrow(at(f->range())), narrow(f->new_text())) << to_string(f->range());
  }
};

struct fragment_view {
  std::string range;
  std::string old_text;
  std::string new_text;
  friend bool operator==(const fragment_view&, const fragment_view&) = default;
};

void PrintTo(const fragment_view& f, std::ostream* os) {
  *os << "{" << f.range << " '" << f.old_text << "' -> '" << f.new_text << "'}";
}

std::vector<fragment_view> fragments(const rewrite_action_result* result) {
  std::vector<fragment_view> out;
  for (const text_rewrite* f : result->rewrite_list())
    out.push_back({to_string(f->range()), narrow(f->old_text()), narrow(f->new_text())});
  return out;
}

constexpr std::u16string_view old_text = u"alpha beta\ngamma delta\nepsilon";
constexpr std::u16string_view new_text = u"alpha BETA\ngamma\nepsilon zeta";

TEST_F(action_result, rewrite_fragments_stand_where_their_new_text_is) {
  load({u"intro", u"alpha beta", u"gamma delta", u"epsilon"});
  rewrite_action_result* result = rewrite({{1, 0}, {3, 7}}, new_text);
  EXPECT_EQ(narrow(result->old_text()), narrow(old_text));
  EXPECT_EQ(to_string(result->range()), "1,0-3,12");
  EXPECT_EQ(fragments(result), (std::vector<fragment_view>{{"1,6-1,10", "beta", "BETA"},
                                                           {"2,5-2,5", " delta", ""},
                                                           {"3,7-3,12", "", " zeta"}}));
  // The deletion is marked by the letter before it, at the end of its line.
  EXPECT_EQ(to_string(result->rewrite_list()[1]->highlight_range()), "2,4-2,5");
}

// One step of a script: which fragment (index into the original list) and what the user does.
struct step {
  int fragment;
  bool reject;
  std::u16string_view text_after;
};

struct script {
  const char* name;
  std::vector<step> steps;
};

TEST_F(action_result, rewrite_fragment_by_fragment_with_undo_after_each) {
  const std::u16string_view intro = u"intro\n";
  const auto full = [&](std::u16string_view body) {
    return std::u16string(intro) + std::u16string(body);
  };
  const std::vector<script> scripts = {
      {"accept all one by one", {{0, false, new_text}, {1, false, new_text}, {2, false, new_text}}},
      {"reject all one by one",
       {{0, true, u"alpha beta\ngamma\nepsilon zeta"},
        {1, true, u"alpha beta\ngamma delta\nepsilon zeta"},
        {2, true, old_text}}},
      {"reject the middle, then the others in reverse",
       {{1, true, u"alpha BETA\ngamma delta\nepsilon zeta"},
        {2, true, u"alpha BETA\ngamma delta\nepsilon"},
        {0, true, old_text}}},
      {"mixed",
       {{2, true, u"alpha BETA\ngamma\nepsilon"},
        {0, false, u"alpha BETA\ngamma\nepsilon"},
        {1, true, u"alpha BETA\ngamma delta\nepsilon"}}},
  };
  for (const script& s : scripts) {
    SCOPED_TRACE(s.name);
    load({u"intro", u"alpha beta", u"gamma delta", u"epsilon"});
    rewrite_action_result* result = rewrite({{1, 0}, {3, 7}}, new_text);
    const std::vector<text_rewrite*> original = result->rewrite_list();
    ASSERT_EQ(original.size(), 3u);
    const std::size_t base_entries = undo_entries();
    std::vector<std::u16string> texts{full(new_text)};
    std::size_t rejects = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
      const step& st = s.steps[i];
      const bool last = i + 1 == s.steps.size();
      text_rewrite* f = original[static_cast<std::size_t>(st.fragment)];
      if (st.reject) {
        f->reject();
        ++rejects;
        texts.push_back(full(st.text_after));
      } else {
        f->accept();
      }
      EXPECT_EQ(narrow(text()), narrow(full(st.text_after))) << "step " << i;
      EXPECT_EQ(undo_entries(), base_entries + rejects) << "one undo entry per reject";
      if (last) {
        EXPECT_TRUE(doc.popups().empty());
      } else {
        ASSERT_EQ(doc.popups().size(), 1u);
        EXPECT_EQ(result->rewrite_list().size(), s.steps.size() - i - 1);
        expect_fragments_on_their_text(result);
      }
    }
    // Each reject comes back off the undo list on its own, newest first; then the rewrite.
    for (std::size_t k = texts.size() - 1; k > 0; --k) {
      doc.undo();
      EXPECT_EQ(narrow(text()), narrow(texts[k - 1]));
    }
    doc.undo();
    EXPECT_EQ(narrow(text()), narrow(full(old_text)));
  }
}

TEST_F(action_result, whole_rewrite_accept_and_reject) {
  record();
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "reject" : "accept");
    load({u"intro", u"alpha beta", u"gamma delta", u"epsilon"});
    rewrite_action_result* result = rewrite({{1, 0}, {3, 7}}, new_text);
    const std::size_t base_entries = undo_entries();
    log.clear();
    reject ? result->reject() : result->accept();
    EXPECT_TRUE(doc.popups().empty());
    EXPECT_EQ(narrow(text()), narrow(u"intro\n" + std::u16string(reject ? old_text : new_text)));
    EXPECT_EQ(undo_entries(), base_entries + (reject ? 3 : 0));
    EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "popup_removed"), 1);
  }
}

TEST_F(action_result, rewrite_without_changes_has_no_fragments) {
  for (const bool reject : {false, true}) {
    load({u"same text"});
    rewrite_action_result* result = rewrite({{0, 0}, {0, 9}}, u"same text");
    EXPECT_TRUE(result->rewrite_list().empty());
    const std::size_t entries = undo_entries();
    caret({0, 0});
    doc.do_char(u'!');  // a result without fragments keeps itself
    ASSERT_EQ(doc.popups().size(), 1u);
    reject ? result->reject() : result->accept();
    EXPECT_TRUE(doc.popups().empty());
    EXPECT_EQ(text(), u"!same text");
    EXPECT_EQ(undo_entries(), entries + 1);
  }
}

TEST_F(action_result, edits_drop_the_fragments_they_hit) {
  load({u"one two three four five"});
  rewrite_action_result* result = rewrite({{0, 0}, {0, 23}}, u"one 2 three 4 five");
  ASSERT_EQ(fragments(result),
            (std::vector<fragment_view>{{"0,4-0,5", "two", "2"}, {"0,12-0,13", "four", "4"}}));
  // Typing at the edge of a fragment moves it; inside removes just that one.
  caret({0, 4});
  type(u"<");
  caret({0, 6});
  type(u">");
  EXPECT_EQ(fragments(result),
            (std::vector<fragment_view>{{"0,5-0,6", "two", "2"}, {"0,14-0,15", "four", "4"}}));
  doc.erase({{0, 4}, {0, 7}});
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(fragments(result), (std::vector<fragment_view>{{"0,11-0,12", "four", "4"}}));
  // An erasure over all that is left takes the result with it.
  std::vector<std::string> seen;
  boost::signals2::scoped_connection c =
      doc.popup_removed.connect([&](varnex::text::text_popup* p) {
        auto* r = dynamic_cast<rewrite_action_result*>(p);
        seen.push_back(r ? to_string(r->range()) : "other");
      });
  doc.erase({{0, 0}, {0, 15}});
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"0,0-0,2"}));
}

// Fragments that overlap (the difference never makes them, but a caller may) must not pull
// the result away under its own reject: it removes itself when its operation is done.
TEST_F(action_result, reject_that_removes_a_neighbour_keeps_the_result_alive) {
  load({u"abcd"});
  auto owned = std::make_unique<rewrite_action_result>(&doc, range{{0, 0}, {0, 4}}, u"xbcd");
  rewrite_action_result* result = owned.get();
  text_rewrite* first = result->add_rewrite({{0, 0}, {0, 2}}, u"x", u"ab");
  result->add_rewrite({{0, 1}, {0, 1}}, u"q", u"");
  doc.add_popup(std::move(owned));
  first->reject();
  EXPECT_EQ(text(), u"xcd");
  EXPECT_TRUE(doc.popups().empty());
}

TEST_F(action_result, fragment_of_another_result_or_outside_the_document_is_left_alone) {
  load({u"abc"});
  auto loose = std::make_unique<rewrite_action_result>(&doc, range{{0, 0}, {0, 3}}, u"xyz");
  text_rewrite* f = loose->add_rewrite({{0, 0}, {0, 3}}, u"xyz", u"abc");
  loose->reject();  // not in the document: its range never followed the text
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(loose->rewrite_list().size(), 1u);

  auto other = std::make_unique<rewrite_action_result>(&doc, range{{0, 0}, {0, 3}}, u"xyz");
  rewrite_action_result* in_doc = other.get();
  in_doc->add_rewrite({{0, 0}, {0, 1}}, u"x", u"a");
  doc.add_popup(std::move(other));
  in_doc->reject_rewrite(f);
  in_doc->accept_rewrite(f);
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(in_doc->rewrite_list().size(), 1u);
  EXPECT_EQ(doc.popups().size(), 1u);
}

// The fragments that reach into a span of lines, in order, whether or not they were added in
// the order of the text.
TEST_F(action_result, fragments_on_lines) {
  load({u"aaaa", u"bbbb", u"cccc", u"dddd", u"eeee", u"ffff"});
  const std::vector<range> fragments = {
      {{0, 1}, {0, 2}}, {{0, 3}, {0, 3}}, {{2, 2}, {3, 1}}, {{5, 0}, {5, 4}}};
  struct query {
    std::uint64_t first, last;
    std::vector<std::size_t> found;  // indexes into fragments
  };
  const std::vector<query> queries = {{0, 0, {0, 1}}, {1, 1, {}},     {3, 4, {2}},
                                      {2, 5, {2, 3}}, {0, 9, {0, 1, 2, 3}}, {6, 9, {}}};
  for (bool ordered : {true, false}) {
    rewrite_action_result result(&doc, {{0, 0}, {5, 4}}, u"");
    std::vector<text_rewrite*> added(fragments.size());
    for (std::size_t i = 0; i < fragments.size(); ++i) {
      const std::size_t k = ordered ? i : fragments.size() - 1 - i;
      added[k] = result.add_rewrite(fragments[k], u"x", u"y");
    }
    for (const query& q : queries) {
      SCOPED_TRACE(std::to_string(q.first) + "-" + std::to_string(q.last) +
                   (ordered ? " ordered" : " unordered"));
      std::vector<text_rewrite*> expected;
      const std::vector<text_rewrite*> list = result.rewrite_list();
      for (text_rewrite* f : list)
        for (std::size_t i : q.found)
          if (added[i] == f) expected.push_back(f);
      EXPECT_EQ(result.rewrites_on_lines(q.first, q.last), expected);
    }
  }
}

TEST_F(action_result, deletion_highlights_a_neighbour) {
  struct row {
    std::vector<std::u16string_view> lines;
    position point;
    std::string highlight;
  };
  const std::vector<row> rows = {
      {{u"abc def", u"", u"xyz"}, {0, 0}, "0,0-0,1"},  // start of a line: the first character
      {{u"abc def", u"", u"xyz"}, {0, 4}, "0,3-0,4"},  // after a space: the space
      {{u"abc def", u"", u"xyz"}, {0, 2}, "0,2-0,3"},  // inside a word: the character after
      {{u"abc def", u"", u"xyz"}, {0, 7}, "0,6-0,7"},  // end of a line: the last letter
      {{u"abc def", u"", u"xyz"}, {1, 0}, "0,7-1,0"},  // empty line: the line break before
      {{u"", u"x"}, {0, 0}, "0,0-1,0"},                // empty first line: its line break
      {{u""}, {0, 0}, "0,0-0,0"},                      // nothing to show
  };
  for (const row& r : rows) {
    SCOPED_TRACE(to_string({r.point, r.point}));
    load(r.lines);
    rewrite_action_result result(&doc, {r.point, r.point}, u"gone");
    text_rewrite* f = result.add_rewrite({r.point, r.point}, u"gone", u"");
    EXPECT_EQ(to_string(f->highlight_range()), r.highlight);
  }
  load({u"abc"});
  rewrite_action_result result(&doc, {{0, 0}, {0, 2}}, u"x");
  EXPECT_EQ(to_string(result.add_rewrite({{0, 0}, {0, 2}}, u"x", u"ab")->highlight_range()),
            "0,0-0,2");
}

TEST_F(action_result, insert_at_the_caret) {
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "reject" : "accept");
    load({u"hello world"});
    insert_action_result* result = insert({0, 5}, u" big", false);
    EXPECT_EQ(to_string(result->highlight_range()), "0,5-0,9");
    const std::size_t entries = undo_entries();
    reject ? result->reject() : result->accept();
    EXPECT_TRUE(doc.popups().empty());
    EXPECT_EQ(text(), reject ? u"hello world" : u"hello big world");
    EXPECT_EQ(undo_entries(), entries + (reject ? 1 : 0));
    doc.undo();
    EXPECT_EQ(text(), reject ? u"hello big world" : u"hello world");
  }
}

TEST_F(action_result, insert_after_the_selection) {
  load({u"first line", u"second"});
  insert_action_result* result = insert({0, 5}, u"\n\nNEW", true);
  EXPECT_EQ(text(), u"first\n\nNEW line\nsecond");
  EXPECT_EQ(to_string(result->range()), "0,5-2,3");
  EXPECT_EQ(to_string(result->highlight_range()), "2,0-2,3");
  // It follows the text: a line above moves the whole of it.
  doc.insert({0, 0}, u"top\n");
  EXPECT_EQ(to_string(result->highlight_range()), "3,0-3,3");
  const std::size_t entries = undo_entries();
  result->reject();
  EXPECT_EQ(text(), u"top\nfirst line\nsecond");
  EXPECT_EQ(undo_entries(), entries + 1);
  doc.undo();
  EXPECT_EQ(text(), u"top\nfirst\n\nNEW line\nsecond");
  // The text is back, and under review again.
  ASSERT_EQ(doc.popups().size(), 1u);
  EXPECT_EQ(to_string(doc.popups()[0]->highlight_range()), "3,0-3,3");

  // Too few lines below the start to hold the two line breaks: the highlight is the range.
  load({u"ab"});
  insert_action_result short_one(&doc, {{0, 0}, {0, 2}}, true);
  EXPECT_EQ(to_string(short_one.highlight_range()), "0,0-0,2");
}

TEST_F(action_result, insert_result_on_an_empty_range_rejects_without_an_undo_entry) {
  load({u"abc"});
  doc.add_popup(std::make_unique<insert_action_result>(&doc, range{{0, 1}, {0, 1}}, false));
  const std::size_t entries = undo_entries();
  static_cast<insert_action_result*>(doc.popups().front().get())->reject();
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(undo_entries(), entries);
}

// Undo and redo step through what the user decided: an accepted fragment stays accepted, a
// rejected one comes back under review when its rejection is undone, and whatever comes back
// with redo that the user has not decided on is under review again, where it stood.
TEST_F(action_result, undo_and_redo_bring_back_only_pending_fragments_under_review) {
  const std::string old_line = "one two three four five";
  const std::string both = "one 2 three 4 five | two>2@0,4-0,5 four>4@0,12-0,13";
  struct row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // action, review after it
  };
  const std::vector<row> rows = {
      {"accept one, then undo and redo",
       {{"accept 0", "one 2 three 4 five | four>4@0,12-0,13"},
        {"undo", old_line},
        {"redo", "one 2 three 4 five | four>4@0,12-0,13"},
        {"undo", old_line},
        {"redo", "one 2 three 4 five | four>4@0,12-0,13"},
        {"accept 0", "one 2 three 4 five"},
        {"undo", old_line},
        {"redo", "one 2 three 4 five"}}},
      {"reject one, then undo and redo",
       {{"reject 0", "one two three 4 five | four>4@0,14-0,15"},
        {"undo", both},
        {"redo", "one two three 4 five | four>4@0,14-0,15"},
        {"undo", both},
        {"undo", old_line},
        {"redo", both},
        {"redo", "one two three 4 five | four>4@0,14-0,15"}}},
      {"accept one, reject the other, then undo and redo",
       {{"accept 1", "one 2 three 4 five | two>2@0,4-0,5"},
        {"reject 0", "one two three 4 five"},
        {"undo", "one 2 three 4 five | two>2@0,4-0,5"},
        {"redo", "one two three 4 five"},
        {"undo", "one 2 three 4 five | two>2@0,4-0,5"},
        {"undo", old_line},
        {"redo", "one 2 three 4 five | two>2@0,4-0,5"}}},
      {"reject one, accept the other, then undo the rejection",
       {{"reject 1", "one 2 three four five | two>2@0,4-0,5"},
        {"accept 0", "one 2 three four five"},
        {"undo", "one 2 three 4 five | four>4@0,12-0,13"},
        {"redo", "one 2 three four five"}}},
      {"an edit over one fragment, then undo and redo",
       {{"erase 0", "one  three 4 five | four>4@0,11-0,12"},
        {"undo", both},
        {"redo", "one  three 4 five | four>4@0,11-0,12"},
        {"undo", both},
        {"undo", old_line},
        {"redo", both}}},
      {"reject both, then undo and redo each",
       {{"reject all", old_line},
        {"undo", "one 2 three four five | two>2@0,4-0,5"},
        {"undo", both},
        {"redo", "one 2 three four five | two>2@0,4-0,5"},
        {"redo", old_line}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    load({u"one two three four five"});
    rewrite({{0, 0}, {0, 23}}, u"one 2 three 4 five");
    ASSERT_EQ(review(), both);
    const std::size_t entries = undo_entries();
    std::size_t edits = 0;
    for (const auto& [action, expected] : r.steps) {
      auto* result = doc.popups().empty()
                         ? nullptr
                         : dynamic_cast<rewrite_action_result*>(doc.popups()[0].get());
      if (action == "undo") {
        doc.undo();
      } else if (action == "redo") {
        doc.redo();
      } else {
        ASSERT_NE(result, nullptr) << action;
        if (action == "erase 0") {
          doc.erase(result->rewrite_list().at(0)->range());
          ++edits;
        } else if (action == "reject all") {
          edits += result->rewrite_list().size();
          result->reject();
        } else if (text_rewrite* f = result->rewrite_list().at(action.back() == '0' ? 0 : 1);
                   action.starts_with("reject")) {
          f->reject();
          ++edits;
        } else {
          f->accept();
        }
        EXPECT_EQ(undo_entries(), entries + edits) << "each rejection is an entry of its own";
      }
      EXPECT_EQ(review(), expected) << "after " << action;
    }
  }
}

// A pure deletion at the very end of a rewrite, and a result that an undo takes whole, come
// back the same way; so does an insert.
TEST_F(action_result, undo_and_redo_keep_deletions_and_inserts_under_review) {
  load({u"alpha beta gamma"});
  rewrite({{0, 0}, {0, 16}}, u"alpha beta");
  const std::string deletion = "alpha beta |  gamma>@0,10-0,10";
  ASSERT_EQ(review(), deletion);
  doc.undo();
  EXPECT_EQ(review(), "alpha beta gamma");
  doc.redo();
  EXPECT_EQ(review(), deletion);
  static_cast<rewrite_action_result*>(doc.popups()[0].get())->rewrite_list()[0]->reject();
  EXPECT_EQ(review(), "alpha beta gamma");
  doc.undo();
  EXPECT_EQ(review(), deletion);
  doc.redo();
  EXPECT_EQ(review(), "alpha beta gamma");

  load({u"hello world"});
  insert({0, 5}, u" big", false);
  doc.undo();
  EXPECT_EQ(review(), "hello world");
  doc.redo();
  EXPECT_EQ(review(), "hello big world | insert@0,5-0,9");
  static_cast<insert_action_result*>(doc.popups()[0].get())->reject();
  doc.undo();
  EXPECT_EQ(review(), "hello big world | insert@0,5-0,9");
  doc.redo();
  EXPECT_EQ(review(), "hello world");

  // Typing inside a result ends its review; undoing the typing brings the review back, so
  // that undoing and redoing the result too shows it under review again.
  doc.undo();
  caret({0, 7});
  type(u"x");
  EXPECT_EQ(review(), "hello bxig world");
  doc.undo();
  EXPECT_EQ(review(), "hello big world | insert@0,5-0,9");
  doc.undo();
  doc.redo();
  EXPECT_EQ(review(), "hello big world | insert@0,5-0,9");
}

TEST_F(action_result, accept_all_and_reject_all_over_mixed_results) {
  record();
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "reject" : "accept");
    load({u"one two three", u"end"});
    rewrite({{0, 0}, {0, 13}}, u"one 2 three");
    insert({1, 3}, u" more", false);
    rewrite({{0, 6}, {0, 11}}, u"THREE");
    ASSERT_EQ(doc.popups().size(), 3u);
    log.clear();
    reject ? doc.reject_all() : doc.accept_all();
    EXPECT_TRUE(doc.popups().empty());
    EXPECT_EQ(narrow(text()), reject ? "one two three\nend" : "one 2 THREE\nend more");
    EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 1);
  }
}

// Lines of words in which every third word changes, some changes taking in or putting in a
// line break, so that fragments span lines and stand several to a line.
struct many_fragments {
  std::vector<std::u16string> old_lines;
  std::u16string new_text;
};

many_fragments make_many_fragments() {
  many_fragments m;
  std::u16string old_text;
  for (int l = 0; l < 12; ++l) {
    std::u16string line;
    std::u16string changed;
    for (int w = 0; w < 9; ++w) {
      const std::u16string word = u"w" + std::u16string(1, static_cast<char16_t>(u'a' + w)) +
                                  std::u16string(1, static_cast<char16_t>(u'a' + l));
      if (w > 0) {
        line += u' ';
        changed += u' ';
      }
      line += word;
      const int k = l * 9 + w;
      if (k % 3 != 1)
        changed += word;
      else if (k % 7 == 1)
        changed += u"NEW\nLINE";
      else if (k % 5 == 1)
        changed.pop_back();  // the word goes with the space before it
      else
        changed += u"X" + word;
    }
    m.old_lines.push_back(line);
    if (l > 0) old_text += u'\n';
    old_text += line;
    // Every fourth line break goes: that line joins the next one.
    m.new_text += changed;
    if (l + 1 < 12) m.new_text += (l % 4 == 3) ? u" " : u"\n";
  }
  return m;
}

// Follows the document's edits the way every fragment is told of them, one by one and over
// all of them, as the reference for where the fragments must stand.
class reference_ranges {
 public:
  reference_ranges(text_document& doc, const rewrite_action_result* result) {
    for (const text_rewrite* f : result->rewrite_list())
      ranges_.push_back(f->range());
    connections_.emplace_back(doc.after_inserted.connect([this](const range& r) {
      std::erase_if(ranges_, [&](range& f) { return !varnex::text::range_follows_insert(f, r); });
    }));
    connections_.emplace_back(doc.after_erased.connect([this](const range& r) {
      std::erase_if(ranges_, [&](range& f) { return !varnex::text::range_follows_erase(f, r); });
    }));
  }
  // A fragment rejected is taken out before its own edits.
  void forget(const range& r) { std::erase(ranges_, r); }
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const range& r : ranges_)
      out.push_back(to_string(r));
    return out;
  }

 private:
  std::vector<range> ranges_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

std::vector<std::string> range_strings(const rewrite_action_result* result) {
  std::vector<std::string> out;
  for (const text_rewrite* f : result->rewrite_list())
    out.push_back(to_string(f->range()));
  return out;
}

TEST_F(action_result, many_fragments_follow_edits_above_among_and_across_them) {
  const many_fragments m = make_many_fragments();
  std::vector<std::u16string_view> lines(m.old_lines.begin(), m.old_lines.end());
  lines.insert(lines.begin(), u"intro");
  load(lines);
  const position end{doc.lines_size() - 1, doc.line_size(doc.lines_size() - 1)};
  rewrite_action_result* result = rewrite({{1, 0}, end}, m.new_text);
  ASSERT_GT(result->rewrite_list().size(), 30u);
  reference_ranges reference(doc, result);

  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"lines inserted above",
       [&] {
         doc.insert({0, 2}, u"a\nb\nc");
       }},
      {"typing between fragments of a line",
       [&] {
         doc.insert({4, 3}, u"zz");
       }},
      {"typing at a fragment's start",
       [&] {
         const range f = result->rewrite_list()[5]->range();
         doc.insert(f.start, u"<");
       }},
      {"typing at a fragment's end",
       [&] {
         const range f = result->rewrite_list()[6]->range();
         doc.insert(f.end, u">");
       }},
      {"a line break typed among fragments",
       [&] {
         doc.insert({6, 4}, u"\n");
       }},
      {"an erasure within a line",
       [&] {
         doc.erase({{7, 0}, {7, 3}});
       }},
      {"an erasure over a line break",
       [&] {
         doc.erase({{8, 10}, {9, 2}});
       }},
      {"an erasure over a fragment",
       [&] {
         const range f = result->rewrite_list()[10]->range();
         doc.erase({f.start, {f.end.line, f.end.column}});
       }},
      {"a fragment rejected",
       [&] {
         text_rewrite* f = result->rewrite_list()[3];
         reference.forget(f->range());
         f->reject();
       }},
      {"replace all",
       [&] {
         doc.find(u"w", {});
         doc.replace_all(u"VV");
       }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    e.edit();
    ASSERT_EQ(doc.popups().size(), 1u);
    EXPECT_EQ(range_strings(result), reference.strings());
    expect_fragments_on_their_text(result);
  }
}

// A whole rejection puts back every fragment, each as its own undo entry; undone one by one
// they bring back the rewrite's text, and the fragments' edits never touched the text between
// them.
TEST_F(action_result, whole_reject_of_many_fragments_restores_each_in_its_own_entry) {
  const many_fragments m = make_many_fragments();
  std::vector<std::u16string_view> lines(m.old_lines.begin(), m.old_lines.end());
  lines.push_back(u"outro");
  load(lines);
  const std::u16string before = text();
  rewrite_action_result* result = rewrite({{0, 0}, {11, m.old_lines.back().size()}}, m.new_text);
  const std::size_t count = result->rewrite_list().size();
  const std::u16string rewritten = text();
  const std::size_t entries = undo_entries();
  result->reject();
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(narrow(text()), narrow(before));
  EXPECT_EQ(undo_entries(), entries + count);
  for (std::size_t k = 0; k < count; ++k)
    doc.undo();
  EXPECT_EQ(narrow(text()), narrow(rewritten));
  // Under review again, every fragment in order on its own text; redone, all go again.
  ASSERT_EQ(doc.popups().size(), 1u);
  const auto* back = dynamic_cast<const rewrite_action_result*>(doc.popups()[0].get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rewrite_list().size(), count);
  expect_fragments_on_their_text(back);
  const std::vector<text_rewrite*> list = back->rewrite_list();
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto* a, const auto* b) {
    return a->range().start < b->range().start;
  }));
  for (std::size_t k = 0; k < count; ++k)
    doc.redo();
  EXPECT_EQ(narrow(text()), narrow(before));
  EXPECT_TRUE(doc.popups().empty());
}

TEST_F(action_result, accept_all_of_many_fragments_keeps_the_text) {
  const many_fragments m = make_many_fragments();
  std::vector<std::u16string_view> lines(m.old_lines.begin(), m.old_lines.end());
  load(lines);
  record();
  rewrite({{0, 0}, {11, m.old_lines.back().size()}}, m.new_text);
  const std::u16string rewritten = text();
  const std::size_t entries = undo_entries();
  log.clear();
  doc.accept_all();
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(narrow(text()), narrow(rewritten));
  EXPECT_EQ(undo_entries(), entries);
  EXPECT_EQ(std::count(log.begin(), log.end(), "popup_removed"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "text_changed"), 1);
}

}  // namespace
}  // namespace penlark_test
