#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tmvc/chunked_vector.h"
#include "tmvc/position.h"

namespace tmvc {

namespace impl {

template <class Char>
constexpr bool is_line_break(Char c) {
  return c == Char(0x000A) || c == Char(0x2029);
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
template <class Char>
class basic_simple_text_data {
 public:
  using char_type = Char;
  using line_type = std::vector<Char>;
  using line_ptr = std::shared_ptr<line_type>;
  using string_view_type = std::basic_string_view<Char>;

  basic_simple_text_data() { lines_.push_back(std::make_shared<line_type>()); }

  std::uint64_t lines_size() const { return lines_.size(); }
  std::uint64_t line_size(std::uint64_t line) const { return lines_[line]->size(); }
  string_view_type line_view(std::uint64_t line) const {
    const line_type& l = *lines_[line];
    return string_view_type(l.data(), l.size());
  }

  Char char_at(position p) const {
    const line_type& l = *lines_[p.line];
    if (p.column >= l.size()) throw std::out_of_range("tmvc: column past the end of the line");
    return l[p.column];
  }

  position end_pos() const { return {lines_.size() - 1, lines_.back()->size()}; }

  // Inserts the characters at p; `before` receives the range they will occupy before anything
  // changes. Returns that range.
  template <class Before>
  range insert(position p, string_view_type chars, Before&& before) {
    if (chars.empty()) return {p, p};
    auto pieces = impl::split_chars_to_lines(chars);
    const std::uint64_t n = pieces.size();
    range r{p, {p.line + n - 1, pieces.back().size() + (n == 1 ? p.column : 0)}};
    before(r);
    line_type& head = *lines_[p.line];
    const auto at = head.begin() + static_cast<std::ptrdiff_t>(p.column);
    if (n == 1) {
      head.insert(at, pieces[0].begin(), pieces[0].end());
      return r;
    }
    line_type tail(at, head.end());
    head.erase(at, head.end());
    head.insert(head.end(), pieces[0].begin(), pieces[0].end());
    pieces.back().insert(pieces.back().end(), tail.begin(), tail.end());
    std::vector<line_ptr> added;
    added.reserve(n - 1);
    for (std::uint64_t i = 1; i < n; ++i)
      added.push_back(std::make_shared<line_type>(std::move(pieces[i])));
    lines_.insert(p.line + 1, added.begin(), added.end());
    return r;
  }

  void erase(range r) {
    line_type& first = *lines_[r.start.line];
    const auto col = [](const line_type& l, std::uint64_t c) {
      return l.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c, l.size()));
    };
    if (r.start.line == r.end.line) {
      first.erase(col(first, r.start.column), col(first, r.end.column));
      return;
    }
    const line_type& last = *lines_[r.end.line];
    first.erase(col(first, r.start.column), first.end());
    first.insert(first.end(), col(last, r.end.column), last.end());
    lines_.erase(r.start.line + 1, r.end.line + 1);
  }

  // Overwrites characters of one line in place. A span that runs past the line end extends
  // the line rather than writing outside it.
  void replace(position p, string_view_type chars) {
    line_type& l = *lines_[p.line];
    const std::uint64_t start = std::min<std::uint64_t>(p.column, l.size());
    if (start + chars.size() > l.size()) l.resize(start + chars.size());
    std::copy(chars.begin(), chars.end(), l.begin() + static_cast<std::ptrdiff_t>(start));
  }

 private:
  impl::chunked_vector<line_ptr> lines_;
};

}  // namespace tmvc
