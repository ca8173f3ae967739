#include "text/diff/diff_engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/char_class.h"

namespace varnex::diff {
namespace {

using clock_type = diff_engine::clock;
constexpr std::size_t npos = std::size_t(-1);

template <class Char>
using string_t = std::basic_string<Char>;
template <class Char>
using view_t = std::basic_string_view<Char>;
template <class Char>
using list_t = std::vector<basic_difference<Char>>;

// Equal stretches are most of what similar texts are made of, so the runs below compare a
// machine word of units at a time.
template <class Char>
constexpr bool by_words = std::endian::native == std::endian::little && sizeof(Char) <= 4;

template <class Char>
std::uint64_t load_word(const Char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// How many units p and q share from their start, at most n. Inlined, as the search's loops
// keep their state in registers only where they call nothing.
template <class Char>
[[gnu::always_inline]] inline std::size_t run_forward(const Char* p, const Char* q, std::size_t n) {
  std::size_t i = 0;
  if constexpr (by_words<Char>) {
    constexpr std::size_t per = sizeof(std::uint64_t) / sizeof(Char);
    for (; i + per <= n; i += per) {
      const std::uint64_t x = load_word(p + i) ^ load_word(q + i);
      if (x != 0) return i + static_cast<std::size_t>(std::countr_zero(x)) / (8 * sizeof(Char));
    }
  }
  while (i < n && p[i] == q[i])
    ++i;
  return i;
}

// How many units the texts that end just before p_end and q_end share at their end, at most n.
template <class Char>
[[gnu::always_inline]] inline std::size_t run_backward(const Char* p_end, const Char* q_end,
                                                       std::size_t n) {
  std::size_t i = 0;
  if constexpr (by_words<Char>) {
    constexpr std::size_t per = sizeof(std::uint64_t) / sizeof(Char);
    for (; i + per <= n; i += per) {
      const std::uint64_t x = load_word(p_end - i - per) ^ load_word(q_end - i - per);
      if (x != 0) return i + static_cast<std::size_t>(std::countl_zero(x)) / (8 * sizeof(Char));
    }
  }
  while (i < n &&
         p_end[-1 - static_cast<std::ptrdiff_t>(i)] == q_end[-1 - static_cast<std::ptrdiff_t>(i)])
    ++i;
  return i;
}

template <class Char>
std::size_t common_prefix(view_t<Char> a, view_t<Char> b) {
  return run_forward(a.data(), b.data(), std::min(a.size(), b.size()));
}

template <class Char>
std::size_t common_suffix(view_t<Char> a, view_t<Char> b) {
  return run_backward(a.data() + a.size(), b.data() + b.size(), std::min(a.size(), b.size()));
}

// Knuth-Morris-Pratt failure function: for each prefix of p, the length of its longest proper
// border. Used so that every search here stays linear however repetitive the text is.
template <class Char>
std::vector<std::size_t> failure_function(view_t<Char> p) {
  std::vector<std::size_t> f(p.size(), 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    while (k > 0 && p[i] != p[k])
      k = f[k - 1];
    if (p[i] == p[k]) ++k;
    f[i] = k;
  }
  return f;
}

// Successive occurrences of a non-empty pattern in a text, first to last, in linear time.
// Windows are skipped by the unit under the window's end (Horspool's rule, the unit told
// apart by its low byte), which on ordinary text reads only a fraction of it; once the
// comparisons exceed twice the text's length, as repetitive texts can make them, the search
// goes on with Knuth-Morris-Pratt from where it stands.
template <class Char>
class occurrence_finder {
 public:
  occurrence_finder(view_t<Char> pattern, view_t<Char> text)
      : pattern_(pattern), text_(text), budget_(2 * text.size() + pattern.size()) {
    // Shifts are capped at what a byte holds: a shorter shift than the rule allows skips less
    // but never misses an occurrence, and the table stays small to fill.
    const std::size_t m = pattern.size();
    std::fill(std::begin(skip_), std::end(skip_),
              static_cast<std::uint8_t>(std::min<std::size_t>(m, 255)));
    for (std::size_t i = m > 256 ? m - 256 : 0; i + 1 < m; ++i)
      skip_[low_byte(pattern[i])] = static_cast<std::uint8_t>(m - 1 - i);
  }

  std::size_t next() {
    const std::size_t m = pattern_.size();
    while (!by_failure_ && pos_ + m <= text_.size()) {
      if (work_ > budget_) {
        by_failure_ = true;
        fail_ = failure_function(pattern_);
        break;
      }
      const Char last = text_[pos_ + m - 1];
      const std::size_t at = pos_;
      pos_ += skip_[low_byte(last)];
      ++work_;
      if (last != pattern_[m - 1]) continue;
      const std::size_t same = run_forward(text_.data() + at, pattern_.data(), m - 1);
      work_ += same;
      if (same == m - 1) return at;
    }
    if (!by_failure_) return npos;
    while (pos_ < text_.size()) {
      const Char c = text_[pos_++];
      while (matched_ > 0 && c != pattern_[matched_])
        matched_ = fail_[matched_ - 1];
      if (c == pattern_[matched_]) ++matched_;
      if (matched_ == pattern_.size()) {
        matched_ = fail_[matched_ - 1];
        return pos_ - pattern_.size();
      }
    }
    return npos;
  }

 private:
  static std::size_t low_byte(Char c) { return static_cast<std::size_t>(c) & 0xff; }

  view_t<Char> pattern_;
  view_t<Char> text_;
  std::uint8_t skip_[256];
  std::size_t budget_;
  std::size_t work_ = 0;
  bool by_failure_ = false;
  std::vector<std::size_t> fail_;
  std::size_t pos_ = 0;  // the next window's start, and then the next unit to read
  std::size_t matched_ = 0;
};

template <class Char>
std::size_t find_first(view_t<Char> text, view_t<Char> pattern) {
  // Short patterns: the library search is quick and its worst case stays small.
  if (pattern.size() <= 32) {
    const auto at = text.find(pattern);
    return at == view_t<Char>::npos ? npos : at;
  }
  if (pattern.size() > text.size()) return npos;
  return occurrence_finder<Char>(pattern, text).next();
}

std::size_t common_overlap(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty()) return 0;
  const std::size_t n = std::min(a.size(), b.size());
  a = a.substr(a.size() - n);
  b = b.substr(0, n);
  // Run the matcher of b over the tail of a; the state at the end is the longest prefix of b
  // that ends the tail.
  const auto fail = failure_function<char16_t>(b);
  std::size_t k = 0;
  for (const char16_t c : a) {
    while (k > 0 && (k == b.size() || c != b[k]))
      k = fail[k - 1];
    if (k < b.size() && c == b[k]) ++k;
  }
  return k;
}

template <class Char>
void append(list_t<Char>& out, list_t<Char>&& more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

template <class Char>
void push_text(list_t<Char>& out, diff_operation op, view_t<Char> text) {
  if (!text.empty()) out.push_back({op, string_t<Char>(text)});
}

template <class Char>
void push_equal(list_t<Char>& out, string_t<Char>&& text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().operation == diff_operation::equal) {
    out.back().text += text;
  } else {
    out.push_back({diff_operation::equal, std::move(text)});
  }
}

// One pass that joins every run of edits between two equalities into at most one removal and
// one insertion, with their common start and end moved into the equalities around them.
template <class Char>
list_t<Char> merge_runs(list_t<Char>& diffs) {
  list_t<Char> out;
  out.reserve(diffs.size() + 1);
  string_t<Char> removed;
  string_t<Char> inserted;
  for (std::size_t i = 0; i <= diffs.size(); ++i) {
    if (i < diffs.size()) {
      auto& d = diffs[i];
      if (d.operation == diff_operation::insert) {
        inserted += d.text;
        continue;
      }
      if (d.operation == diff_operation::remove) {
        removed += d.text;
        continue;
      }
      if (d.text.empty()) continue;  // an empty equality separates nothing
    }
    string_t<Char> equal = i < diffs.size() ? std::move(diffs[i].text) : string_t<Char>();
    if (!removed.empty() && !inserted.empty()) {
      const std::size_t p = common_prefix<Char>(inserted, removed);
      if (p > 0) {
        push_equal(out, inserted.substr(0, p));
        inserted.erase(0, p);
        removed.erase(0, p);
      }
      const std::size_t s = common_suffix<Char>(inserted, removed);
      if (s > 0) {
        equal.insert(0, inserted, inserted.size() - s, s);
        inserted.resize(inserted.size() - s);
        removed.resize(removed.size() - s);
      }
    }
    if (!removed.empty()) out.push_back({diff_operation::remove, std::move(removed)});
    if (!inserted.empty()) out.push_back({diff_operation::insert, std::move(inserted)});
    removed.clear();
    inserted.clear();
    push_equal(out, std::move(equal));
  }
  return out;
}

// Whether merge_runs would give the list back as it is: no empty stretch, no two equalities
// side by side, every run of edits one removal, one insertion or a removal and then an
// insertion that differ in their first and in their last unit. Most lists that a search
// hands back are, and then nothing needs rebuilding.
template <class Char>
bool already_merged(const list_t<Char>& diffs) {
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    const auto& d = diffs[i];
    if (d.text.empty()) return false;
    if (i == 0) continue;
    const auto before = diffs[i - 1].operation;
    switch (d.operation) {
      case diff_operation::equal:
        if (before == diff_operation::equal) return false;
        break;
      case diff_operation::remove:
        if (before != diff_operation::equal) return false;
        break;
      case diff_operation::insert:
        if (before == diff_operation::insert) return false;
        if (before == diff_operation::remove) {
          const auto& removed = diffs[i - 1].text;
          if (removed.front() == d.text.front() || removed.back() == d.text.back()) return false;
        }
        break;
    }
  }
  return true;
}

// Whether shift_single_edits would slide anything: until the first slide its output is its
// input, so the input alone tells.
template <class Char>
bool slides_somewhere(const list_t<Char>& diffs) {
  for (std::size_t i = 1; i + 1 < diffs.size(); ++i) {
    if (diffs[i].operation == diff_operation::equal ||
        diffs[i - 1].operation != diff_operation::equal ||
        diffs[i + 1].operation != diff_operation::equal) {
      continue;
    }
    const view_t<Char> prev = diffs[i - 1].text;
    const view_t<Char> edit = diffs[i].text;
    const view_t<Char> next = diffs[i + 1].text;
    if (!prev.empty() && edit.ends_with(prev)) return true;
    if (!next.empty() && edit.starts_with(next)) return true;
  }
  return false;
}

// One pass that slides single edits between two equalities over the equality on one side
// when that removes the equality: A<ins>BA</ins>C becomes <ins>AB</ins>AC.
template <class Char>
bool shift_single_edits(list_t<Char>& diffs) {
  if (!slides_somewhere(diffs)) return false;
  bool changes = false;
  list_t<Char> out;
  out.reserve(diffs.size());
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    auto& d = diffs[i];
    if (d.operation != diff_operation::equal && !out.empty() &&
        out.back().operation == diff_operation::equal && i + 1 < diffs.size() &&
        diffs[i + 1].operation == diff_operation::equal) {
      auto& prev = out.back().text;
      auto& next = diffs[i + 1].text;
      const view_t<Char> edit = d.text;
      if (!prev.empty() && edit.size() >= prev.size() &&
          edit.substr(edit.size() - prev.size()) == view_t<Char>(prev)) {
        string_t<Char> shifted = prev;
        shifted.append(edit.substr(0, edit.size() - prev.size()));
        next.insert(0, prev);
        d.text = std::move(shifted);
        out.pop_back();
        out.push_back(std::move(d));
        changes = true;
        continue;
      }
      if (!next.empty() && edit.substr(0, next.size()) == view_t<Char>(next)) {
        prev += next;
        string_t<Char> shifted(edit.substr(next.size()));
        shifted += next;
        d.text = std::move(shifted);
        out.push_back(std::move(d));
        ++i;  // the next equality was absorbed
        changes = true;
        continue;
      }
    }
    out.push_back(std::move(d));
  }
  diffs = std::move(out);
  return changes;
}

