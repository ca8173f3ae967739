#include "text/text_diff.h"

#include <algorithm>

#include "core/char_class.h"
#include "text/diff/anchored_diff.h"
#include "text/diff/diff_engine.h"

namespace varnex::text {
namespace {

bool is_high_surrogate(wchar c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(wchar c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the boundary before old[i] falls between the two halves of one surrogate pair.
bool splits_pair(wstring_view old_text, std::size_t i) {
  return i > 0 && i < old_text.size() && is_high_surrogate(old_text[i - 1]) &&
         is_low_surrogate(old_text[i]);
}

// Whether the boundary before old[i] lies inside a word (or inside one character).
bool inside_word(wstring_view old_text, std::size_t i) {
  if (splits_pair(old_text, i)) return true;
  return i > 0 && i < old_text.size() && chars::is_word_char(old_text[i - 1]) &&
         chars::is_word_char(old_text[i]);
}

}  // namespace

text_diff::replacements text_diff::compute(wstring_view old_text, wstring_view new_text) {
  return merge_words(compute_words(compute_delete_insert(old_text, new_text), old_text), old_text);
}

text_diff::replacements text_diff::compute_delete_insert(wstring_view old_text,
                                                         wstring_view new_text) {
  // The engine's difference with its default settings; a long text rewritten throughout is
  // first aligned on anchors, so that it still comes out word by word.
  diff::diff_list diffs = diff::anchored_diff{}.diff_main(old_text, new_text);
  diff::diff_engine::diff_cleanup_semantic(diffs);

  replacements out;
  std::uint64_t offset = 0;
  bool pending = false;
  text_diff_replacement current;
  for (auto& d : diffs) {
    switch (d.operation) {
      case diff::diff_operation::insert:
        if (!pending) current = {offset, offset, {}};
        current.text += d.text;
        pending = true;
        break;
      case diff::diff_operation::remove:
        if (!pending) current = {offset, offset, {}};
        pending = true;
        offset += d.text.size();
        break;
      case diff::diff_operation::equal:
        if (pending) {
          current.end = offset;
          out.push_back(std::move(current));
          pending = false;
        }
        offset += d.text.size();
        break;
    }
  }
  if (pending) {
    current.end = offset;
    out.push_back(std::move(current));
  }
  return out;
}

text_diff::replacements text_diff::compute_words(const replacements& changes,
                                                 wstring_view old_text) {
  replacements out = changes;
  const std::size_t size = old_text.size();
  for (std::size_t k = 0; k < out.size(); ++k) {
    auto& r = out[k];
    if (r.start > r.end || r.end > size) continue;  // not a replacement of this text
    // Left, down to the end of the previous replacement as widened.
    const std::size_t lower = k == 0 ? 0 : static_cast<std::size_t>(out[k - 1].end);
    std::size_t start = static_cast<std::size_t>(r.start);
    while (start > lower && start < size && inside_word(old_text, start))
      --start;
    if (start < r.start) {
      r.text.insert(0, old_text.substr(start, static_cast<std::size_t>(r.start) - start));
      r.start = start;
    }
    // Right, up to the start of the next replacement as it was before widening.
    if (r.end == 0) continue;
    const std::size_t upper = k + 1 < changes.size() ? changes[k + 1].start : size;
    std::size_t end = static_cast<std::size_t>(r.end);
    while (end < upper && inside_word(old_text, end))
      ++end;
    if (end > r.end) {
      r.text.append(old_text.substr(static_cast<std::size_t>(r.end), end - r.end));
      r.end = end;
    }
  }
  return out;
}

text_diff::replacements text_diff::merge_words(const replacements& changes, wstring_view old_text) {
  replacements out;
  if (changes.empty()) return out;
  out.push_back(changes.front());
  for (std::size_t k = 1; k < changes.size(); ++k) {
    auto& current = out.back();
    const auto& next = changes[k];
    const bool ordered = current.end <= next.start && next.start <= old_text.size();
    const wstring_view gap =
        ordered ? old_text.substr(static_cast<std::size_t>(current.end),
                                  static_cast<std::size_t>(next.start - current.end))
                : wstring_view();
    if (ordered &&
        std::all_of(gap.begin(), gap.end(), [](wchar c) { return chars::is_space(c); })) {
      current.text.append(gap);
      current.text += next.text;
      current.end = next.end;
    } else {
      out.push_back(next);
    }
  }
  return out;
}

}  // namespace varnex::text
