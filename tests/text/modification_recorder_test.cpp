#include "text/modification_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using tmvc::position;
using tmvc::range;
using varnex::wstring;
using varnex::text::modification_recorder;

namespace {

std::string show(position p) {
  return "(" + std::to_string(p.line) + "," + std::to_string(p.column) + ")";
}

std::string show(const modification_recorder& rec) {
  std::string out;
  for (const auto& m : rec.modifications()) {
    out += show(m.new_range().start) + "-" + show(m.new_range().end) + ":";
    for (char16_t c : m.old_text())
      out += c == u'\n' ? std::string("\\n") : std::string(1, char(c));
    out += " ";
  }
  return out;
}

// A plain text with line feeds, addressed by positions the way the text model does.
struct document {
  wstring text;

  std::size_t offset(position p) const {
    std::size_t at = 0;
    for (std::uint64_t line = 0; line < p.line; ++line)
      at = text.find(u'\n', at) + 1;
    return at + p.column;
  }
  position at(std::size_t offset) const {
    position p;
    for (std::size_t i = 0; i < offset; ++i) {
      if (text[i] == u'\n') {
        p = {p.line + 1, 0};
      } else {
        ++p.column;
      }
    }
    return p;
  }
  range insert(std::size_t where, const wstring& s) {
    text.insert(where, s);
    return {at(where), at(where + s.size())};
  }
  wstring erase(std::size_t from, std::size_t to) {
    wstring gone = text.substr(from, to - from);
    text.erase(from, to - from);
    return gone;
  }
};

}  // namespace

TEST(modification_recorder_test, insertions_grow_move_or_add_entries) {
  modification_recorder rec;
  EXPECT_TRUE(rec.modifications().empty());
  rec.record_insert({{0, 5}, {0, 9}});
  EXPECT_EQ(show(rec), "(0,5)-(0,9): ");
  // At the entry's end: absorbed.
  rec.record_insert({{0, 9}, {0, 12}});
  EXPECT_EQ(show(rec), "(0,5)-(0,12): ");
  // Before it: the entry moves, a second one is appended after it.
  rec.record_insert({{0, 0}, {0, 2}});
  EXPECT_EQ(show(rec), "(0,7)-(0,14): (0,0)-(0,2): ");
  // A line break inserted before the first entry on its line moves it to the next line.
  rec.record_insert({{0, 4}, {1, 1}});
  EXPECT_EQ(show(rec), "(1,4)-(1,11): (0,0)-(0,2): (0,4)-(1,1): ");
  // Inserting nothing changes nothing.
  rec.record_insert({{0, 3}, {0, 3}});
  EXPECT_EQ(show(rec), "(1,4)-(1,11): (0,0)-(0,2): (0,4)-(1,1): ");
}

TEST(modification_recorder_test, erasures_fold_into_the_entries_they_touch) {
  {
    modification_recorder rec;
    rec.record_erase({{2, 3}, {2, 6}}, u"xyz");
    EXPECT_EQ(show(rec), "(2,3)-(2,3):xyz ");
    // Four characters typed where xyz was: a replacement of xyz.
    rec.record_insert({{2, 3}, {2, 7}});
    EXPECT_EQ(show(rec), "(2,3)-(2,7):xyz ");
    EXPECT_EQ(show(rec.modifications()[0].original_range().end), "(2,6)");
  }
  {
    // The first erased character was inserted text, the other three were original.
    modification_recorder rec;
    rec.record_erase({{0, 2}, {0, 4}}, u"ab");
    rec.record_insert({{0, 2}, {0, 5}});
    rec.record_erase({{0, 4}, {0, 8}}, u"Qrst");
    EXPECT_EQ(show(rec), "(0,2)-(0,4):abrst ");
  }
  {
    // An entry inside the erased range disappears into the merged one.
    modification_recorder rec;
    rec.record_insert({{0, 4}, {0, 6}});  // "NN" where nothing was
    rec.record_erase({{0, 2}, {0, 9}}, u"cdNNefg");
    EXPECT_EQ(show(rec), "(0,2)-(0,2):cdefg ");
  }
  for (const bool at_start : {true, false}) {
    // Erasures that end where an entry starts, or start where one ends, merge with it.
    modification_recorder rec;
    rec.record_insert({{0, 4}, {0, 6}});
    if (at_start) {
      rec.record_erase({{0, 1}, {0, 4}}, u"bcd");
      EXPECT_EQ(show(rec), "(0,1)-(0,3):bcd ");
    } else {
      rec.record_erase({{0, 6}, {0, 8}}, u"gh");
      EXPECT_EQ(show(rec), "(0,4)-(0,6):gh ");
    }
  }
  {
    // Across line breaks: later entries move up; one on the erasure's last line moves to
    // its first line, shifted by the start column minus the end column.
    modification_recorder rec;
    rec.record_insert({{3, 5}, {3, 6}});
    rec.record_insert({{4, 1}, {4, 2}});
    rec.record_insert({{0, 0}, {0, 1}});
    rec.record_erase({{1, 2}, {3, 2}}, u"ab\nline\nxy");
    EXPECT_EQ(show(rec), "(0,0)-(0,1): (1,2)-(1,2):ab\\nline\\nxy (1,5)-(1,6): (2,1)-(2,2): ");
  }
  {
    modification_recorder rec;
    rec.record_erase({{0, 3}, {0, 3}}, u"");
    EXPECT_TRUE(rec.modifications().empty());
  }
}

