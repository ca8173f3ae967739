#pragma once

#include "tmvc/position.h"

namespace varnex::text {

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
  void set_range(tmvc::range range) { range_ = range; }
  bool intersects(const tmvc::range& other) const {
    return other.start < range_.end && range_.start < other.end;
  }

 private:
  tmvc::range range_;
};

// A popup that the user accepts or rejects. Both operations end with the popup removed from
// its document and destroyed.
class text_action_result : public text_popup {
 public:
  using text_popup::text_popup;
  virtual void accept() = 0;
  virtual void reject() = 0;
};

}  // namespace varnex::text
