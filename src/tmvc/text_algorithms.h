#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "tmvc/position.h"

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
  p.column = std::min<std::uint64_t>(p.column, m.line_size(p.line));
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
  for (std::uint64_t line = r.start.line; line <= r.end.line; ++line) {
    const std::uint64_t size = m.line_size(line);
    const std::uint64_t from = line == r.start.line ? std::min(r.start.column, size) : 0;
    const std::uint64_t to = line == r.end.line ? std::min(r.end.column, size) : size;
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
  p.column = std::min<std::uint64_t>(p.column, m.line_size(p.line));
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
  if (r.empty()) return out;
  out.reserve(characters_count(m, r));
  impl::for_each_chunk(m, r, [&](auto chunk) { out.append(chunk); });
  return out;
}

template <class Model>
std::vector<typename Model::char_type> characters_vector(const Model& m, const range& r) {
  std::vector<typename Model::char_type> out;
  if (r.empty()) return out;
  out.reserve(characters_count(m, r));
  impl::for_each_chunk(m, r,
                       [&](auto chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); });
  return out;
}

}  // namespace tmvc