template <class Char>
void cleanup_merge(list_t<Char>& diffs) {
  // Most searches end in a single stretch, which there is nothing to merge with.
  if (diffs.empty() || (diffs.size() == 1 && !diffs.front().text.empty())) return;
  for (;;) {
    if (!already_merged(diffs)) diffs = merge_runs(diffs);
    if (!shift_single_edits(diffs)) return;
  }
}

// An equality, the edit after it and the equality after that, read as one text. Sliding the
// edit leaves this text unchanged, so boundaries can be scored without copying anything.
class joined_text {
 public:
  joined_text(std::u16string_view a, std::u16string_view b, std::u16string_view c)
      : a_(a), b_(b), c_(c) {}
  std::size_t size() const { return a_.size() + b_.size() + c_.size(); }
  char16_t operator[](std::size_t i) const {
    if (i < a_.size()) return a_[i];
    i -= a_.size();
    if (i < b_.size()) return b_[i];
    return c_[i - b_.size()];
  }
  std::u16string copy(std::size_t from, std::size_t to) const {
    std::u16string out;
    out.reserve(to - from);
    auto take = [&](std::u16string_view part, std::size_t offset) {
      const std::size_t lo = std::clamp(from, offset, offset + part.size());
      const std::size_t hi = std::clamp(to, offset, offset + part.size());
      if (lo < hi) out.append(part.substr(lo - offset, hi - lo));
    };
    take(a_, 0);
    take(b_, a_.size());
    take(c_, a_.size() + b_.size());
    return out;
  }

