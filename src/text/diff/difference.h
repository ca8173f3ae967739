#pragma once

#include <string>
#include <vector>

namespace varnex::diff {

// What one stretch of a difference does to the old text. The names avoid the upper-case
// spellings that platform headers define as macros.
enum class diff_operation { remove, insert, equal };

// One stretch of a difference: text removed from the old text, inserted into the new one, or
// kept by both. Written over the unit type so the line-level pass can code lines as tokens.
template <class Char>
struct basic_difference {
  diff_operation operation = diff_operation::equal;
  std::basic_string<Char> text;

  friend bool operator==(const basic_difference&, const basic_difference&) = default;
};

using difference = basic_difference<char16_t>;
using diff_list = std::vector<difference>;

// The old text of a difference: its equal and removed stretches joined.
std::u16string diff_old_text(const diff_list& diffs);
// The new text of a difference: its equal and inserted stretches joined.
std::u16string diff_new_text(const diff_list& diffs);

}  // namespace varnex::diff
