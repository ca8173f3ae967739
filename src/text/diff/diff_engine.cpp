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
#include <unordered_map>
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

// How many units p and q share from their start, at most n.
template <class Char>
std::size_t run_forward(const Char* p, const Char* q, std::size_t n) {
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
std::size_t run_backward(const Char* p_end, const Char* q_end, std::size_t n) {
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
    const std::size_t m = pattern.size();
    std::fill(std::begin(skip_), std::end(skip_), m);
    for (std::size_t i = 0; i + 1 < m; ++i)
      skip_[low_byte(pattern[i])] = m - 1 - i;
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
  std::size_t skip_[256];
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

// One pass that slides single edits between two equalities over the equality on one side
// when that removes the equality: A<ins>BA</ins>C becomes <ins>AB</ins>AC.
template <class Char>
bool shift_single_edits(list_t<Char>& diffs) {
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
  for (;;) {
    diffs = merge_runs(diffs);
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

// Codes each distinct line (with its line feed) as one 32-bit token, so that any number of
// distinct lines fits.
class line_coder {
 public:
  std::u32string code(std::u16string_view text) {
    std::u32string out;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t feed = text.find(u'\n', start);
      const std::size_t end = feed == std::u16string_view::npos ? text.size() : feed + 1;
      const std::u16string_view line = text.substr(start, end - start);
      const auto [it, added] = index_.try_emplace(line, static_cast<char32_t>(lines_.size()));
      if (added) lines_.push_back(line);
      out.push_back(it->second);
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
  std::vector<std::u16string_view> lines_;
  std::unordered_map<std::u16string_view, char32_t> index_;
};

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
    const Index n1 = static_cast<Index>(a.size());
    const Index n2 = static_cast<Index>(b.size());
    const Index max_d = (n1 + n2 + 1) / 2;
    const Index v_offset = max_d;
    const Index v_length = 2 * max_d + 2;
    // Only the diagonals within [lo, hi] have been reached; the window is marked "not reached"
    // (-1) as the search widens rather than all at once, so that a short difference of long
    // texts costs no more than its own length.
    const auto v1 = std::make_unique_for_overwrite<Index[]>(static_cast<std::size_t>(v_length));
    const auto v2 = std::make_unique_for_overwrite<Index[]>(static_cast<std::size_t>(v_length));
    Index lo = v_offset - 1;
    Index hi = v_offset + 1;
    v1[lo] = v1[v_offset] = v2[lo] = v2[v_offset] = -1;
    v1[hi] = v2[hi] = 0;
    const Index delta = n1 - n2;
    Index k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const Char* const pa = a.data();
    const Char* const pb = b.data();
    const Char* const ea = pa + a.size();
    const Char* const eb = pb + b.size();
    const auto i = [](Index x) { return static_cast<std::size_t>(x); };
    const auto reached = [&](const Index* v, Index at) {
      return at >= lo && at <= hi && v[at] != -1;
    };
    // The reach on a diagonal: the further of its neighbours' (the lower one's plus the step
    // right), the upper one's alone on the lowest diagonal.
    const auto start_on = [](const Index* v, Index offset, bool lowest) {
      return lowest ? v[offset + 1] : std::max<Index>(v[offset - 1] + 1, v[offset + 1]);
    };
    Index split_x = -1;
    Index split_y = -1;
    // With an odd difference of lengths the forward path meets the backward one; the search is
    // written once for either case so that the test stays out of its loops.
    const auto search = [&]<bool front>() {
      for (Index d = 0; d < max_d; ++d) {
        if (expired()) return;
        if (d > 0) {
          --lo;
          ++hi;
          v1[lo] = v2[lo] = v1[hi] = v2[hi] = -1;
        }
        for (Index k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
          const Index k1_offset = v_offset + k1;
          Index x1 = start_on(v1.get(), k1_offset, k1 == -d);
          Index y1 = x1 - k1;
          if (x1 < n1 && y1 < n2 && pa[x1] == pb[y1]) {
            const auto run = static_cast<Index>(
                run_forward(pa + x1, pb + y1, i(std::min<Index>(n1 - x1, n2 - y1))));
            x1 += run;
            y1 += run;
          }
          v1[k1_offset] = x1;
          if (x1 > n1) {
            k1end += 2;  // ran off the right of the graph
          } else if (y1 > n2) {
            k1start += 2;  // ran off the bottom
          } else if constexpr (front) {
            const Index k2_offset = v_offset + delta - k1;
            if (reached(v2.get(), k2_offset) && x1 >= n1 - v2[k2_offset]) {
              split_x = x1;
              split_y = y1;
              return;
            }
          }
        }
        for (Index k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
          const Index k2_offset = v_offset + k2;
          Index x2 = start_on(v2.get(), k2_offset, k2 == -d);
          Index y2 = x2 - k2;
          if (x2 < n1 && y2 < n2 && ea[-1 - x2] == eb[-1 - y2]) {
            const auto run = static_cast<Index>(
                run_backward(ea - x2, eb - y2, i(std::min<Index>(n1 - x2, n2 - y2))));
            x2 += run;
            y2 += run;
          }
          v2[k2_offset] = x2;
          if (x2 > n1) {
            k2end += 2;
          } else if (y2 > n2) {
            k2start += 2;
          } else if constexpr (!front) {
            const Index k1_offset = v_offset + delta - k2;
            if (reached(v1.get(), k1_offset) && v1[k1_offset] >= n1 - x2) {
              split_x = v1[k1_offset];
              split_y = v_offset + split_x - k1_offset;
              return;
            }
          }
        }
      }
    };
    if (delta % 2 != 0) {
      search.template operator()<true>();
    } else {
      search.template operator()<false>();
    }
    if (split_x >= 0) {
      split(a, b, split_x, split_y, out);
      return;
    }
    // Out of time, or no common path: the whole of a replaced by the whole of b.
    push_text(out, diff_operation::remove, a);
    push_text(out, diff_operation::insert, b);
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