 private:
  std::u16string_view a_, b_, c_;
};

bool is_line_break(char16_t c) {
  return c == u'\n' || c == u'\r';
}

// Whether text[begin, end) ends with a blank line: \n\n or \n\r\n.
bool ends_with_blank_line(const joined_text& t, std::size_t begin, std::size_t end) {
  const std::size_t n = end - begin;
  if (n < 2 || t[end - 1] != u'\n') return false;
  if (t[end - 2] == u'\n') return true;
  return n >= 3 && t[end - 2] == u'\r' && t[end - 3] == u'\n';
}

// Whether text[begin, end) starts with a blank line: \n\n with an optional \r before each \n.
bool starts_with_blank_line(const joined_text& t, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  for (int breaks = 0; breaks < 2; ++breaks) {
    if (i < end && t[i] == u'\r') ++i;
    if (i >= end || t[i] != u'\n') return false;
    ++i;
  }
  return true;
}

// Score of the boundary between text[begin, mid) and text[mid, end): 6 at an edge of the text,
// 5 at a blank line, 4 at a line break, 3 after a sentence, 2 at a space, 1 at other
// punctuation, 0 inside a word.
int boundary_score(const joined_text& t, std::size_t begin, std::size_t mid, std::size_t end) {
  if (begin == mid || mid == end) return 6;
  const char16_t c1 = t[mid - 1];
  const char16_t c2 = t[mid];
  const bool non_word1 = !chars::is_word_char(c1);
  const bool non_word2 = !chars::is_word_char(c2);
  const bool space1 = non_word1 && chars::is_space(c1);
  const bool space2 = non_word2 && chars::is_space(c2);
  const bool break1 = space1 && is_line_break(c1);
  const bool break2 = space2 && is_line_break(c2);
  const bool blank1 = break1 && ends_with_blank_line(t, begin, mid);
  const bool blank2 = break2 && starts_with_blank_line(t, mid, end);
  if (blank1 || blank2) return 5;
  if (break1 || break2) return 4;
  if (non_word1 && !space1 && space2) return 3;
  if (space1 || space2) return 2;
  if (non_word1 || non_word2) return 1;
  return 0;
}

