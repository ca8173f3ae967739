#pragma once

#include <cstdint>
#include <vector>

#include "tmvc/position.h"

namespace varnex::text {

// The rules that every popup follows when the text around it changes (r is the popup's range).
// Text inserted strictly inside a range, or an erasure that overlaps it, removes the popup;
// any other edit moves it.
bool is_removed_after_insert(const tmvc::range& r, const tmvc::range& inserted);
bool is_removed_after_erase(const tmvc::range& r, const tmvc::range& erased);
// Text inserted exactly at the end of a range stays outside it, text inserted at its start
// lands before it; an empty range stays in front of text inserted at its point.
tmvc::range update_range_after_insert(const tmvc::range& r, const tmvc::range& inserted);
// A range inside the erased stretch collapses to the erasure's start.
tmvc::range update_range_after_erase(const tmvc::range& r, const tmvc::range& erased);
// The whole rule on a range r: false (r untouched) when the edit removes it, otherwise r
// follows the edit and the answer is true.
bool range_follows_insert(tmvc::range& r, const tmvc::range& inserted);
bool range_follows_erase(tmvc::range& r, const tmvc::range& erased);

// A mark anchored to a range of a text document that follows the document's edits. The
// document tells every popup of each insert and erase and removes a popup that cannot follow.
class text_popup {
 public:
  explicit text_popup(tmvc::range range) : range_(range) {}
  virtual ~text_popup() = default;
  text_popup(const text_popup&) = delete;
  text_popup& operator=(const text_popup&) = delete;

  // The range that the view highlights.
  virtual tmvc::range highlight_range() const { return range_; }
  // After text was inserted (the range it now occupies): true keeps the popup.
  virtual bool handle_insert(const tmvc::range& inserted) = 0;
  // After text was erased (the range before the erase): true keeps the popup.
  virtual bool handle_erase(const tmvc::range& erased) = 0;

  tmvc::range range() const { return range_; }
  // Adds the positions the popup hangs on: its range's ends and those of any parts it holds.
  virtual void add_edges(std::vector<tmvc::position>& edges) const {
    edges.push_back(range_.start);
    edges.push_back(range_.end);
  }
  void set_range(tmvc::range range) { range_ = range; }
  bool intersects(const tmvc::range& other) const {
    return other.start < range_.end && range_.start < other.end;
  }

 protected:
  // The common rule on the popup's own range: false (range untouched) when the edit removes
  // the popup, otherwise the range follows the edit and the answer is true.
  bool follow_insert(const tmvc::range& inserted);
  bool follow_erase(const tmvc::range& erased);

 private:
  tmvc::range range_;
};

// A popup that the user accepts or rejects. Both operations end with the popup removed from
// its document and destroyed.
class text_action_result : public text_popup {
 public:
  explicit text_action_result(tmvc::range range);
  virtual void accept() = 0;
  virtual void reject() = 0;

  // Who the result is across undo and redo: a result that undo takes out of the text and
  // brings back, or makes anew for fragments that come back, keeps the identity it had.
  std::uint64_t review_id() const { return review_id_; }
  void set_review_id(std::uint64_t id) { review_id_ = id; }

 private:
  std::uint64_t review_id_;
};

}  // namespace varnex::text
