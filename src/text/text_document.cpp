/*
 * Joins the text engine's parts into one document: an edit made through the controller changes the
 * model, whose signals come back here, move the popups and go out again as the document's own.
 * Popups are updated before the signals that follow an edit, and text_changed goes out last, or
 * once at the end of a batch. Review results and fragments that an edit takes are parked, then
 * handed to the undo entry of that edit, so that undo can bring them back.
 */
#include "text/text_document.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "text/review_history.h"
#include "tmvc/text_algorithms.h"

namespace varnex::text {

text_document::text_document(std::size_t chunk_lines)
    : model_(chunk_lines), selection_(model_), controller_(model_, selection_, history_) {
  connections_.reserve(10);
  connections_.emplace_back(
      model_.before_insert.connect([this](const tmvc::range& r) { before_insert(r); }));
  connections_.emplace_back(
      model_.after_inserted.connect([this](const tmvc::range& r) { on_model_after_inserted(r); }));
  connections_.emplace_back(
      model_.before_erase.connect([this](const tmvc::range& r) { before_erase(r); }));
  connections_.emplace_back(
      model_.after_erased.connect([this](const tmvc::range& r) { on_model_after_erased(r); }));
  connections_.emplace_back(
      model_.before_replace.connect([this](const tmvc::range& r) { before_replace(r); }));
  connections_.emplace_back(
      model_.after_replaced.connect([this](const tmvc::range& r) { after_replaced(r); }));
  // Within a batch the caret may move with each edit; its listeners hear of it once, at the
  // end.
  connections_.emplace_back(selection_.changed.connect([this] {
    if (batch_depth_ > 0)
      selection_moved_in_batch_ = true;
    else
      selection_changed();
  }));
  connections_.emplace_back(history_.can_undo_changed.connect([this] { can_undo_changed(); }));
  connections_.emplace_back(history_.can_redo_changed.connect([this] { can_redo_changed(); }));
  connections_.emplace_back(
      history_.modified_changed.connect([this] { modified_changed(history_.is_modified()); }));
  connections_.emplace_back(
      history_.entry_added.connect([this](tmvc::modification& m) { on_entry_added(m); }));
}

text_document::~text_document() {
  // Listeners of the engine go first, so destroying the popups signals nothing.
  connections_.clear();
  popups_.clear();
  edit_parking_.reset();
}

// During undo or redo the running step's set wins. Otherwise the set for the edit under way is
// made on first use, so an edit that takes nothing leaves edit_parking_ null.
review_set& text_document::parking() {
  if (parking_) return *parking_;
  if (!edit_parking_) edit_parking_ = std::make_unique<review_set>();
  return *edit_parking_;
}

// Runs when the history gains an entry. Moving the pointer out first leaves edit_parking_ empty,
// so the next edit cannot add to this entry's set. The items are appended, which keeps whatever
// on_undo already holds.
void text_document::on_entry_added(tmvc::modification& entry) {
  if (!edit_parking_) return;
  std::unique_ptr<review_set> taken = std::move(edit_parking_);
  review_set& back = review_annex::of(entry.annex).on_undo;
  std::move(taken->results.begin(), taken->results.end(), std::back_inserter(back.results));
  std::move(taken->fragments.begin(), taken->fragments.end(), std::back_inserter(back.fragments));
}

wstring text_document::plain_text() const {
  return tmvc::characters_str(model_, {{0, 0}, tmvc::impl::end_of_text(model_)});
}

void text_document::do_char(wchar c) {
  // An overwrite is an erase and an insert. Listeners of text_changed see it once, from the
  // insert half, so in the same place as for any other edit: before the caret moves.
  if (controller_.overwrites_at_caret(c)) {
    // At depth 1 the erase half sends no text_changed. The callback's dismiss brings the depth
    // back to 0, so the insert announces itself. Inside an outer batch the depth goes 2, then 1,
    // and both halves stay silent until that batch ends.
    batch_update erase_half(*this);
    controller_.overwrite_char(c, [&erase_half] { erase_half.dismiss(); });
    return;
  }
  controller_.do_char(c);
}

void text_document::replace_all(wstring_view replacement) {
  std::vector<tmvc::position> edges;
  for (const auto& p : popups_)
    p->add_edges(edges);
  controller_.replace_all(replacement, std::move(edges));
}

void text_document::undo() {
  history_.undo([this](tmvc::modification& m) {
    step_with_review(*this, m, false, [this, &m] { controller_.perform_undo(m); });
  });
}

void text_document::redo() {
  history_.redo([this](tmvc::modification& m) {
    step_with_review(*this, m, true, [this, &m] { controller_.perform_redo(m); });
  });
}

void text_document::set_modified(bool modified) {
  // Only clearing the flag has an effect; a call with true is ignored.
  if (modified) return;
  if (history_.clear_change_counter()) modified_changed(false);
}

void text_document::set_plain_text(const wstring& text) {
  // Popups go before the text does, so the erase below finds none to follow it and parks nothing.
  // Reading front() afresh each round allows for listeners of popup_removed that change the list.
  while (!popups_.empty())
    remove_popup(popups_.front().get());
  const tmvc::position end = tmvc::impl::end_of_text(model_);
  if (end != tmvc::position{0, 0}) tmvc::model_erase(model_, {{0, 0}, end});
  if (!text.empty()) tmvc::model_insert(model_, {0, 0}, wstring_view(text));
  selection_.set_pos_and_anchor({0, 0}, {0, 0});
  // Entries recorded against the old text would edit the new one at stale places.
  history_.clear();
  // A set left over from the old text would otherwise attach itself to the first entry made on the
  // new one.
  edit_parking_.reset();
}

void text_document::add_popup(std::unique_ptr<text_popup> popup) {
  if (!popup) return;
  text_popup* p = popup.get();
  popups_.push_back(std::move(popup));
  popup_added(p);
}

void text_document::add_result(tmvc::transaction<wchar>& made_by,
                               std::unique_ptr<text_action_result> result) {
  if (!result) return;
  // Recorded while result still owns the object: add_popup takes it over and signals listeners.
  review_annex::of(made_by.annex()).restored.push_back({result->review_id(), true, {}});
  add_popup(std::move(result));
}

void text_document::discard_rewrite(std::uint64_t owner, std::unique_ptr<text_rewrite> rewrite) {
  if (rewrite) parking().fragments.push_back({owner, std::move(rewrite)});
}

// Takes the popup out of the list and hands it to the caller. Listeners of popup_removed run when
// it has left the list but is still alive. An unknown pointer gives null and no signal.
std::unique_ptr<text_popup> text_document::remove_popup(text_popup* popup) {
  auto it =
      std::find_if(popups_.begin(), popups_.end(),
                   [popup](const std::unique_ptr<text_popup>& p) { return p.get() == popup; });
  if (it == popups_.end()) return nullptr;
  std::unique_ptr<text_popup> owner = std::move(*it);
  popups_.erase(it);
  popup_removed(owner.get());
  return owner;
}

void text_document::update_popups(const tmvc::range& r, bool inserted) {
  // Goes by index because handlers and listeners may change the vector. With popups A, B, C and B
  // dropped at i = 1, i stays 1 and C comes next.
  for (std::size_t i = 0; i < popups_.size();) {
    text_popup* p = popups_[i].get();
    // Read before the handler runs, since following the edit can change the range; the parked
    // result needs the one it stood on before.
    const tmvc::range before = p->range();
    const bool keep = inserted ? p->handle_insert(r) : p->handle_erase(r);
    if (keep) {
      ++i;
      continue;
    }
    std::unique_ptr<text_popup> removed = remove_popup(p);
    // Results are kept with the entry of the edit, or the step, that took them; a running
    // action always ends here.
    if (auto* result = dynamic_cast<text_action_result*>(removed.get()))
      parking().results.push_back({result->review_id(), std::move(removed), before});
    // A listener of popup_removed may have changed the list; go on with the popup that now
    // stands where the removed one stood.
  }
}

text_action_result* text_document::first_action_result() const {
  for (const auto& p : popups_)
    if (auto* result = dynamic_cast<text_action_result*>(p.get())) return result;
  return nullptr;
}

void text_document::accept_all() {
  batch_update batch(*this);
  // Searches again each round because accept removes and destroys the result; the loop ends only
  // because each call takes its result out of the list.
  while (text_action_result* result = first_action_result())
    result->accept();
}

void text_document::reject_all() {
  batch_update batch(*this);
  while (text_action_result* result = first_action_result())
    result->reject();
}

void text_document::begin_batch_update() {
  if (batch_depth_++ == 0) batch_started();
}

void text_document::finish_batch() {
  // The depth is already 0 here, so an edit made by a listener announces itself. The flag is
  // cleared before selection_changed goes out, so a batch that a listener opens starts with a
  // fresh one.
  batch_finished();
  if (std::exchange(selection_moved_in_batch_, false)) selection_changed();
}

void text_document::end_batch_update() {
  // An end without a matching begin is ignored, so the depth never drops below 0. From 2 to 1
  // nothing is sent; from 1 to 0 the batch finishes.
  if (batch_depth_ > 0 && --batch_depth_ == 0) {
    finish_batch();
    text_changed();
  }
}

text_document::batch_update::batch_update(text_document& document)
    : document_(&document), exceptions_(std::uncaught_exceptions()) {
  document_->begin_batch_update();
}

text_document::batch_update::~batch_update() noexcept(false) {
  if (!document_) return;
  // Compares with the count taken at construction, not with 0: a guard made while another
  // exception is already unwinding still ends normally if its own scope does.
  if (std::uncaught_exceptions() == exceptions_) {
    document_->end_batch_update();
    return;
  }
  // Unwinding: a listener that throws now would end the program, so its exception goes.
  try {
    document_->end_batch_update();
  } catch (...) {
  }
}

void text_document::batch_update::dismiss() {
  if (!document_) return;
  // Ends just this guard's level, so an enclosing batch keeps its own text_changed. Clearing
  // document_ afterwards turns a second dismiss and the destructor into no-ops.
  if (document_->batch_depth_ > 0 && --document_->batch_depth_ == 0) document_->finish_batch();
  document_ = nullptr;
}

void text_document::on_model_after_inserted(const tmvc::range& r) {
  // Comes first, so listeners of the signals below see popup ranges that already fit the new text.
  update_popups(r, true);
  after_inserted(r);
  after_inserted_late(r);
  if (batch_depth_ == 0) text_changed();
}

void text_document::on_model_after_erased(const tmvc::range& r) {
  update_popups(r, false);
  after_erased(r);
  after_erased_late(r);
  if (batch_depth_ == 0) text_changed();
}

tmvc::basic_context_menu text_document::create_context_menu() const {
  using tmvc::standard_context_menu_action;
  using type = tmvc::standard_context_menu_action_type;
  tmvc::basic_context_menu menu;
  // Entries carry just an action type. Nothing here asks whether the action is possible now, so
  // undo is listed even with an empty history.
  const auto add = [&menu](type t) {
    menu.push_back(std::make_unique<standard_context_menu_action>(t));
  };
  const auto separator = [&menu] {
    menu.push_back(std::make_unique<tmvc::separator_context_menu_action>());
  };
  add(type::undo);
  add(type::redo);
  separator();
  add(type::cut);
  add(type::copy);
  add(type::paste);
  separator();
  add(type::select_all);
  return menu;
}

}  // namespace varnex::text