// Returns whether an equality was swallowed whole, which leaves two edits side by side.
bool cleanup_semantic_lossless(list_t<char16_t>& diffs) {
  bool swallowed = false;
  list_t<char16_t> out;
  out.reserve(diffs.size());
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    auto& d = diffs[i];
    if (d.operation != diff_operation::equal && !d.text.empty() && !out.empty() &&
        out.back().operation == diff_operation::equal && i + 1 < diffs.size() &&
        diffs[i + 1].operation == diff_operation::equal) {
      auto& before = out.back().text;
      auto& after = diffs[i + 1].text;
      const joined_text t(before, d.text, after);
      const std::size_t m = d.text.size();
      const std::size_t total = t.size();
      // Slide the edit as far left as it goes, then step right looking for the best fit; >=
      // prefers trailing over leading white space on edits.
      std::size_t at = before.size() - common_suffix<char16_t>(before, d.text);
      std::size_t best = at;
      int best_score = boundary_score(t, 0, at, at + m) + boundary_score(t, at, at + m, total);
      while (at + m < total && t[at] == t[at + m]) {
        ++at;
        const int score = boundary_score(t, 0, at, at + m) + boundary_score(t, at, at + m, total);
        if (score >= best_score) {
          best_score = score;
          best = at;
        }
      }
      if (best != before.size()) {
        std::u16string edit = t.copy(best, best + m);
        std::u16string rest = t.copy(best + m, total);
        if (best > before.size()) {
          std::u16string grown = t.copy(before.size(), best);
          before += grown;
        } else {
          before.resize(best);
        }
        if (before.empty()) {
          out.pop_back();
          swallowed = true;
        }
        d.text = std::move(edit);
        out.push_back(std::move(d));
        if (rest.empty()) {
          ++i;
          swallowed = true;
        } else {
          after = std::move(rest);
        }
        continue;
      }
    }
    out.push_back(std::move(d));
  }
  diffs = std::move(out);
  return swallowed;
}

// Where a removal and the insertion right after it overlap (the end of one is the start of the
// other) by at least half of either, the overlap becomes an equality between them.
void eliminate_overlaps(list_t<char16_t>& diffs) {
  list_t<char16_t> out;
  out.reserve(diffs.size());
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    if (i + 1 < diffs.size() && diffs[i].operation == diff_operation::remove &&
        diffs[i + 1].operation == diff_operation::insert) {
      std::u16string& removed = diffs[i].text;
      std::u16string& inserted = diffs[i + 1].text;
      const std::size_t forward = common_overlap(removed, inserted);
      const std::size_t backward = common_overlap(inserted, removed);
      if (forward >= backward) {
        if (forward > 0 && (2 * forward >= removed.size() || 2 * forward >= inserted.size())) {
          out.push_back({diff_operation::remove, removed.substr(0, removed.size() - forward)});
          out.push_back({diff_operation::equal, inserted.substr(0, forward)});
          out.push_back({diff_operation::insert, inserted.substr(forward)});
        } else {
          out.push_back(std::move(diffs[i]));
          out.push_back(std::move(diffs[i + 1]));
        }
      } else {
        if (2 * backward >= removed.size() || 2 * backward >= inserted.size()) {
          out.push_back({diff_operation::insert, inserted.substr(0, inserted.size() - backward)});
          out.push_back({diff_operation::equal, removed.substr(0, backward)});
          out.push_back({diff_operation::remove, removed.substr(backward)});
        } else {
          out.push_back(std::move(diffs[i]));
          out.push_back(std::move(diffs[i + 1]));
        }
      }
      ++i;
      continue;
    }
    out.push_back(std::move(diffs[i]));
  }
  // An overlap that covered a whole edit leaves it empty: it changes nothing.
  std::erase_if(
      out, [](const auto& d) { return d.operation != diff_operation::equal && d.text.empty(); });
  diffs = std::move(out);
}

