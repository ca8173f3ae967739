#pragma once

#include "text/text_popup.h"

namespace varnex::text {

class text_document;

// Text that an insert action put into the document, kept or removed again as a whole. Text
// inserted after the selection begins with the two line breaks that set it apart; they belong
// to the result but not to its highlight.
class insert_action_result : public text_action_result {
 public:
  insert_action_result(text_document* document, tmvc::range range, bool after_selection)
      : text_action_result(range), document_(document), after_selection_(after_selection) {}

  text_document* document() const { return document_; }
  bool after_selection() const { return after_selection_; }

  tmvc::range highlight_range() const override;
  bool handle_insert(const tmvc::range& inserted) override { return follow_insert(inserted); }
  bool handle_erase(const tmvc::range& erased) override { return follow_erase(erased); }

  // Keeps the text; the result is removed and destroyed.
  void accept() override;
  // Erases the whole range as one undo entry; the result is removed and destroyed. A result
  // that is not (or no longer) in its document has not followed the text and does nothing.
  void reject() override;

 private:
  text_document* document_;
  bool after_selection_;
};

}  // namespace varnex::text
