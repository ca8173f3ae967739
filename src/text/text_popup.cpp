/*
 * Keeps a popup's range in step with edits to the text around it. An edit is first tested for
 * removing the popup; only a surviving range is mapped through the text change and written back.
 * Popups apply this rule to their own range_, and action results also draw an id here.
 */
#include "text/text_popup.h"

#include <atomic>

#include "tmvc/text_change.h"

namespace varnex::text {
namespace {

// Where a position at or after the insertion point lands once the text is in.
tmvc::position move_by_insert(tmvc::position p, const tmvc::range& inserted) {
  return tmvc::map_position(p, tmvc::text_change::insertion(inserted), tmvc::edge_bias::after);
}

tmvc::position move_by_erase(tmvc::position p, const tmvc::range& erased) {
  return tmvc::map_position(p, tmvc::text_change::erasure(erased), tmvc::edge_bias::before);
}

}  // namespace

bool is_removed_after_insert(const tmvc::range& r, const tmvc::range& inserted) {
  // Both comparisons are strict, so an empty range is never removed by an insert.
  return r.start < inserted.start && inserted.start < r.end;
}

bool is_removed_after_erase(const tmvc::range& r, const tmvc::range& erased) {
  // An erasure that only touches an end does not count: erasing columns 6 to 8 keeps a range 2 to
  // 6.
  return erased.start < r.end && r.start < erased.end;
}

tmvc::range update_range_after_insert(const tmvc::range& r, const tmvc::range& inserted) {
  const tmvc::position point = inserted.start;
  if (point >= r.end) return r;
  if (r.empty()) return {move_by_insert(r.start, inserted), move_by_insert(r.end, inserted)};
  // Three characters inserted at column 2 turn 2 to 6 into 5 to 9.
  return {point <= r.start ? move_by_insert(r.start, inserted) : r.start,
          move_by_insert(r.end, inserted)};
}

tmvc::range update_range_after_erase(const tmvc::range& r, const tmvc::range& erased) {
  if (r.end <= erased.start) return r;
  return {move_by_erase(r.start, erased), move_by_erase(r.end, erased)};
}

bool range_follows_insert(tmvc::range& r, const tmvc::range& inserted) {
  if (is_removed_after_insert(r, inserted)) return false;
  r = update_range_after_insert(r, inserted);
  return true;
}

bool range_follows_erase(tmvc::range& r, const tmvc::range& erased) {
  if (is_removed_after_erase(r, erased)) return false;
  r = update_range_after_erase(r, erased);
  return true;
}

bool text_popup::follow_insert(const tmvc::range& inserted) {
  return range_follows_insert(range_, inserted);
}

bool text_popup::follow_erase(const tmvc::range& erased) {
  return range_follows_erase(range_, erased);
}

namespace {

std::uint64_t next_review_id() {
  static std::atomic<std::uint64_t> next{0};
  // Pre-increment makes 1 the first id; the atomic keeps ids distinct across threads.
  return ++next;
}

}  // namespace

text_action_result::text_action_result(tmvc::range range)
    : text_popup(range), review_id_(next_review_id()) {}

}  // namespace varnex::text
