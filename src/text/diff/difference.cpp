/*
 * Rebuilds either text of a difference by joining its stretches in list order.
 */
#include "text/diff/difference.h"

namespace varnex::diff {

std::u16string diff_old_text(const diff_list& diffs) {
  std::u16string out;
  for (const auto& d : diffs) {
    if (d.operation != diff_operation::insert) out += d.text;
  }
  return out;
}

std::u16string diff_new_text(const diff_list& diffs) {
  std::u16string out;
  for (const auto& d : diffs) {
    // Equal "a", remove "b", insert "c" give "ac" here.
    if (d.operation != diff_operation::remove) out += d.text;
  }
  return out;
}

}  // namespace varnex::diff
