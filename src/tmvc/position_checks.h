#pragma once

#include <cstdint>
#include <stdexcept>

#include "tmvc/position.h"

namespace tmvc {

// The checks of every public entry point that takes a position or a range, on any model-like
// object (lines_size, line_size). A bad one throws std::out_of_range before anything reads or
// changes the text.

// p is a place in the text; a column may equal the length of its line.
template <class Model>
void check_position(const Model& m, position p) {
  if (p.line >= m.lines_size()) throw std::out_of_range("tmvc: line past the end of the text");
  if (p.column > m.line_size(p.line))
    throw std::out_of_range("tmvc: column past the end of the line");
}

// Both ends are places in the text, and the end does not come before the start. A reversed
// range is refused rather than turned round: it is a caller's mistake, and turning it round
// would hand the listeners of an edit a range that the caller never named.
template <class Model>
void check_range(const Model& m, const range& r) {
  check_position(m, r.start);
  check_position(m, r.end);
  if (r.end < r.start) throw std::out_of_range("tmvc: range ends before it starts");
}

}  // namespace tmvc
