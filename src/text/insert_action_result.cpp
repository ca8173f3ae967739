#include "text/insert_action_result.h"

#include <algorithm>
#include <memory>

#include "text/review_history.h"
#include "text/text_document.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {

tmvc::range insert_action_result::highlight_range() const {
  const tmvc::range r = range();
  if (!after_selection_ || r.start.line + 2 >= document_->lines_size()) return r;
  const tmvc::position start = tmvc::advance_pos(*document_, r.start, 2);
  return {std::min(start, r.end), r.end};
}

void insert_action_result::accept() {
  std::unique_ptr<text_popup> self = document_->remove_popup(this);
  // `self` goes out of scope here: this result is destroyed and nothing touches it after.
}

void insert_action_result::reject() {
  text_document* document = document_;
  const tmvc::range r = range();
  // Removed first, so that the result takes no notice of its own erasure.
  std::unique_ptr<text_popup> self = document->remove_popup(this);
  if (!self) return;
  auto t = document->begin_transaction();
  t.erase_characters(r);
  // Undoing the erasure brings the result back under review; with an empty range there is no
  // entry, and the result goes with the empty group.
  const std::uint64_t id = review_id();
  review_annex::of(t.annex()).on_undo.results.push_back({id, std::move(self), r});
}

}  // namespace varnex::text
