#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "text/rewrite_action_result.h"
#include "text/text_popup.h"
#include "tmvc/modification.h"
#include "tmvc/position.h"

namespace varnex::text {

class text_document;

// Results under review (and fragments of them) that are out of the text while an undo entry
// stands on one side of the history; each keeps the range it stood on, in the coordinates of
// the text on the entry's other side.
struct parked_result {
  std::uint64_t id;
  std::unique_ptr<text_popup> popup;
  tmvc::range range;
};

struct parked_fragment {
  std::uint64_t owner;
  std::unique_ptr<text_rewrite> fragment;  // its range is where it stood
};

struct review_set {
  std::vector<parked_result> results;
  std::vector<parked_fragment> fragments;
};

// A result, or some fragments of one, that the last step of an entry brought back.
struct brought_back {
  std::uint64_t id;
  bool whole;
  std::vector<text_rewrite*> fragments;
};

// What undo and redo of one entry do to the review: what a step takes out comes back with the
// opposite step, so no text that the user has not accepted stands outside the review after
// either. Accepting changes no text and makes no entry; an accepted fragment stays accepted.
struct review_annex : tmvc::modification_annex {
  review_set on_undo;  // brought back once the entry is undone
  review_set on_redo;  // brought back once it is redone
  // What the last step brought back; the next step of this entry takes it out first, with
  // the ranges it has then, so that an entry's own results never depend on how its edits
  // happen to meet them.
  std::vector<brought_back> restored;

  static review_annex& of(std::unique_ptr<tmvc::modification_annex>& annex);
};

// Undoes (redo false) or redoes one entry through `apply`, taking its review state along.
void step_with_review(text_document& document, tmvc::modification& entry, bool redo,
                      const std::function<void()>& apply);

}  // namespace varnex::text
