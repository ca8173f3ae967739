#include "text/text_popup.h"

namespace varnex::text {
namespace {

// Where a position at or after the insertion point lands once the text is in.
tmvc::position move_by_insert(tmvc::position p, const tmvc::range& inserted) {
  const tmvc::position& a = inserted.start;
  const tmvc::position& b = inserted.end;
  if (p.line == a.line) return {b.line, p.column - a.column + b.column};
  return {p.line + (b.line - a.line), p.column};
}

tmvc::position move_by_erase(tmvc::position p, const tmvc::range& erased) {
  const tmvc::position& a = erased.start;
  const tmvc::position& b = erased.end;
  if (p <= a) return p;
  if (p <= b) return a;
  if (p.line == b.line) return {a.line, p.column - b.column + a.column};
  return {p.line - (b.line - a.line), p.column};
}

}  // namespace

bool is_removed_after_insert(const tmvc::range& r, const tmvc::range& inserted) {
  return r.start < inserted.start && inserted.start < r.end;
}

bool is_removed_after_erase(const tmvc::range& r, const tmvc::range& erased) {
  return erased.start < r.end && r.start < erased.end;
}

tmvc::range update_range_after_insert(const tmvc::range& r, const tmvc::range& inserted) {
  const tmvc::position point = inserted.start;
  if (point >= r.end) return r;
  if (r.empty()) return {move_by_insert(r.start, inserted), move_by_insert(r.end, inserted)};
  return {point <= r.start ? move_by_insert(r.start, inserted) : r.start,
          move_by_insert(r.end, inserted)};
}

tmvc::range update_range_after_erase(const tmvc::range& r, const tmvc::range& erased) {
  if (r.end <= erased.start) return r;
  return {move_by_erase(r.start, erased), move_by_erase(r.end, erased)};
}

bool text_popup::follow_insert(const tmvc::range& inserted) {
  if (is_removed_after_insert(range_, inserted)) return false;
  range_ = update_range_after_insert(range_, inserted);
  return true;
}

bool text_popup::follow_erase(const tmvc::range& erased) {
  if (is_removed_after_erase(range_, erased)) return false;
  range_ = update_range_after_erase(range_, erased);
  return true;
}

}  // namespace varnex::text
