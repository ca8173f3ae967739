#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tmvc/char_class.h"
#include "tmvc/find_result_list.h"
#include "tmvc/position.h"
#include "tmvc/simple_text_data.h"
#include "tmvc/text_algorithms.h"
#include "tmvc/text_change.h"

namespace tmvc {

// case_mode: 0 or 1 compare exactly, 2 ignores case, anything else finds nothing.
// whole_word: non-zero keeps only matches with no word character on either side.
struct find_options {
  std::uint32_t case_mode = 2;
  std::uint32_t whole_word = 0;
  friend bool operator==(const find_options&, const find_options&) = default;
};

// All matches of a search text, kept equal to what a left-to-right scan of the whole text gives
// (at each position try a match; on success record it and go on behind it, otherwise one
// character further). After an edit only the stretch the edit can influence is scanned again.
template <class Char>
class text_search {
 public:
  using data_type = basic_simple_text_data<Char>;
  using string_type = std::basic_string<Char>;

  const string_type& text() const { return text_; }
  const find_options& options() const { return options_; }
  const find_result_list& results() const { return results_; }
  bool active() const { return !text_.empty() && options_.case_mode <= 2; }

  // A query that only extends the previous one (typing into a find field) narrows the previous
  // matches instead of scanning the whole text again, where that gives the same matches.
  void set(const data_type& data, string_type text, find_options options) {
    const bool was_active = active();
    const string_type old_folded = std::move(folded_);
    const find_options old_options = options_;
    text_ = std::move(text);
    options_ = options;
    fold_ = options_.case_mode == 2;
    for (std::size_t c = 0; c < ascii_lower_.size(); ++c)
      ascii_lower_[c] = fold_ ? impl::to_lower(static_cast<Char>(c)) : static_cast<Char>(c);
    folded_ = text_;
    for (auto& c : folded_)
      c = fold(c);
    choose_first_forms();
    // The same search again (find next, find previous): edits have kept the matches current.
    if (was_active && old_options == options_ && folded_ == old_folded) return;
    // Every occurrence of the new text is one of the old text at the same start. The old
    // matches hold every occurrence only when occurrences cannot overlap, that is when no
    // proper non-empty prefix of the old text is also its suffix; whole-word matching drops
    // occurrences, so it always scans.
    if (was_active && old_options == options_ && !options_.whole_word &&
        folded_.size() >= old_folded.size() &&
        std::basic_string_view<Char>(folded_).starts_with(old_folded) && !has_border(old_folded)) {
      narrow(data);
    } else {
      rescan(data);
    }
  }

  // Scans the whole text again.
  void rescan(const data_type& data) { results_ = find_result_list(full_scan(data)); }

  // The reference result: the whole text scanned from its start.
  std::vector<range> full_scan(const data_type& data) const {
    std::vector<range> out;
    if (!active()) return out;
    scan_all(data, out);
    return out;
  }

  // The text changed on [start, new_end) where [start, old_end) stood before (an insert has
  // old_end == start, an erase new_end == start, an overwrite both equal).
  void update(const data_type& data, const text_change& change) {
    if (!active()) return;
    const position start = change.start;
    const position new_end = change.new_end;
    // Attempts before `from` read nothing at or after `start`, so they are unchanged.
    const position from = impl::retreat_pos(data, start, text_.size() + 1);
    const std::size_t kept = results_.lower_bound_start(from);
    position resume = from;
    if (kept > 0 && results_[kept - 1].end > resume) resume = results_[kept - 1].end;

    const auto to_old = [&](position p) {
      return map_position(p, change.inverse(), edge_bias::after);
    };
    // Behind the changed stretch the scan falls back into step with the old one at the first
    // place that both scans visit; from there the old matches hold, moved by the edit.
    std::vector<range> fresh;
    std::size_t tail = results_.size();
    scan_from(data, resume, fresh, [&](position p) {
      if (p <= new_end) return false;
      const position old_p = to_old(p);
      const std::size_t next = results_.lower_bound_start(old_p, kept);
      if (next > 0 && results_[next - 1].end > old_p) return false;
      tail = next;
      return true;
    });
    results_.splice(kept, tail, fresh);

    if (change.old_end != new_end) results_.shift_tail(change);
  }

 private:
  Char fold(Char c) const {
    if (!fold_) return c;
    return c < ascii_lower_.size() ? ascii_lower_[c] : impl::to_lower(c);
  }

  static bool has_border(const string_type& s) {
    // The prefix function's last entry: the longest proper prefix that is also a suffix.
    std::vector<std::size_t> border(s.size(), 0);
    for (std::size_t i = 1; i < s.size(); ++i) {
      std::size_t k = border[i - 1];
      while (k > 0 && s[i] != s[k])
        k = border[k - 1];
      if (s[i] == s[k]) ++k;
      border[i] = k;
    }
    return !s.empty() && border.back() > 0;
  }

