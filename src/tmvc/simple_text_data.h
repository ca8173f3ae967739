#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tmvc/chunked_vector.h"
#include "tmvc/position.h"
#include "tmvc/position_checks.h"

namespace tmvc {

namespace impl {

template <class Char>
constexpr bool is_line_break(Char c) {
  return c == Char(0x000A) || c == Char(0x2029);
}

// What a stored line never holds: a line break, or a carriage return (inserting drops it).
template <class Char>
constexpr bool breaks_a_line(Char c) {
  return is_line_break(c) || c == Char(0x000D);
}

// Splits characters into the lines they form: a carriage return is dropped, a line feed or a
// paragraph separator ends a line. n line breaks always give n + 1 lines.
template <class Char>
std::vector<std::vector<Char>> split_chars_to_lines(std::basic_string_view<Char> chars) {
  std::vector<std::vector<Char>> lines;
  const Char* p = chars.data();
  const Char* const end = p + chars.size();
  for (;;) {
    const Char* q = p;
    std::size_t returns = 0;
    while (q != end && !is_line_break(*q)) {
      if (*q == Char(0x000D)) ++returns;
      ++q;
    }
    auto& line = lines.emplace_back();
    if (returns == 0) {
      line.assign(p, q);
    } else {
      line.reserve(static_cast<std::size_t>(q - p) - returns);
      for (const Char* c = p; c != q; ++c)
        if (*c != Char(0x000D)) line.push_back(*c);
    }
    if (q == end) break;
    p = q + 1;
  }
  return lines;
}

}  // namespace impl

// Line storage: at least one line, no line-break characters inside a line. Lines are held
// through shared pointers so an edit moves handles of the lines it shifts, not their text, and
// the handles sit in chunks so that a line break in a long text moves only a few of them.
//
// Every operation checks its positions first: a line or column past the end, or a range whose
// end comes before its start, throws std::out_of_range and changes nothing.
template <class Char>
class basic_simple_text_data {
 public:
  using char_type = Char;
  using line_type = std::vector<Char>;
  using line_ptr = std::shared_ptr<line_type>;
  using string_view_type = std::basic_string_view<Char>;

  // Lines per chunk of the line index; tests make it tiny so that short texts span chunks.
  static constexpr std::size_t default_chunk_lines =
      impl::chunked_vector<line_ptr>::default_chunk_target;

  explicit basic_simple_text_data(std::size_t chunk_lines = default_chunk_lines)
      : lines_(chunk_lines) {
    lines_.push_back(std::make_shared<line_type>());
  }

  std::uint64_t lines_size() const { return lines_.size(); }
  std::uint64_t line_size(std::uint64_t line) const { return line_at(line).size(); }
  string_view_type line_view(std::uint64_t line) const {
    const line_type& l = line_at(line);
    return string_view_type(l.data(), l.size());
  }

  Char char_at(position p) const {
    const line_type& l = line_at(p.line);
    if (p.column >= l.size()) throw std::out_of_range("tmvc: column past the end of the line");
    return l[p.column];
  }

  position end_pos() const { return {lines_.size() - 1, lines_.back()->size()}; }

  void check(position p) const { check_position(*this, p); }
  void check(const range& r) const { check_range(*this, r); }

  // Inserts the characters at p; `before` receives the range they will occupy before anything
  // changes. Returns that range.
  template <class Before>
  range insert(position p, string_view_type chars, Before&& before) {
    check(p);
    if (chars.empty()) return {p, p};
    auto pieces = impl::split_chars_to_lines(chars);
    const std::uint64_t n = pieces.size();
    range r{p, {p.line + n - 1, pieces.back().size() + (n == 1 ? p.column : 0)}};
    before(r);
    line_type& head = *lines_[p.line];
    const auto at = head.begin() + static_cast<std::ptrdiff_t>(p.column);
    if (n == 1) {
      head.insert(at, pieces[0].begin(), pieces[0].end());
    } else {
      line_type tail(at, head.end());
      head.erase(at, head.end());
      head.insert(head.end(), pieces[0].begin(), pieces[0].end());
      pieces.back().insert(pieces.back().end(), tail.begin(), tail.end());
      std::vector<line_ptr> added;
      added.reserve(n - 1);
      for (std::uint64_t i = 1; i < n; ++i)
        added.push_back(std::make_shared<line_type>(std::move(pieces[i])));
      lines_.insert(p.line + 1, added.begin(), added.end());
    }
    assert(lines_hold_no_break(r.start.line, r.end.line));
    return r;
  }

  void erase(range r) {
    check(r);
    line_type& first = *lines_[r.start.line];
    const auto col = [](line_type& l, std::uint64_t c) {
      return l.begin() + static_cast<std::ptrdiff_t>(c);
    };
    if (r.start.line == r.end.line) {
      first.erase(col(first, r.start.column), col(first, r.end.column));
    } else {
      line_type& last = *lines_[r.end.line];
      first.erase(col(first, r.start.column), first.end());
      first.insert(first.end(), col(last, r.end.column), last.end());
      lines_.erase(r.start.line + 1, r.end.line + 1);
    }
    assert(lines_hold_no_break(r.start.line, r.start.line));
  }

  // Overwrites characters of one line in place. A span that runs past the line end extends
  // the line rather than writing outside it. The characters stay on the line: a line break
  // among them throws std::invalid_argument and changes nothing.
  void replace(position p, string_view_type chars) {
    check_overwrite(p, chars);
    line_type& l = *lines_[p.line];
    if (p.column + chars.size() > l.size()) l.resize(p.column + chars.size());
    std::copy(chars.begin(), chars.end(), l.begin() + static_cast<std::ptrdiff_t>(p.column));
    assert(lines_hold_no_break(p.line, p.line));
  }

  // The checks of `replace`, for callers that signal before they overwrite.
  void check_overwrite(position p, string_view_type chars) const {
    check(p);
    if (std::any_of(chars.begin(), chars.end(), [](Char c) { return impl::breaks_a_line(c); }))
      throw std::invalid_argument("tmvc: an overwrite cannot break a line");
  }

 private:
  const line_type& line_at(std::uint64_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("tmvc: line past the end of the text");
    return *lines_[line];
  }

  // The lines [first, last] hold no line break; there is at least one line.
  bool lines_hold_no_break(std::uint64_t first, std::uint64_t last) const {
    if (lines_.empty()) return false;
    for (std::uint64_t k = first; k <= last; ++k) {
      const line_type& l = *lines_[k];
      if (std::any_of(l.begin(), l.end(), [](Char c) { return impl::breaks_a_line(c); }))
        return false;
    }
    return true;
  }

  impl::chunked_vector<line_ptr> lines_;
};

}  // namespace tmvc