void cleanup_semantic(list_t<char16_t>& diffs) {
  // Eliminate equalities no longer than the edits on both sides. Each eliminated equality
  // joins the runs around it, so the equality before it is judged again against the grown
  // run; lengths are carried along the stack rather than rescanned.
  struct equality {
    std::size_t index;
    std::size_t inserted_before;
    std::size_t removed_before;
  };
  std::vector<equality> stack;
  std::vector<bool> eliminated(diffs.size(), false);
  bool changes = false;
  std::size_t inserted_after = 0;
  std::size_t removed_after = 0;
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    const auto& d = diffs[i];
    if (d.operation == diff_operation::equal) {
      stack.push_back({i, inserted_after, removed_after});
      inserted_after = removed_after = 0;
      continue;
    }
    (d.operation == diff_operation::insert ? inserted_after : removed_after) += d.text.size();
    while (!stack.empty()) {
      const equality top = stack.back();
      const std::size_t length = diffs[top.index].text.size();
      if (length > std::max(top.inserted_before, top.removed_before) ||
          length > std::max(inserted_after, removed_after)) {
        break;
      }
      eliminated[top.index] = true;
      changes = true;
      inserted_after += top.inserted_before + length;
      removed_after += top.removed_before + length;
      stack.pop_back();
    }
  }
  if (changes) {
    list_t<char16_t> out;
    out.reserve(diffs.size() + stack.size());
    for (std::size_t i = 0; i < diffs.size(); ++i) {
      if (eliminated[i]) {
        out.push_back({diff_operation::remove, diffs[i].text});
        out.push_back({diff_operation::insert, std::move(diffs[i].text)});
      } else {
        out.push_back(std::move(diffs[i]));
      }
    }
    diffs = std::move(out);
    cleanup_merge(diffs);
  }
  // Edits brought side by side are joined again; otherwise an insertion next to the removal
  // of the same text would survive as a change that changes nothing.
  if (cleanup_semantic_lossless(diffs)) cleanup_merge(diffs);
  eliminate_overlaps(diffs);
}

template <class Char>
struct basic_half_match {
  view_t<Char> old_prefix, old_suffix, new_prefix, new_suffix, common;
};

// Where the next line feed at or after `from` is, or the text's size: four units at a time.
std::size_t next_feed(std::u16string_view text, std::size_t from) {
  std::size_t i = from;
  if constexpr (by_words<char16_t>) {
    constexpr std::uint64_t lanes = 0x0001000100010001ULL;
    for (; i + 4 <= text.size(); i += 4) {
      const std::uint64_t w = load_word(text.data() + i) ^ (lanes * u'\n');
      // The lowest lane flagged is the first one that holds a line feed.
      const std::uint64_t zero = (w - lanes) & ~w & (lanes << 15);
      if (zero != 0) return i + static_cast<std::size_t>(std::countr_zero(zero)) / 16;
    }
  }
  while (i < text.size() && text[i] != u'\n')
    ++i;
  return i;
}

// Codes each distinct line (with its line feed) as one 32-bit token, so that any number of
// distinct lines fits; codes are handed out in the order the lines first occur.
class line_coder {
 public:
  std::u32string code(std::u16string_view text) {
    std::u32string out;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t feed = next_feed(text, start);
      const std::size_t end = feed == text.size() ? feed : feed + 1;
      out.push_back(code_of(text.substr(start, end - start)));
      start = end;
    }
    return out;
  }

  std::u16string decode(std::u32string_view tokens) const {
    std::size_t length = 0;
    for (const char32_t t : tokens)
      length += lines_[t].size();
    std::u16string out;
    out.reserve(length);
    for (const char32_t t : tokens)
      out.append(lines_[t]);
    return out;
  }

 private:
  struct slot {
    std::uint64_t hash = 0;
    char32_t code = 0;
    bool used = false;
  };

  static std::uint64_t hash_of(std::u16string_view line) {
    std::uint64_t h = line.size();
    std::size_t i = 0;
    for (; i + 4 <= line.size(); i += 4)
      h = (h ^ load_word(line.data() + i)) * 0x9e3779b97f4a7c15ULL;
    for (; i < line.size(); ++i)
      h = (h ^ line[i]) * 0x9e3779b97f4a7c15ULL;
    // Every bit of the line reaches the low bits that pick the slot.
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    return h ^ (h >> 32);
  }

  // An open-addressing table kept at most half full.
  char32_t code_of(std::u16string_view line) {
    if (2 * (lines_.size() + 1) > table_.size()) grow();
    const std::uint64_t h = hash_of(line);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
      slot& s = table_[i];
      if (!s.used) {
        s = {h, static_cast<char32_t>(lines_.size()), true};
        lines_.push_back(line);
        return s.code;
      }
      if (s.hash == h && lines_[s.code].size() == line.size() &&
          common_prefix<char16_t>(lines_[s.code], line) == line.size()) {
        return s.code;
      }
    }
  }

  void grow() {
    std::vector<slot> old =
        std::exchange(table_, std::vector<slot>(std::max<std::size_t>(64, 2 * table_.size())));
    const std::size_t mask = table_.size() - 1;
    for (const slot& s : old) {
      if (!s.used) continue;
      std::size_t i = static_cast<std::size_t>(s.hash) & mask;
      while (table_[i].used)
        i = (i + 1) & mask;
      table_[i] = s;
    }
  }

  std::vector<std::u16string_view> lines_;
  std::vector<slot> table_;
};

// The edit graph of two texts, for the middle-snake search.
template <class Char>
struct snake_grid {
  explicit snake_grid(view_t<Char> a, view_t<Char> b)
      : pa(a.data()),
        pb(b.data()),
        n1(static_cast<std::ptrdiff_t>(a.size())),
        n2(static_cast<std::ptrdiff_t>(b.size())),
        delta(n1 - n2) {}
  const Char* pa;
  const Char* pb;
  std::ptrdiff_t n1;
  std::ptrdiff_t n2;
  std::ptrdiff_t delta;
};