TEST(modification_recorder_test, replacing_a_word_gives_one_entry) {
  modification_recorder rec;
  rec.record_replace({{0, 4}, {0, 7}}, u"cat", {{0, 4}, {0, 9}});
  EXPECT_EQ(show(rec), "(0,4)-(0,9):cat ");
  // Replacing part of it again still describes the net change from the first text.
  rec.record_replace({{0, 6}, {0, 9}}, u"ger", {{0, 6}, {0, 7}});
  EXPECT_EQ(show(rec), "(0,4)-(0,7):cat ");
  const auto original = rec.modifications()[0].original_range();
  EXPECT_EQ(show(original.start) + show(original.end), "(0,4)(0,7)");
}

TEST(modification_recorder_test, entries_undo_to_the_text_before_every_edit) {
  std::mt19937 rng(5);
  const std::vector<wstring> pieces = {u"a", u"bc", u"\n", u"word ", u"x\ny", u"\n\n", u"zz"};
  auto piece = [&] {
    wstring s;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i)
      s += pieces[rng() % 7];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    document doc{u"first line\nsecond line\n\nfourth"};
    const wstring original = doc.text;
    modification_recorder rec;
    for (int step = 0, steps = 1 + static_cast<int>(rng() % 12); step < steps; ++step) {
      std::size_t a = rng() % (doc.text.size() + 1);
      std::size_t b = rng() % (doc.text.size() + 1);
      if (a > b) std::swap(a, b);
      b = std::min(b, a + 1 + rng() % 8);
      switch (rng() % 3) {
        case 0:
          rec.record_insert(doc.insert(a, piece()));
          break;
        case 1: {
          const range erased{doc.at(a), doc.at(b)};
          rec.record_erase(erased, doc.erase(a, b));
          break;
        }
        default: {
          const range replaced{doc.at(a), doc.at(b)};
          wstring old_text = doc.erase(a, b);
          rec.record_replace(replaced, std::move(old_text), doc.insert(a, piece()));
        }
      }

      // Entries never touch, lie inside the text, and putting back each one's old text in
      // place of its range gives the text before the first edit.
      auto entries = rec.modifications();
      std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
        return x.new_range().start < y.new_range().start;
      });
      wstring rebuilt = doc.text;
      for (std::size_t k = entries.size(); k-- > 0;) {
        const range r = entries[k].new_range();
        ASSERT_LE(r.start, r.end);
        ASSERT_LE(doc.offset(r.end), doc.text.size());
        ASSERT_EQ(doc.at(doc.offset(r.end)), r.end) << "range past its line";
        if (k > 0) {
          ASSERT_LT(entries[k - 1].new_range().end, r.start) << show(rec);
        }
        const std::size_t from = doc.offset(r.start);
        rebuilt.replace(from, doc.offset(r.end) - from, entries[k].old_text());
      }
      ASSERT_EQ(rebuilt, original) << "round " << round << " step " << step << ": " << show(rec);
    }
  }
}
