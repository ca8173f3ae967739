#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tmvc/char_class.h"
#include "tmvc/position.h"
#include "tmvc/simple_text_data.h"
#include "tmvc/text_algorithms.h"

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
  const std::vector<range>& results() const { return results_; }
  bool active() const { return !text_.empty() && options_.case_mode <= 2; }

  void set(const data_type& data, string_type text, find_options options) {
    text_ = std::move(text);
    options_ = options;
    folded_ = text_;
    if (options_.case_mode == 2)
      for (auto& c : folded_) c = impl::to_lower(c);
    results_ = full_scan(data);
  }

  // The reference result: the whole text scanned from its start.
  std::vector<range> full_scan(const data_type& data) const {
    std::vector<range> out;
    if (!active()) return out;
    scan(data, {0, 0}, out, [](position) { return false; });
    return out;
  }

  // The text changed on [start, new_end) where [start, old_end) stood before (an insert has
  // old_end == start, an erase new_end == start, an overwrite both equal).
  void update(const data_type& data, position start, position old_end, position new_end) {
    if (!active()) return;
    const std::uint64_t reach = text_.size() + 1;
    // Attempts before `from` read nothing at or after `start`, so they are unchanged.
    const position from = impl::retreat_pos(data, start, reach);
    auto keep_end = std::lower_bound(results_.begin(), results_.end(), from,
                                     [](const range& r, position p) { return r.start < p; });
    position resume = from;
    if (keep_end != results_.begin() && std::prev(keep_end)->end > resume)
      resume = std::prev(keep_end)->end;

    const auto to_old = [&](position p) {
      return p.line == new_end.line
                 ? position{old_end.line, p.column - new_end.column + old_end.column}
                 : position{p.line - new_end.line + old_end.line, p.column};
    };
    // Behind the changed stretch the scan falls back into step with the old one at the first
    // place that both scans visit; from there the old matches hold, moved by the edit.
    std::vector<range> fresh;
    std::size_t tail_index = results_.size();
    const std::size_t kept = static_cast<std::size_t>(keep_end - results_.begin());
    bool synced = false;
    scan(data, resume, fresh, [&](position p) {
      if (p <= new_end) return false;
      const position old_p = to_old(p);
      auto next = std::lower_bound(results_.begin() + static_cast<std::ptrdiff_t>(kept), results_.end(), old_p,
                                   [](const range& r, position q) { return r.start < q; });
      if (next != results_.begin() && std::prev(next)->end > old_p) return false;
      tail_index = static_cast<std::size_t>(next - results_.begin());
      synced = true;
      return true;
    });
    if (!synced) tail_index = results_.size();

    // Splice: kept matches, then the fresh ones, then the old tail moved into new coordinates.
    const std::size_t old_mid = tail_index - kept;
    if (fresh.size() <= old_mid) {
      std::copy(fresh.begin(), fresh.end(), results_.begin() + static_cast<std::ptrdiff_t>(kept));
      results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(kept + fresh.size()),
                     results_.begin() + static_cast<std::ptrdiff_t>(tail_index));
    } else {
      std::copy(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(old_mid),
                results_.begin() + static_cast<std::ptrdiff_t>(kept));
      results_.insert(results_.begin() + static_cast<std::ptrdiff_t>(tail_index),
                      fresh.begin() + static_cast<std::ptrdiff_t>(old_mid), fresh.end());
    }
    const std::size_t tail_start = kept + fresh.size();
    const auto to_new = [&](position p) {
      return p.line == old_end.line
                 ? position{new_end.line, p.column - old_end.column + new_end.column}
                 : position{p.line - old_end.line + new_end.line, p.column};
    };
    const bool lines_move = old_end.line != new_end.line;
    if (!lines_move && old_end.column == new_end.column) return;
    for (std::size_t i = tail_start; i < results_.size(); ++i) {
      range& r = results_[i];
      if (!lines_move && r.start.line != old_end.line) break;
      r.start = to_new(r.start);
      r.end = to_new(r.end);
    }
  }

 private:
  // Tries a match at p; on success stores its end in q.
  bool match_at(const data_type& data, position p, position& q) const {
    std::uint64_t line = p.line;
    std::uint64_t column = p.column;
    std::basic_string_view<Char> chars = data.line_view(line);
    const std::uint64_t last_line = data.lines_size() - 1;
    const bool fold = options_.case_mode == 2;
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
      if (fold) got = impl::to_lower(got);
      if (got != want) return false;
    }
    q = {line, column};
    if (options_.whole_word) {
      if (p.column > 0 && impl::is_word_char(data.line_view(p.line)[p.column - 1])) return false;
      if (column < chars.size() && impl::is_word_char(chars[column])) return false;
    }
    return true;
  }

  // Scans from p to the end of the text, appending matches to out. `stop` is asked at every
  // place where an attempt is about to be made; true ends the scan there.
  template <class Stop>
  void scan(const data_type& data, position p, std::vector<range>& out, Stop&& stop) const {
    const std::uint64_t last_line = data.lines_size() - 1;
    const bool fold = options_.case_mode == 2;
    const Char first = folded_.front();
    for (;;) {
      std::basic_string_view<Char> chars = data.line_view(p.line);
      if (p.line == last_line && p.column >= chars.size()) return;
      if (stop(p)) return;
      // Skip quickly over places whose first character cannot start a match.
      Char c = p.column < chars.size() ? chars[p.column] : Char(0x000A);
      if (fold) c = impl::to_lower(c);
      position q;
      if (c == first && match_at(data, p, q)) {
        out.push_back({p, q});
        p = q;
        continue;
      }
      if (p.column < chars.size()) {
        ++p.column;
      } else {
        ++p.line;
        p.column = 0;
      }
    }
  }

  string_type text_;
  string_type folded_;
  find_options options_;
  std::vector<range> results_;
};

}  // namespace tmvc
