#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/wide_string.h"
#include "text/text_popup.h"

namespace varnex::text {

class text_document;
class rewrite_action_result;

// One changed piece of a rewrite: where its new text now stands and the text it replaced.
// A pure insertion has no old text; a pure deletion has no new text and an empty range.
class text_rewrite {
 public:
  text_rewrite(text_document* document, rewrite_action_result* owner, tmvc::range range,
               wstring old_text, wstring new_text)
      : document_(document),
        owner_(owner),
        range_(range),
        old_text_(std::move(old_text)),
        new_text_(std::move(new_text)) {}
  text_rewrite(const text_rewrite&) = delete;
  text_rewrite& operator=(const text_rewrite&) = delete;

  text_document* document() const { return document_; }
  rewrite_action_result* owner() const { return owner_; }
  tmvc::range range() const { return range_; }
  const wstring& old_text() const { return old_text_; }
  const wstring& new_text() const { return new_text_; }

  // The common following rule on the fragment's own range; false asks to drop the fragment.
  bool handle_insert(const tmvc::range& inserted);
  bool handle_erase(const tmvc::range& erased);

  // The fragment's range, or for a pure deletion one neighbouring character, so that the
  // mark can be seen.
  tmvc::range highlight_range() const;

  void accept();
  void reject();

 private:
  friend class rewrite_action_result;  // a fragment brought back by undo joins its result

  text_document* document_;
  rewrite_action_result* owner_;
  tmvc::range range_;
  wstring old_text_;
  wstring new_text_;
};

// The result of a rewrite (or of the assistant's own edits): a range whose new text differs
// from the old one in fragments that the user accepts or rejects one by one or all together.
// The result lives while it holds fragments; the last one to go takes the result with it.
class rewrite_action_result : public text_action_result {
 public:
  // A result with no fragments yet over the new text's range.
  rewrite_action_result(text_document* document, tmvc::range range, wstring old_text)
      : text_action_result(range), document_(document), old_text_(std::move(old_text)) {}

  // A result whose fragments are the word-level difference between old_text and the text
  // that now stands in `range` of the document.
  static std::unique_ptr<rewrite_action_result> from_difference(text_document* document,
                                                                tmvc::range range,
                                                                wstring old_text);

  text_document* document() const { return document_; }
  const wstring& old_text() const { return old_text_; }

  text_rewrite* add_rewrite(tmvc::range range, wstring old_text, wstring new_text);
  // Hands the fragment over to the caller; empty when it is not one of this result's.
  std::unique_ptr<text_rewrite> take_rewrite(text_rewrite* rewrite);
  // A snapshot of the fragments in order.
  std::vector<text_rewrite*> rewrite_list() const;
  bool has_rewrites() const { return !rewrites_.empty(); }
  // Undo and redo take fragments out and bring them back with the ranges they stood on;
  // fragments that come back take their places among the others in text order.
  std::vector<std::unique_ptr<text_rewrite>> take_rewrites(
      const std::unordered_set<const text_rewrite*>& which);
  void restore_rewrites(std::vector<std::unique_ptr<text_rewrite>> back);
  // The fragments, in order, whose ranges reach into lines first to last; a search by line
  // while the fragments keep their order, so a view pays for the lines it shows only.
  std::vector<text_rewrite*> rewrites_on_lines(std::uint64_t first, std::uint64_t last) const;

  // Keeps one fragment's text. The last fragment removes and destroys the result.
  void accept_rewrite(text_rewrite* rewrite);
  // Puts one fragment's old text back as one undo entry. The last fragment removes and
  // destroys the result.
  void reject_rewrite(text_rewrite* rewrite);
  // Every fragment; the result ends removed and destroyed. Accepting takes them all at once;
  // rejecting puts back each one's old text as its own undo entry, the last fragment first. A
  // result that is not in its document has not followed the text, and these operations leave
  // everything as it is.
  void accept() override;
  void reject() override;

  bool handle_insert(const tmvc::range& inserted) override;
  bool handle_erase(const tmvc::range& erased) override;
  void add_edges(std::vector<tmvc::position>& edges) const override;

 private:
  bool in_document() const;
  std::unique_ptr<text_rewrite> take_from_back(const text_rewrite* rewrite);
  // Ends one fragment; returns true when no fragment is left, in which case this result has
  // been removed from the document and destroyed.
  bool end_rewrite(text_rewrite* rewrite, bool reject);
  // Ends every fragment in order, in one batch of change notifications.
  void end_all(bool reject);
  template <class Follow>
  bool follow_edit(Follow&& follow, const tmvc::range& edit, const tmvc::range& own);

  text_document* document_;
  wstring old_text_;
  std::vector<std::unique_ptr<text_rewrite>> rewrites_;
  // Each fragment starts at or after the end of the one before it, as a difference makes them;
  // edits keep that order. Fragments added otherwise are followed and rejected one by one.
  bool ordered_ = true;
  // While this result edits the text itself, an edit never asks to remove it: it removes
  // itself once its own operation is done.
  bool editing_ = false;
};

}  // namespace varnex::text