// One direction of the search: the furthest reach on each diagonal (indexed by diagonal, -1
// where not reached), and the diagonals at either end that have run off the graph.
template <class Index>
struct search_direction {
  Index* reach;
  std::ptrdiff_t k_start = 0;
  std::ptrdiff_t k_end = 0;
};

constexpr std::ptrdiff_t no_meeting = std::numeric_limits<std::ptrdiff_t>::min();

// Step d of one direction (backward walks the texts from their ends): extends every diagonal
// and, with `meets`, returns the first one whose path overlaps the other direction's, else
// no_meeting. At step d only the diagonals -(d + 1) to d + 1 can have been reached, and the
// caller marks that window "not reached" as the search widens rather than all at once, so that
// a short difference of long texts costs no more than its own length. A step of its own, with
// full-width arithmetic, keeps its state in registers.
template <bool backward, bool meets, class Char, class Index>
[[gnu::noinline]] std::ptrdiff_t search_step(const snake_grid<Char>& g, std::ptrdiff_t d,
                                             search_direction<Index>& mine,
                                             const search_direction<Index>& theirs) {
  using I = std::ptrdiff_t;
  const I n1 = g.n1;
  const I n2 = g.n2;
  Index* const reach = mine.reach;
  const Index* const other = theirs.reach;
  // The units at (x, y) in this direction's walk.
  const Char* const pa = backward ? g.pa + n1 - 1 : g.pa;
  const Char* const pb = backward ? g.pb + n2 - 1 : g.pb;
  const auto at = [](const Char* p, I i) { return backward ? p[-i] : p[i]; };
  I k_start = mine.k_start;
  I k_end = mine.k_end;
  // The other direction's diagonal to k is delta - k, within its window of -(d + 1) to d + 1.
  const I delta = g.delta;
  const I top = delta + d + 1;
  const auto window = static_cast<std::size_t>(2 * d + 2);
  I met = no_meeting;
  for (I k = -d + k_start; k <= d - k_end; k += 2) {
    // The further of the neighbours' reach (the lower one's plus the step right). Beyond the
    // lowest and the highest diagonal the reach is "not reached" (-1), which leaves the other
    // neighbour's: on the lowest diagonal that one has always been reached.
    I x = std::max<I>(reach[k - 1] + 1, reach[k + 1]);
    I y = x - k;
    if (x < n1 && y < n2 && at(pa, x) == at(pb, y)) {
      const auto room = static_cast<std::size_t>(std::min<I>(n1 - x, n2 - y));
      const auto run = static_cast<I>(backward ? run_backward(pa + 1 - x, pb + 1 - y, room)
                                               : run_forward(pa + x, pb + y, room));
      x += run;
      y += run;
    }
    reach[k] = static_cast<Index>(x);
    if (x > n1) {
      k_end += 2;  // ran off the right of the graph
    } else if (y > n2) {
      k_start += 2;  // ran off the bottom
    } else if constexpr (meets) {
      // The other direction's diagonal; "not reached" (-1) never meets a path that stays
      // inside the graph. Forward meets at the end of its own path, backward at the start of
      // the forward one.
      if (static_cast<std::size_t>(top - k) <= window && x + other[delta - k] >= n1) {
        met = k;
        break;
      }
    }
  }
  mine.k_start = k_start;
  mine.k_end = k_end;
  return met;
}

template <class Char>
class engine {
 public:
  using view = view_t<Char>;
  using list = list_t<Char>;

  engine(clock_type::time_point deadline, bool limited) : deadline_(deadline), limited_(limited) {}

  list main(view a, view b, bool lines) {
    list out;
    if (a == b) {
      push_text(out, diff_operation::equal, a);
      return out;
    }
    const std::size_t p = common_prefix(a, b);
    const view prefix = a.substr(0, p);
    a.remove_prefix(p);
    b.remove_prefix(p);
    const std::size_t s = common_suffix(a, b);
    const view suffix = a.substr(a.size() - s);
    a.remove_suffix(s);
    b.remove_suffix(s);
    push_text(out, diff_operation::equal, prefix);
    compute(a, b, lines, out);
    push_text(out, diff_operation::equal, suffix);
    cleanup_merge(out);
    return out;
  }

  std::optional<basic_half_match<Char>> half_match(view a, view b) {
    if (!limited_) return std::nullopt;
    const bool a_longer = a.size() > b.size();
    const view longer = a_longer ? a : b;
    const view shorter = a_longer ? b : a;
    if (longer.size() < 4 || shorter.size() * 2 < longer.size()) return std::nullopt;
    // Seeds from the second and the third quarter of the longer text.
    auto first = half_match_at(longer, shorter, (longer.size() + 3) / 4);
    auto second = half_match_at(longer, shorter, (longer.size() + 1) / 2);
    if (!first && !second) return std::nullopt;
    basic_half_match<Char> hm;
    if (!second) {
      hm = *first;
    } else if (!first) {
      hm = *second;
    } else {
      hm = first->common.size() > second->common.size() ? *first : *second;
    }
    if (a_longer) return hm;
    return basic_half_match<Char>{hm.new_prefix, hm.new_suffix, hm.old_prefix, hm.old_suffix,
                                  hm.common};
  }

