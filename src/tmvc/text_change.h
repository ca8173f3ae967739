#pragma once

#include "tmvc/position.h"

namespace tmvc {

// One edit as the positions in a text see it: the stretch [start, old_end) became
// [start, new_end). An insertion has old_end == start, an erasure new_end == start.
struct text_change {
  position start;
  position old_end;
  position new_end;

  static constexpr text_change insertion(const range& inserted) {
    return {inserted.start, inserted.start, inserted.end};
  }
  static constexpr text_change erasure(const range& erased) {
    return {erased.start, erased.end, erased.start};
  }
  // The same edit taken back: positions of the new text mapped into the old one.
  constexpr text_change inverse() const { return {start, new_end, old_end}; }
};

// Where a position that stands at the edit's start or inside the replaced stretch goes:
// `before` keeps it in front of the new text, `after` puts it behind.
enum class edge_bias { before, after };

// Where p stands once the change is made. Positions before the change stay; positions behind
// it move with the text that follows the change; the others go where the bias says. An
// erasure takes every position inside it to its start, whatever the bias.
constexpr position map_position(position p, const text_change& c, edge_bias bias) {
  if (p < c.start) return p;
  if (p > c.start && p >= c.old_end) {
    if (p.line == c.old_end.line)
      return {c.new_end.line, p.column - c.old_end.column + c.new_end.column};
    return {p.line - c.old_end.line + c.new_end.line, p.column};
  }
  return bias == edge_bias::before ? c.start : c.new_end;
}

}  // namespace tmvc
