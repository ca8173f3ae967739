#pragma once

#include <compare>
#include <cstdint>

namespace tmvc {

// A place in a text: zero-based line and column; columns count UTF-16 code units, and a
// column equal to the line's length is the end of that line.
struct position {
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  friend constexpr auto operator<=>(const position&, const position&) = default;
};

// A half-open stretch of text: the character at end is not part of it.
struct range {
  position start;
  position end;

  constexpr bool empty() const { return start == end; }
  constexpr bool normalized() const { return start <= end; }
  friend constexpr bool operator==(const range&, const range&) = default;
};

}  // namespace tmvc
