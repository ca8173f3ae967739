#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/diff/difference.h"

namespace varnex::diff {

// A long common stretch that splits both texts in two (see diff_engine::diff_half_match).
struct half_match {
  std::u16string_view old_prefix;
  std::u16string_view old_suffix;
  std::u16string_view new_prefix;
  std::u16string_view new_suffix;
  std::u16string_view common;
};

// Character-level difference of two texts: Myers' O(ND) algorithm with the usual speed-ups
// (common prefix and suffix, containment, half match, line-level pre-pass) and the semantic
// clean-up that turns a minimal difference into one a person reads easily.
//
// Every result holds: the equal and removed texts joined give the old text, the equal and
// inserted texts joined give the new text, also when the time limit cut the search short.
class diff_engine {
 public:
  using clock = std::chrono::steady_clock;

  // How long one computation may search for a minimal difference; past it the result is
  // coarser but still correct. Zero or less means no limit.
  std::chrono::duration<double> timeout{1.0};

  // Texts longer than this (both of them) are first compared line by line.
  static constexpr std::size_t line_mode_threshold = 100;

  diff_list diff_main(std::u16string_view old_text, std::u16string_view new_text) const;
  diff_list diff_main(std::u16string_view old_text, std::u16string_view new_text,
                      bool line_mode) const;
  diff_list diff_main(std::u16string_view old_text, std::u16string_view new_text, bool line_mode,
                      clock::time_point deadline) const;

  // Folds small equalities into the edits around them, moves single edits to word and line
  // boundaries and splits overlaps between a removal and the insertion after it.
  static void diff_cleanup_semantic(diff_list& diffs);
  // Moves each single edit between two equalities to the boundary that reads best.
  static void diff_cleanup_semantic_lossless(diff_list& diffs);
  // Joins neighbours of the same kind, factors common text out of replacements and drops
  // empty stretches.
  static void diff_cleanup_merge(diff_list& diffs);

  // Building blocks, public so that they can be checked on their own.
  static std::size_t diff_common_prefix(std::u16string_view a, std::u16string_view b);
  static std::size_t diff_common_suffix(std::u16string_view a, std::u16string_view b);
  // Length of the longest suffix of a that is also a prefix of b.
  static std::size_t diff_common_overlap(std::u16string_view a, std::u16string_view b);
  // How well a boundary between one and two falls on a word or line break (0 to 6).
  static int diff_cleanup_semantic_score(std::u16string_view one, std::u16string_view two);
  // A common stretch at least half as long as the longer text, or nothing; only tried when
  // the computation has a time limit, since it can miss the minimal difference.
  std::optional<half_match> diff_half_match(std::u16string_view old_text,
                                            std::u16string_view new_text) const;
  // The middle-snake bisection on its own, without the speed-ups.
  diff_list diff_bisect(std::u16string_view old_text, std::u16string_view new_text,
                        clock::time_point deadline) const;

  // The deadline of a computation that starts now, for callers that split one comparison
  // into several searches sharing one time limit.
  clock::time_point deadline_from_now() const;
};

}  // namespace varnex::diff
