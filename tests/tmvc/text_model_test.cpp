/*
 * Checks the text model from its line storage up to the functions that edit it, copy from it and
 * map positions through a change. An edit function validates its arguments, signals before the
 * change, alters the storage and then signals again with the affected range; the tests compare
 * both the resulting text and the recorded signals. The chunked line index and long texts are
 * checked by making the same random edits to a plain vector or string. The last tests cover
 * refused arguments and the arithmetic of moving positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "model_signal_log.h"
#include "tmvc/chunked_vector.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_algorithms.h"
#include "tmvc/text_change.h"

namespace {

using model = tmvc::basic_simple_text_model<char16_t>;
using tmvc::position;
using tmvc::range;

// Lines are joined with "\n" whatever break separated them on the way in, so expected texts below
// use only that.
std::u16string dump(const model& m) {
  return tmvc::characters_str(m, {{0, 0}, tmvc::impl::end_of_text(m)});
}

// Inserts at the very start, so it gives exactly this text only on a new model. It fires signals
// too, which is why recorders are attached after loading.
void load(model& m, std::u16string_view text) {
  tmvc::model_insert(m, {0, 0}, text);
}

// Records every model signal as "name from-to".
struct recorder {
  // The handlers write into log; conns is declared after it and so is destroyed, and disconnected,
  // first.
  explicit recorder(model& m) { penlark_test::record_model_signals(m, log, conns); }
  std::vector<std::string> log;
  std::vector<boost::signals2::scoped_connection> conns;
};

TEST(text_model, new_model_has_one_empty_line) {
  model m;
  EXPECT_EQ(m.lines_size(), 1u);
  EXPECT_EQ(m.line_size(0), 0u);
  EXPECT_EQ(tmvc::impl::end_of_text(m), (position{0, 0}));
  // The end of the text is a valid place for a caret or an insert, but no character stands there
  // to read.
  EXPECT_THROW(m.char_at({0, 0}), std::out_of_range);
}

TEST(text_model, split_rules) {
  using tmvc::impl::split_chars_to_lines;
  const auto lines = [](std::u16string_view s) {
    std::vector<std::u16string> out;
    for (auto& l : split_chars_to_lines(s))
      out.emplace_back(l.begin(), l.end());
    return out;
  };
  // The result is never empty: n breaks give n + 1 lines, so no break gives one line and the three
  // breaks in "a\n\nb\n" give four.
  EXPECT_EQ(lines(u""), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(lines(u"a\r\nb"), (std::vector<std::u16string>{u"a", u"b"}));
  // A carriage return is dropped without breaking the line, which also makes "\r\n" count as one
  // break.
  EXPECT_EQ(lines(u"a\rb"), (std::vector<std::u16string>{u"ab"}));
  EXPECT_EQ(lines(u"a\n\nb\n"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
  EXPECT_EQ(lines(u"a\u2029b"), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(text_model, insert_protocol_and_ranges) {
  model m;
  recorder rec(m);
  const range r = tmvc::model_insert(m, {0, 0}, std::u16string_view(u"a\r\nb"));
  EXPECT_EQ(r, (range{{0, 0}, {1, 1}}));
  EXPECT_EQ(dump(m), u"a\nb");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"before_insert 0,0-1,1", "after_inserted 0,0-1,1",
                                               "after_inserted_late 0,0-1,1"}));
  // Before the storage changes, before_insert sees the old text.
  model m2;
  load(m2, u"hello");
  std::u16string seen;
  // An unscoped connection that lasts as long as m2, so another insert into m2 would overwrite
  // seen.
  auto c = m2.before_insert.connect([&](const range&) { seen = dump(m2); });
  // The line is split at the insertion point: "he" takes the first inserted line and "llo" follows
  // the last one.
  EXPECT_EQ(tmvc::model_insert(m2, {0, 2}, std::u16string_view(u"A\nB")), (range{{0, 2}, {1, 1}}));
  EXPECT_EQ(seen, u"hello");
  EXPECT_EQ(dump(m2), u"heA\nBllo");

  model m3;
  load(m3, u"abc");
  // Text that ends in a break ends at column 0 of the new line.
  EXPECT_EQ(tmvc::model_insert(m3, {0, 3}, std::u16string_view(u"x\n")), (range{{0, 3}, {1, 0}}));
  EXPECT_EQ(m3.lines_size(), 2u);
  EXPECT_EQ(dump(m3), u"abcx\n");
}

TEST(text_model, lone_carriage_return_runs_the_protocol_with_an_empty_range) {
  model m;
  load(m, u"ab");
  recorder rec(m);
  EXPECT_EQ(tmvc::model_insert(m, {0, 1}, std::u16string_view(u"\r")), (range{{0, 1}, {0, 1}}));
  // The check for nothing to do looks at the text passed in, before carriage returns are dropped.
  // So "\r" sends all three signals, while the empty edits below return before the first one.
  EXPECT_EQ(rec.log.size(), 3u);
  EXPECT_EQ(dump(m), u"ab");
  rec.log.clear();
  tmvc::model_insert(m, {0, 1}, std::u16string_view(u""));
  tmvc::model_erase(m, {{0, 1}, {0, 1}});
  tmvc::model_replace(m, {0, 1}, std::u16string_view(u""));
  EXPECT_TRUE(rec.log.empty());
}

TEST(text_model, erase_joins_lines_and_replace_overwrites) {
  model m;
  load(m, u"abcd\nefgh\nijkl");
  recorder rec(m);
  // Keeps "abc" before the start and "jkl" after the end and joins them into one line; the
  // reported range is in positions of the text before the erase.
  tmvc::model_erase(m, {{0, 3}, {2, 1}});
  EXPECT_EQ(dump(m), u"abcjkl");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"before_erase 0,3-2,1", "after_erased 0,3-2,1",
                                               "after_erased_late 0,3-2,1"}));
  rec.log.clear();
  tmvc::model_replace(m, {0, 1}, std::u16string_view(u"XY"));
  EXPECT_EQ(dump(m), u"aXYjkl");
  // The range is the start plus the length written, 1 + 2 = 3, and there is no late signal as
  // there is for insert and erase.
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{"before_replace 0,1-0,3", "after_replaced 0,1-0,3"}));
  // An overwrite that would run past the line end grows the line instead of writing outside it.
  tmvc::model_replace(m, {0, 5}, std::u16string_view(u"ZZ"));
  EXPECT_EQ(dump(m), u"aXYjkZZ");
}

TEST(text_model, advance_pos_counts_line_ends_and_stops_at_the_end) {
  model m;
  load(m, u"abcd\nefgh");
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 0), (position{0, 2}));
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 2), (position{0, 4}));
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 3), (position{1, 0}));
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 4), (position{1, 1}));
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 7), (position{1, 4}));
  // Past the end of the text the walk stops at the end.
  EXPECT_EQ(tmvc::advance_pos(m, {0, 2}, 8), (position{1, 4}));
  EXPECT_EQ(tmvc::advance_pos(m, {1, 4}, 1000), (position{1, 4}));
  EXPECT_EQ(tmvc::impl::retreat_pos(m, {1, 1}, 2), (position{0, 4}));
  EXPECT_EQ(tmvc::impl::retreat_pos(m, {1, 1}, 100), (position{0, 0}));
}

TEST(text_model, copying_ranges_out) {
  model m;
  load(m, u"abcd\nefgh");
  EXPECT_EQ(tmvc::characters_str(m, {{0, 2}, {1, 1}}), u"cd\ne");
  const auto v = tmvc::characters_vector(m, {{0, 2}, {1, 1}});
  EXPECT_EQ(std::u16string(v.begin(), v.end()), u"cd\ne");
  EXPECT_TRUE(tmvc::characters_str(m, {{1, 1}, {1, 1}}).empty());
  // From a line's end to the start of the next there is only the break, which is copied as one
  // "\n".
  EXPECT_EQ(tmvc::characters_str(m, {{0, 4}, {1, 0}}), u"\n");
}

TEST(text_model, multi_line_edits_move_line_handles) {
  model m;
  load(m, u"one\ntwo\nthree\nfour");
  // The address of this line's characters serves as its identity. It must survive edits to other
  // lines, which shows that lines are moved within the index and not copied.
  const auto* three = m.line_view(2).data();
  tmvc::model_insert(m, {0, 0}, std::u16string_view(u"x\ny\nz\n"));
  // Three new lines go in above, so index 2 becomes 5 while the characters stay at the same
  // address.
  EXPECT_EQ(m.line_view(5).data(), three);
  tmvc::model_erase(m, {{0, 0}, {3, 0}});
  EXPECT_EQ(m.line_view(2).data(), three);
  EXPECT_EQ(dump(m), u"one\ntwo\nthree\nfour");
}

// The chunked line index behaves like a plain vector with this chunk target.
void matches_a_vector(std::size_t target) {
  SCOPED_TRACE("chunk target " + std::to_string(target));
  // A fixed seed repeats the same edits on each run, so the step in a failure message can be
  // reached again.
  std::mt19937 rng(7);
  tmvc::impl::chunked_vector<int> chunked(target);
  std::vector<int> plain;
  int next = 0;
  for (int step = 0; step < 4000; ++step) {
    // The upper bound is the size itself, so appending and erasing nothing at the end are covered
    // too.
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, plain.size())(rng);
    // An empty vector can only grow; otherwise two steps in three insert, which keeps the contents
    // growing.
    if (plain.empty() || std::uniform_int_distribution<int>(0, 2)(rng) > 0) {
      // Every fiftieth step may insert up to 3000 items, several times the larger chunk target, so
      // one insert has to fill many chunks.
      const int big = step % 50 == 0 ? 3000 : 20;
      std::vector<int> items(
          std::uniform_int_distribution<std::size_t>(1, static_cast<std::size_t>(big))(rng));
      // The values are unique, so an element that is lost, doubled or misplaced shows up in the
      // comparison.
      for (auto& v : items)
        v = next++;
      // The chunked vector gets its own range to take from, leaving items intact for the plain
      // vector whatever the insert does to its source.
      std::vector<int> copy = items;
      chunked.insert(at, copy.begin(), copy.end());
      plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
    } else {
      // Clamped to the size, since an erase may not run past the end. Every fortieth erase may be
      // long enough to remove whole chunks.
      const std::size_t last = std::min(
          plain.size(),
          at + std::uniform_int_distribution<std::size_t>(0, step % 40 == 0 ? 5000 : 30)(rng));
      chunked.erase(at, last);
      plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at),
                  plain.begin() + static_cast<std::ptrdiff_t>(last));
    }
    ASSERT_EQ(chunked.size(), plain.size());
    // Comparing all elements at each of 4000 steps would be slow, so long contents are mostly
    // sampled. The sampling branch has at least 50 elements, so size() - 1 cannot wrap around.
    if (step % 97 == 0 || plain.size() < 50) {
      for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(chunked[i], plain[i]) << "step " << step;
    } else {
      for (int k = 0; k < 20; ++k) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, plain.size() - 1)(rng);
        ASSERT_EQ(chunked[i], plain[i]);
      }
    }
  }
}

// The chunked line index behaves like a plain vector under inserts and erases of any size,
// with chunks of any size.
TEST(chunked_vector, matches_a_vector) {
  // With a target of 4, even the small edits cross chunk boundaries. A failed assertion leaves
  // only the helper, so the other target still runs.
  for (const std::size_t target : {std::size_t{512}, std::size_t{4}})
    matches_a_vector(target);
}

// Many-line texts keep their lines right through multi-line edits.
void long_text_against_a_reference(std::size_t chunk_lines) {
  SCOPED_TRACE("chunk lines " + std::to_string(chunk_lines));
  std::mt19937 rng(3);
  model m(chunk_lines);
  std::u16string reference;
  // The breaks are all "\n", one unit each, so an offset in the string equals the number of steps
  // advance_pos takes from the start. The edits below must keep that true.
  for (int i = 0; i < 5000; ++i)
    reference += u"line " + std::u16string(1, u'a' + static_cast<char16_t>(i % 26)) + u"\n";
  load(m, reference);
  for (int step = 0; step < 300; ++step) {
    const std::uint64_t total = reference.size();
    const std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(0, total)(rng);
    const position pa = tmvc::advance_pos(m, {0, 0}, a);
    // Even steps insert and odd steps erase, so the remainders 0 and 1 of step % 10 pick the
    // occasional large edit of each kind.
    if (step % 2 == 0) {
      std::u16string block;
      const int n = std::uniform_int_distribution<int>(0, step % 10 == 0 ? 2500 : 5)(rng);
      for (int i = 0; i < n; ++i)
        block += u"x\n";
      // The block is never empty and ends without a break, so the rest of the split line has to be
      // joined behind the "y".
      block += u"y";
      tmvc::model_insert(m, pa, std::u16string_view(block));
      reference.insert(a, block);
    } else {
      const std::uint64_t b = std::min(total, a + std::uniform_int_distribution<std::uint64_t>(
                                                      0, step % 10 == 1 ? 20000 : 40)(rng));
      // Both ends are worked out before the model changes, so they refer to the same text as a and
      // b do in the string.
      tmvc::model_erase(m, {pa, tmvc::advance_pos(m, {0, 0}, b)});
      reference.erase(a, b - a);
    }
    ASSERT_EQ(dump(m), reference) << "step " << step;
  }
}

TEST(text_model, long_texts_against_a_reference) {
  for (const std::size_t chunk_lines : penlark_test::chunk_sizes)
    long_text_against_a_reference(chunk_lines);
}

// Positions past the end and reversed ranges are refused before anything is read, changed or
// signalled; an overwrite never breaks its line.
TEST(text_model, bad_positions_and_ranges_throw_and_change_nothing) {
  model m;
  load(m, u"abcdef\ngh");
  recorder rec(m);
  const std::u16string_view x = u"X";
  // The calls capture the model by reference and run one after another on it, so a call that
  // changed the text would also spoil the rows after it.
  struct row {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<row> rows = {
      {"char_at past the last line",
       [&] {
         (void)m.char_at({5, 0});
       }},
      {"char_at at the line end",
       [&] {
         (void)m.char_at({1, 2});
       }},
      {"line_size past the last line", [&] { (void)m.line_size(2); }},
      {"line_view past the last line", [&] { (void)m.line_view(2); }},
      {"insert past the line end",
       [&] {
         tmvc::model_insert(m, {0, 10}, x);
       }},
      {"insert past the last line",
       [&] {
         tmvc::model_insert(m, {2, 0}, x);
       }},
      {"empty insert past the last line",
       [&] {
         // Empty text does not excuse a bad position: it is checked before the call returns for
         // having nothing to insert.
         tmvc::model_insert(m, {2, 0}, std::u16string_view());
       }},
      {"storage insert",
       [&] {
         m.insert({0, 7}, x, [](const range&) {});
       }},
      {"erase of a reversed range",
       [&] {
         tmvc::model_erase(m, {{0, 4}, {0, 1}});
       }},
      {"erase of a range reversed over lines",
       [&] {
         tmvc::model_erase(m, {{1, 1}, {0, 1}});
       }},
      {"erase past the line end",
       [&] {
         tmvc::model_erase(m, {{1, 0}, {1, 3}});
       }},
      {"empty erase past the last line",
       [&] {
         tmvc::model_erase(m, {{3, 0}, {3, 0}});
       }},
      {"storage erase of a reversed range",
       [&] {
         m.erase({{0, 4}, {0, 1}});
       }},
      {"overwrite past the line end",
       [&] {
         // Starting at column 6 and growing the line would be allowed; starting beyond the end is
         // not.
         tmvc::model_replace(m, {0, 7}, x);
       }},
      {"overwrite past the last line",
       [&] {
         tmvc::model_replace(m, {2, 0}, x);
       }},
      {"storage overwrite",
       [&] {
         m.replace({4, 0}, x);
       }},
      {"advance_pos",
       [&] {
         (void)tmvc::advance_pos(m, {0, 7}, 1);
       }},
      {"copy of a reversed range",
       [&] {
         (void)tmvc::characters_str(m, {{0, 4}, {0, 1}});
       }},
      {"copy past the end",
       [&] {
         (void)tmvc::characters_vector(m, {{0, 0}, {4, 0}});
       }},
  };
  for (const row& r : rows) {
    EXPECT_THROW(r.call(), std::out_of_range) << r.name;
    EXPECT_EQ(dump(m), u"abcdef\ngh") << r.name;
  }
  // The position is valid here and the text is refused, hence the other exception type. Even "\r",
  // which an insert would drop, is rejected in an overwrite.
  for (const std::u16string_view breaks : {u"a\nb", u"\r", u"\u2029"})
    EXPECT_THROW(tmvc::model_replace(m, {0, 1}, breaks), std::invalid_argument);
  EXPECT_EQ(dump(m), u"abcdef\ngh");
  // One check for all the calls above: none of them got as far as a before signal.
  EXPECT_TRUE(rec.log.empty());
}

// The one position mapping of the engine, on an insertion, an erasure and a replacement.
TEST(text_change, map_position_with_both_biases) {
  using tmvc::edge_bias;
  using tmvc::text_change;
  // The two expected results belong to edge_bias::before and edge_bias::after. They differ only at
  // an insertion point or inside replaced text; elsewhere the bias has no effect.
  struct row {
    text_change change;
    position p, before, after;
  };
  const text_change inserted = text_change::insertion({{1, 2}, {2, 3}});
  const text_change erased = text_change::erasure({{1, 2}, {2, 3}});
  const text_change replaced{{0, 2}, {0, 5}, {1, 1}};
  const std::vector<row> rows = {
      {inserted, {0, 5}, {0, 5}, {0, 5}},  // before the change
      {inserted, {1, 2}, {1, 2}, {2, 3}},  // at the insertion point
      {inserted, {1, 4}, {2, 5}, {2, 5}},  // behind it on its line
      {inserted, {3, 1}, {4, 1}, {4, 1}},  // on a later line
      {erased, {1, 1}, {1, 1}, {1, 1}},   {erased, {1, 2}, {1, 2}, {1, 2}},
      {erased, {1, 5}, {1, 2}, {1, 2}},  // inside: to the start
      {erased, {2, 3}, {1, 2}, {1, 2}},  // at the end
      {erased, {2, 7}, {1, 6}, {1, 6}},   {erased, {4, 0}, {3, 0}, {3, 0}},
      {replaced, {0, 3}, {0, 2}, {1, 1}},  // inside what was replaced
      {replaced, {0, 5}, {1, 1}, {1, 1}}, {replaced, {0, 8}, {1, 4}, {1, 4}},
      {replaced, {2, 0}, {3, 0}, {3, 0}}, {replaced.inverse(), {1, 4}, {0, 8}, {0, 8}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(penlark_test::to_string(range{r.p, r.p}));
    EXPECT_EQ(tmvc::map_position(r.p, r.change, edge_bias::before), r.before);
    EXPECT_EQ(tmvc::map_position(r.p, r.change, edge_bias::after), r.after);
  }
}

}  // namespace