  void bisect(view a, view b, list& out) {
    const std::size_t total = a.size() + b.size();
    if (total < std::size_t(std::numeric_limits<std::int32_t>::max() / 2)) {
      bisect_with<std::int32_t>(a, b, out);
    } else {
      bisect_with<std::int64_t>(a, b, out);
    }
  }

 private:
  bool expired() const {
    return deadline_ != clock_type::time_point::max() && clock_type::now() > deadline_;
  }

  void compute(view a, view b, bool lines, list& out) {
    if (a.empty()) {
      push_text(out, diff_operation::insert, b);
      return;
    }
    if (b.empty()) {
      push_text(out, diff_operation::remove, a);
      return;
    }
    const bool a_longer = a.size() > b.size();
    const view longer = a_longer ? a : b;
    const view shorter = a_longer ? b : a;
    const std::size_t at = find_first(longer, shorter);
    if (at != npos) {
      // The shorter text lies inside the longer one.
      const auto op = a_longer ? diff_operation::remove : diff_operation::insert;
      push_text(out, op, longer.substr(0, at));
      push_text(out, diff_operation::equal, shorter);
      push_text(out, op, longer.substr(at + shorter.size()));
      return;
    }
    if (shorter.size() == 1) {
      // A single character that is not in the other text: nothing in common.
      push_text(out, diff_operation::remove, a);
      push_text(out, diff_operation::insert, b);
      return;
    }
    if (auto hm = half_match(a, b)) {
      append(out, main(hm->old_prefix, hm->new_prefix, lines));
      push_text(out, diff_operation::equal, hm->common);
      append(out, main(hm->old_suffix, hm->new_suffix, lines));
      return;
    }
    if constexpr (std::is_same_v<Char, char16_t>) {
      if (lines && a.size() > diff_engine::line_mode_threshold &&
          b.size() > diff_engine::line_mode_threshold) {
        line_mode(a, b, out);
        return;
      }
    }
    bisect(a, b, out);
  }

  // Compares the texts line by line first, then compares each replaced block of lines
  // character by character.
  void line_mode(std::u16string_view a, std::u16string_view b, list_t<char16_t>& out) {
    line_coder coder;
    const std::u32string coded_a = coder.code(a);
    const std::u32string coded_b = coder.code(b);
    auto coded = engine<char32_t>(deadline_, limited_).main(coded_a, coded_b, false);
    list_t<char16_t> diffs;
    diffs.reserve(coded.size());
    for (const auto& d : coded)
      diffs.push_back({d.operation, coder.decode(d.text)});
    cleanup_semantic(diffs);

    list_t<char16_t> result;
    result.reserve(diffs.size());
    std::u16string removed;
    std::u16string inserted;
    bool any_removed = false;
    bool any_inserted = false;
    std::size_t run_start = 0;
    for (std::size_t i = 0; i <= diffs.size(); ++i) {
      if (i < diffs.size() && diffs[i].operation != diff_operation::equal) {
        if (diffs[i].operation == diff_operation::insert) {
          inserted += diffs[i].text;
          any_inserted = true;
        } else {
          removed += diffs[i].text;
          any_removed = true;
        }
        result.push_back(std::move(diffs[i]));
        continue;
      }
      if (any_removed && any_inserted) {
        result.resize(run_start);
        append(result, main(removed, inserted, false));
      }
      if (i < diffs.size()) result.push_back(std::move(diffs[i]));
      run_start = result.size();
      removed.clear();
      inserted.clear();
      any_removed = any_inserted = false;
    }
    append(out, std::move(result));
  }

  std::optional<basic_half_match<Char>> half_match_at(view longer, view shorter, std::size_t i) {
    const view seed = longer.substr(i, longer.size() / 4);
    occurrence_finder<Char> finder(seed, shorter);
    std::size_t best_length = 0;
    basic_half_match<Char> best;
    bool first = true;
    for (std::size_t j = finder.next(); j != npos; j = finder.next()) {
      // Repetitive texts have many seed occurrences; past the deadline the best so far serves.
      if (!first && expired()) break;
      first = false;
      const std::size_t p = common_prefix(longer.substr(i), shorter.substr(j));
      const std::size_t s = common_suffix(longer.substr(0, i), shorter.substr(0, j));
      if (best_length < p + s) {
        best_length = p + s;
        best.common = shorter.substr(j - s, s + p);
        best.old_prefix = longer.substr(0, i - s);
        best.old_suffix = longer.substr(i + p);
        best.new_prefix = shorter.substr(0, j - s);
        best.new_suffix = shorter.substr(j + p);
      }
    }
    if (best_length * 2 < longer.size()) return std::nullopt;
    return best;
  }

