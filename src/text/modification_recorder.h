#pragma once

#include <vector>

#include "core/wide_string.h"
#include "tmvc/position.h"

namespace varnex::text {

// The record of the edits made to a document while the assistant answers one message: for
// every changed stretch, where it stands now and what stood there before the first edit.
// Edits that overlap or touch fold into one entry, so each entry is the net change of its
// region and no two entries touch. The recorder only knows the edits it is told of.
class modification_recorder {
 public:
  class modification {
   public:
    modification(tmvc::range new_range, wstring old_text)
        : new_range_(new_range), old_text_(std::move(old_text)) {}

    // Where the changed stretch stands in the current text; empty for a net deletion.
    const tmvc::range& new_range() const { return new_range_; }
    // What stood there before, lines separated by a line feed; empty for a net insertion.
    const wstring& old_text() const { return old_text_; }
    void set_new_range(tmvc::range r) { new_range_ = r; }
    void set_old_text(wstring text) { old_text_ = std::move(text); }
    // The range the old text would take up if it stood at the entry's start.
    tmvc::range original_range() const;

   private:
    tmvc::range new_range_;
    wstring old_text_;
  };

  // Text now occupies `inserted`.
  void record_insert(tmvc::range inserted);
  // `erased` (in the coordinates from before the erasure) held `old_text` and is gone.
  void record_erase(tmvc::range erased, wstring old_text);
  // `replaced` held `old_text`; the new text now occupies `inserted`.
  void record_replace(tmvc::range replaced, wstring old_text, tmvc::range inserted);

  // Not sorted as a whole: insertions append, erasures keep the entries around them in place.
  const std::vector<modification>& modifications() const { return modifications_; }

 private:
  std::vector<modification> modifications_;
};

}  // namespace varnex::text