  // The new matches among the old ones, left to right, none starting inside the one before.
  void narrow(const data_type& data) {
    std::vector<range> out;
    position floor{0, 0};
    // The old matches lie far apart in memory: fetching the text of a later one while this one
    // is tried keeps the walk from waiting on each line in turn.
    constexpr std::size_t ahead = 16;
    const std::size_t n = results_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + ahead < n) {
        const position later = results_[i + ahead].start;
#if defined(__GNUC__)
        __builtin_prefetch(data.line_view(later.line).data() + later.column);
#endif
      }
      const range r = results_[i];
      if (r.start < floor) continue;
      position q;
      if (match_at(data, r.start, q)) {
        out.push_back({r.start, q});
        floor = q;
      }
    }
    results_ = find_result_list(std::move(out));
  }

  // The characters that fold to the first one of the search, where they are known to be at
  // most two: always without folding, and with it an ASCII character no other one folds into.
  void choose_first_forms() {
    exact_first_ = false;
    if (folded_.empty()) return;
    const Char first = folded_.front();
    first_form_ = {first, first};
    if (!fold_) {
      exact_first_ = true;
    } else if (sizeof(Char) == 2 && first < 0x80 && !impl::folds_into_ascii()[first]) {
      exact_first_ = true;
      if (first >= Char('a') && first <= Char('z')) first_form_[1] = Char(first - 0x20);
    }
  }

  // The first column at or after c whose character can start a match, or the line's size.
  std::size_t skip_to_first(std::basic_string_view<Char> chars, std::size_t c) const {
    const std::size_t n = chars.size();
    if (!exact_first_) {
      const Char first = folded_.front();
      while (c < n && fold(chars[c]) != first)
        ++c;
      return c;
    }
    const Char a = first_form_[0];
    const Char b = first_form_[1];
    const Char* p = chars.data();
    // Blocks without a candidate are passed with no branch per character.
    constexpr std::size_t block = 16;
    for (; c + block <= n; c += block) {
      bool any = false;
      for (std::size_t k = 0; k < block; ++k)
        any |= (p[c + k] == a) | (p[c + k] == b);
      if (any) break;
    }
    while (c < n && p[c] != a && p[c] != b)
      ++c;
    return c;
  }

  // Tries a match at p; on success stores its end in q.
  bool match_at(const data_type& data, position p, position& q) const {
    std::uint64_t line = p.line;
    std::uint64_t column = p.column;
    std::basic_string_view<Char> chars = data.line_view(line);
    const std::uint64_t last_line = data.lines_size() - 1;
    for (const Char want : folded_) {
      Char got;
      if (column < chars.size()) {
        got = chars[column++];
      } else if (line < last_line) {
        got = Char(0x000A);
        chars = data.line_view(++line);
        column = 0;
      } else {
        return false;
      }
      if (fold(got) != want) return false;
    }
    q = {line, column};
    if (options_.whole_word) {
      if (p.column > 0 && impl::is_word_char(data.line_view(p.line)[p.column - 1])) return false;
      if (column < chars.size() && impl::is_word_char(chars[column])) return false;
    }
    return true;
  }

  // The whole text: within a line, places whose character cannot start a match are skipped
  // in a tight loop.
  void scan_all(const data_type& data, std::vector<range>& out) const {
    const std::uint64_t last_line = data.lines_size() - 1;
    // Asked once: looking at the last line between two matches would cost the line index its
    // place, and a search of it for every following line.
    const position text_end = impl::end_of_text(data);
    const Char first = folded_.front();
    position p{0, 0};
    for (;;) {
      const std::basic_string_view<Char> chars = data.line_view(p.line);
      const std::uint64_t c = skip_to_first(chars, p.column);
      if (c == chars.size()) {
        if (p.line == last_line) return;
        p.column = c;
        position q;
        if (first == Char(0x000A) && match_at(data, p, q)) {
          out.push_back({p, q});
          p = q;
        } else {
          p = {p.line + 1, 0};
        }
        continue;
      }
      p.column = c;
      position q;
      if (match_at(data, p, q)) {
        out.push_back({p, q});
        if (q == text_end) return;
        p = q;
      } else {
        ++p.column;
      }
    }
  }

  // Scans from p, appending matches to out. `stop` is asked at every place where an attempt
  // is about to be made; true ends the scan there.
  template <class Stop>
  void scan_from(const data_type& data, position p, std::vector<range>& out, Stop&& stop) const {
    const std::uint64_t last_line = data.lines_size() - 1;
    const Char first = folded_.front();
    for (;;) {
      const std::basic_string_view<Char> chars = data.line_view(p.line);
      if (p.line == last_line && p.column >= chars.size()) return;
      if (stop(p)) return;
      const Char c = p.column < chars.size() ? chars[p.column] : Char(0x000A);
      position q;
      if (fold(c) == first && match_at(data, p, q)) {
        out.push_back({p, q});
        p = q;
        continue;
      }
      if (p.column < chars.size()) {
        ++p.column;
      } else {
        p = {p.line + 1, 0};
      }
    }
  }

  string_type text_;
  string_type folded_;
  find_options options_;
  bool fold_ = true;
  std::array<Char, 128> ascii_lower_{};
  bool exact_first_ = false;
  std::array<Char, 2> first_form_{};
  find_result_list results_;
};

}  // namespace tmvc