  // Myers' middle snake: walks forward from the start and backward from the end until the
  // paths meet, then solves both halves on their own.
  template <class Index>
  void bisect_with(view a, view b, list& out) {
    const auto length = static_cast<std::size_t>(2 * ((a.size() + b.size() + 1) / 2) + 2);
    // Filled only as far as the search reaches (see middle_snake).
    const auto v1 = std::make_unique_for_overwrite<Index[]>(length);
    const auto v2 = std::make_unique_for_overwrite<Index[]>(length);
    // With an odd difference of lengths the forward path meets the backward one.
    const auto [x, y] = (a.size() - b.size()) % 2 != 0
                            ? middle_snake<Index, true>(a, b, v1.get(), v2.get())
                            : middle_snake<Index, false>(a, b, v1.get(), v2.get());
    if (x >= 0) {
      split(a, b, x, y, out);
      return;
    }
    // Out of time, or no common path: the whole of a replaced by the whole of b.
    push_text(out, diff_operation::remove, a);
    push_text(out, diff_operation::insert, b);
  }

  // Where the forward and the backward paths meet, or {-1, -1}: Myers' search, one step of
  // each direction at a time (see search_step).
  template <class Index, bool front>
  std::pair<Index, Index> middle_snake(view a, view b, Index* v1, Index* v2) const {
    const snake_grid<Char> grid(a, b);
    const std::ptrdiff_t max_d = (grid.n1 + grid.n2 + 1) / 2;
    search_direction<Index> forward{v1 + max_d};
    search_direction<Index> backward{v2 + max_d};
    forward.reach[-1] = forward.reach[0] = backward.reach[-1] = backward.reach[0] = -1;
    forward.reach[1] = backward.reach[1] = 0;
    for (std::ptrdiff_t d = 0; d < max_d; ++d) {
      if (expired()) break;
      if (d > 0) {
        forward.reach[-d - 1] = forward.reach[d + 1] = -1;
        backward.reach[-d - 1] = backward.reach[d + 1] = -1;
      }
      if (const auto k = search_step<false, front>(grid, d, forward, backward); k != no_meeting) {
        return {forward.reach[k], static_cast<Index>(forward.reach[k] - k)};
      }
      if (const auto k = search_step<true, !front>(grid, d, backward, forward); k != no_meeting) {
        const std::ptrdiff_t k1 = grid.delta - k;
        return {forward.reach[k1], static_cast<Index>(forward.reach[k1] - k1)};
      }
    }
    return {-1, -1};
  }

  template <class Index>
  void split(view a, view b, Index x, Index y, list& out) {
    const auto ux = static_cast<std::size_t>(x);
    const auto uy = static_cast<std::size_t>(y);
    append(out, main(a.substr(0, ux), b.substr(0, uy), false));
    append(out, main(a.substr(ux), b.substr(uy), false));
  }

  clock_type::time_point deadline_;
  bool limited_;
};

}  // namespace

clock_type::time_point diff_engine::deadline_from_now() const {
  if (timeout.count() <= 0) return clock_type::time_point::max();
  // Anything beyond a day is as good as no limit and keeps the addition in range.
  const auto limit = std::min(timeout, std::chrono::duration<double>(86400.0));
  return clock_type::now() + std::chrono::duration_cast<clock_type::duration>(limit);
}

diff_list diff_engine::diff_main(std::u16string_view old_text, std::u16string_view new_text) const {
  return diff_main(old_text, new_text, true);
}

diff_list diff_engine::diff_main(std::u16string_view old_text, std::u16string_view new_text,
                                 bool line_mode) const {
  return diff_main(old_text, new_text, line_mode, deadline_from_now());
}

diff_list diff_engine::diff_main(std::u16string_view old_text, std::u16string_view new_text,
                                 bool line_mode, clock_type::time_point deadline) const {
  return engine<char16_t>(deadline, timeout.count() > 0).main(old_text, new_text, line_mode);
}

void diff_engine::diff_cleanup_semantic(diff_list& diffs) {
  cleanup_semantic(diffs);
}

void diff_engine::diff_cleanup_semantic_lossless(diff_list& diffs) {
  (void)cleanup_semantic_lossless(diffs);
}

void diff_engine::diff_cleanup_merge(diff_list& diffs) {
  cleanup_merge(diffs);
}

std::size_t diff_engine::diff_common_prefix(std::u16string_view a, std::u16string_view b) {
  return common_prefix<char16_t>(a, b);
}

std::size_t diff_engine::diff_common_suffix(std::u16string_view a, std::u16string_view b) {
  return common_suffix<char16_t>(a, b);
}

std::size_t diff_engine::diff_common_overlap(std::u16string_view a, std::u16string_view b) {
  return common_overlap(a, b);
}

int diff_engine::diff_cleanup_semantic_score(std::u16string_view one, std::u16string_view two) {
  const joined_text t(one, two, {});
  return boundary_score(t, 0, one.size(), one.size() + two.size());
}

std::optional<half_match> diff_engine::diff_half_match(std::u16string_view old_text,
                                                       std::u16string_view new_text) const {
  auto hm =
      engine<char16_t>(deadline_from_now(), timeout.count() > 0).half_match(old_text, new_text);
  if (!hm) return std::nullopt;
  return half_match{hm->old_prefix, hm->old_suffix, hm->new_prefix, hm->new_suffix, hm->common};
}

diff_list diff_engine::diff_bisect(std::u16string_view old_text, std::u16string_view new_text,
                                   clock_type::time_point deadline) const {
  diff_list out;
  engine<char16_t>(deadline, timeout.count() > 0).bisect(old_text, new_text, out);
  return out;
}

}  // namespace varnex::diff
