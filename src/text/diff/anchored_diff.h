#pragma once

#include <cstddef>
#include <string_view>

#include "text/diff/diff_engine.h"
#include "text/diff/difference.h"

namespace varnex::diff {

// The engine's difference, kept affordable for long texts that differ almost everywhere.
//
// The search's work grows with the square of the difference's length, so a long text that
// was rewritten throughout exhausts the time limit and comes back as one replacement of
// everything. Where the difference may be longer than `edit_limit`, the texts are first
// aligned on anchors: runs of words that occur exactly once in each text, kept in the order
// that both texts share (a longest increasing subsequence, as in patience diff). The engine
// then only compares the stretches between two anchors.
//
// Whether to anchor depends on the texts alone, never on the clock, so the same texts always
// give the same difference. Four bounds on the difference's length are tried in turn, each
// dearer than the one before: the length of the part that differs, a difference found by one
// walk over the texts, one made from a sample of anchors, and the anchored difference itself.
// As soon as one fits the limit, and also when nothing can anchor, the result is exactly the
// engine's own; an anchored result is always longer than the limit.
class anchored_diff {
 public:
  // Settings of every search.
  diff_engine engine;

  // The longest difference, in removed plus inserted units, that one search is left to find
  // on its own. The search's steps grow with its square: at this length a dense rewrite takes
  // about a fifth of the engine's default time limit (0.2 s on a 2.6 GHz core), so a search
  // below it does not run out of time even on a slower machine.
  std::size_t edit_limit = 8'000;

  diff_list diff_main(std::u16string_view old_text, std::u16string_view new_text) const;

  // A bound on the length of the shortest difference, in removed plus inserted units: the
  // texts walked word by word, what is equal kept and what is not replaced. Scattered edits
  // come out close to their own length, at about the cost of reading the texts once. The walk
  // stops once past `cap`, and the rest then counts as replaced whole.
  static std::size_t walk_bound(std::u16string_view old_text, std::u16string_view new_text,
                                std::size_t cap);
};

}  // namespace varnex::diff
