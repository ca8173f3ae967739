#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "tmvc/position.h"
#include "tmvc/position_checks.h"

namespace tmvc {

namespace impl {

// Models that can hand out a whole line at once are copied line by line.
template <class Model>
concept has_line_view = requires(const Model& m) {
  m.line_view(std::uint64_t{0});
};

template <class Model>
position end_of_text(const Model& m) {
  const std::uint64_t last = m.lines_size() - 1;
  return {last, m.line_size(last)};
}

// Moves a position back by n characters (a line end counts as one), stopping at (0, 0).
template <class Model>
position retreat_pos(const Model& m, position p, std::uint64_t n) {
  check_position(m, p);
  while (n > 0) {
    if (p.column >= n) {
      p.column -= n;
      return p;
    }
    if (p.line == 0) return {0, 0};
    n -= p.column + 1;
    --p.line;
    p.column = m.line_size(p.line);
  }
  return p;
}

// Visits the characters of a range in order, a line end as one line feed.
template <class Model, class Sink>
void for_each_chunk(const Model& m, const range& r, Sink&& sink) {
  using char_type = typename Model::char_type;
  check_range(m, r);
  for (std::uint64_t line = r.start.line; line <= r.end.line; ++line) {
    const std::uint64_t size = m.line_size(line);
    const std::uint64_t from = line == r.start.line ? r.start.column : 0;
    const std::uint64_t to = line == r.end.line ? r.end.column : size;
    if constexpr (has_line_view<Model>) {
      if (to > from) sink(m.line_view(line).substr(from, to - from));
    } else {
      for (std::uint64_t c = from; c < to; ++c) {
        const char_type ch = m.char_at({line, c});
        sink(std::basic_string_view<char_type>(&ch, 1));
      }
    }
    if (line != r.end.line) {
      static constexpr char_type line_feed[1] = {char_type(0x000A)};
      sink(std::basic_string_view<char_type>(line_feed, 1));
    }
  }
}

}  // namespace impl

// The position n characters after p, a line end counting as one character. A count that runs
// past the end of the text stops at the end.
template <class Model>
position advance_pos(const Model& m, position p, std::uint64_t n) {
  check_position(m, p);
  while (n > 0) {
    const std::uint64_t size = m.line_size(p.line);
    if (size - p.column >= n) {
      p.column += n;
      return p;
    }
    if (p.line + 1 >= m.lines_size()) {
      p.column = size;
      return p;
    }
    n -= size - p.column + 1;
    p = {p.line + 1, 0};
  }
  return p;
}

// Number of characters in a range, each line end counting as one.
template <class Model>
std::uint64_t characters_count(const Model& m, const range& r) {
  std::uint64_t count = 0;
  impl::for_each_chunk(m, r, [&](auto chunk) { count += chunk.size(); });
  return count;
}

template <class Model>
std::basic_string<typename Model::char_type> characters_str(const Model& m, const range& r) {
  std::basic_string<typename Model::char_type> out;
  check_range(m, r);
  if (r.empty()) return out;
  out.reserve(characters_count(m, r));
  impl::for_each_chunk(m, r, [&](auto chunk) { out.append(chunk); });
  return out;
}

template <class Model>
std::vector<typename Model::char_type> characters_vector(const Model& m, const range& r) {
  std::vector<typename Model::char_type> out;
  check_range(m, r);
  if (r.empty()) return out;
  out.reserve(characters_count(m, r));
  impl::for_each_chunk(m, r,
                       [&](auto chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); });
  return out;
}

// --- surrogate pairs ---
// Columns count UTF-16 units, but the caret, a selection end and every edit the user makes
// stand outside a surrogate pair, never between its two halves.

namespace impl {

template <class Char>
constexpr bool is_high_surrogate(Char c) {
  return sizeof(Char) == 2 && c >= Char(0xD800) && c <= Char(0xDBFF);
}
template <class Char>
constexpr bool is_low_surrogate(Char c) {
  return sizeof(Char) == 2 && c >= Char(0xDC00) && c <= Char(0xDFFF);
}

}  // namespace impl

// Whether p stands between the two halves of a surrogate pair.
template <class Model>
bool splits_surrogate_pair(const Model& m, position p) {
  check_position(m, p);
  return p.column > 0 && p.column < m.line_size(p.line) &&
         impl::is_high_surrogate(m.char_at({p.line, p.column - 1})) &&
         impl::is_low_surrogate(m.char_at(p));
}

// p, or when it stands inside a surrogate pair, the place in front of the pair (or behind it
// when `forward`).
template <class Model>
position snap_out_of_pair(const Model& m, position p, bool forward) {
  if (!splits_surrogate_pair(m, p)) return p;
  return {p.line, forward ? p.column + 1 : p.column - 1};
}

// The place one character after p: behind a whole surrogate pair, or at the start of the next
// line from a line end; p itself at the end of the text.
template <class Model>
position next_char_pos(const Model& m, position p) {
  const position next = advance_pos(m, p, 1);
  return next.line == p.line ? snap_out_of_pair(m, next, true) : next;
}

// The place one character before p: in front of a whole surrogate pair, or at the end of the
// previous line from a line start; p itself at (0, 0).
template <class Model>
position prev_char_pos(const Model& m, position p) {
  const position prev = impl::retreat_pos(m, p, 1);
  return prev.line == p.line ? snap_out_of_pair(m, prev, false) : prev;
}

}  // namespace tmvc
