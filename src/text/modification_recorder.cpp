#include "text/modification_recorder.h"

#include <algorithm>

#include "tmvc/text_change.h"

namespace varnex::text {
namespace {

using tmvc::position;
using tmvc::range;

// Where p ends up after text was inserted over [a, b); p is not before a.
position moved_by_insert(position p, position a, position b) {
  return tmvc::map_position(p, tmvc::text_change::insertion({a, b}), tmvc::edge_bias::after);
}

// Where p ends up after [a, b) was erased.
position moved_by_erase(position p, position a, position b) {
  return tmvc::map_position(p, tmvc::text_change::erasure({a, b}), tmvc::edge_bias::before);
}

// Walks erased text from the erasure's start, turning positions inside the erased range into
// offsets in the text. Positions must come in ascending order.
class erased_text_walker {
 public:
  erased_text_walker(wstring_view text, position start) : text_(text), at_(start) {}

  // The number of characters consumed when the walk reaches p, or the length of the text if
  // it never does.
  std::size_t offset_of(position p) {
    while (at_.line < p.line) {
      const std::size_t feed = text_.find(u'\n', offset_);
      if (feed == wstring_view::npos) return offset_ = text_.size();
      offset_ = feed + 1;
      at_ = {at_.line + 1, 0};
    }
    if (p.line == at_.line && p.column > at_.column) {
      const std::size_t feed = std::min(text_.find(u'\n', offset_), text_.size());
      const std::size_t wanted = p.column - at_.column;
      if (wanted > feed - offset_) return text_.size();  // past the end of this line
      offset_ += wanted;
      at_.column = p.column;
    }
    return offset_;
  }

 private:
  wstring_view text_;
  position at_;
  std::size_t offset_ = 0;
};

}  // namespace

range modification_recorder::modification::original_range() const {
  position end = new_range_.start;
  for (const wchar c : old_text_) {
    if (c == u'\n') {
      end = {end.line + 1, 0};
    } else {
      ++end.column;
    }
  }
  return {new_range_.start, end};
}

void modification_recorder::record_insert(range inserted) {
  // Nothing was inserted: no region changed.
  if (inserted.empty()) return;
  const position a = inserted.start;
  const position b = inserted.end;
  bool absorbed = false;
  for (auto& m : modifications_) {
    range r = m.new_range();
    if (!absorbed && r.start <= a && a <= r.end) {
      // Inserted into the entry or at its edge: it is all that entry's new text.
      r.end = moved_by_insert(r.end, a, b);
      absorbed = true;
    } else if (a < r.start) {
      r = {moved_by_insert(r.start, a, b), moved_by_insert(r.end, a, b)};
    } else {
      continue;
    }
    m.set_new_range(r);
  }
  if (!absorbed) modifications_.emplace_back(inserted, wstring());
}

void modification_recorder::record_erase(range erased, wstring old_text) {
  // Nothing was erased: no region changed.
  if (erased.empty() && old_text.empty()) return;
  const position a = erased.start;
  const position b = erased.end;

  std::vector<modification> before, touching, after;
  for (auto& m : modifications_) {
    const range r = m.new_range();
    if (r.end < a) {
      before.push_back(std::move(m));
    } else if (r.start <= b) {
      touching.push_back(std::move(m));
    } else {
      m.set_new_range({moved_by_erase(r.start, a, b), moved_by_erase(r.end, a, b)});
      after.push_back(std::move(m));
    }
  }

  std::vector<modification> result = std::move(before);
  if (touching.empty()) {
    result.emplace_back(range{a, a}, std::move(old_text));
  } else {
    std::stable_sort(touching.begin(), touching.end(), [](const auto& x, const auto& y) {
      return x.new_range().start < y.new_range().start;
    });
    const position start = std::min(a, touching.front().new_range().start);
    const position end = moved_by_erase(touching.back().new_range().end, a, b);
    // The merged region's text before any recorded edit: each entry's old text, with the
    // erased characters that lay outside every entry between them. Erased characters inside
    // an entry were its new text and are already stood for by its old text.
    const wstring_view erased_text = old_text;
    erased_text_walker walker(erased_text, a);
    wstring merged;
    position cursor = a;
    std::size_t cursor_offset = 0;
    for (const auto& m : touching) {
      const range r = m.new_range();
      if (cursor < r.start) {
        const std::size_t to = walker.offset_of(r.start);
        if (to > cursor_offset)
          merged.append(erased_text.substr(cursor_offset, to - cursor_offset));
        cursor_offset = std::max(cursor_offset, to);
      }
      merged += m.old_text();
      if (cursor < r.end) {
        cursor = r.end;
        cursor_offset = std::max(cursor_offset, walker.offset_of(std::min(cursor, b)));
      }
    }
    if (cursor < b) merged.append(erased_text.substr(cursor_offset));
    result.emplace_back(range{start, end}, std::move(merged));
  }
  for (auto& m : after)
    result.push_back(std::move(m));
  modifications_ = std::move(result);
}

void modification_recorder::record_replace(range replaced, wstring old_text, range inserted) {
  record_erase(replaced, std::move(old_text));
  record_insert(inserted);
}

}  // namespace varnex::text
