#pragma once

#include <cstdint>
#include <vector>

#include "core/wide_string.h"

namespace varnex::text {

// One replacement of the word-level difference: the old text's units [start, end) give way to
// text. Offsets count UTF-16 units of the old text; start == end for a pure insertion, and the
// text is empty for a pure deletion.
struct text_diff_replacement {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  wstring text;

  friend bool operator==(const text_diff_replacement&, const text_diff_replacement&) = default;
};

// Where a new text differs from an old one, as replacements of whole words in ascending order.
// Replacements never overlap, and between two of them the old text holds at least one
// character that is not white space. Every step works on offsets into the old text.
class text_diff {
 public:
  using replacements = std::vector<text_diff_replacement>;

  // compute_delete_insert, then compute_words, then merge_words.
  static replacements compute(wstring_view old_text, wstring_view new_text);
  // Character-level replacements: each run of removals and insertions between two kept
  // stretches becomes one replacement.
  static replacements compute_delete_insert(wstring_view old_text, wstring_view new_text);
  // The replacements grown to the whole words that they touch.
  static replacements compute_words(const replacements& changes, wstring_view old_text);
  // Neighbours that touch or that only white space separates joined into one.
  static replacements merge_words(const replacements& changes, wstring_view old_text);
};

}  // namespace varnex::text
