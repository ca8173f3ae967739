#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "text/text_popup.h"
#include "tmvc/context_menu.h"
#include "tmvc/edit_controller.h"
#include "tmvc/modification_history.h"
#include "tmvc/position.h"
#include "tmvc/selection_model.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_model_signals.h"
#include "tmvc/text_search.h"
#include "tmvc/transaction.h"

namespace varnex::text {

class text_rewrite;
struct review_set;

// The editor document: text model, selection, undo history and controller in one object that
// owns the inline popups and re-emits every change as signals of its own. Listeners connect to
// the document's signals, never to the model's.
class text_document : public tmvc::text_model_signals {
 public:
  using char_type = wchar;
  using model_type = tmvc::basic_simple_text_model<wchar>;
  using selection_model_type = tmvc::simple_single_selection_model<wchar>;
  using history_type = tmvc::modification_history<wchar>;
  using controller_type = tmvc::std_edit_controller<wchar>;
  using chars_type = std::vector<wchar>;
  using suggestion = std::optional<tmvc::position>;

  boost::signals2::signal<void()> selection_changed;
  boost::signals2::signal<void()> can_undo_changed;
  boost::signals2::signal<void()> can_redo_changed;
  boost::signals2::signal<void()> text_changed;
  boost::signals2::signal<void(text_popup*)> popup_added;
  boost::signals2::signal<void(text_popup*)> popup_removed;
  boost::signals2::signal<void(const wstring&)> error_occurred;
  boost::signals2::signal<void(bool)> modified_changed;
  // The outermost batch update starts and ends; the end comes before its text_changed, also
  // for a batch that is dismissed. A batch that moved the caret or the anchor sends one
  // selection_changed after its end.
  boost::signals2::signal<void()> batch_started;
  boost::signals2::signal<void()> batch_finished;

  // Lines per chunk of the model's line index: only tests pick another than the default.
  explicit text_document(std::size_t chunk_lines = model_type::default_chunk_lines);
  ~text_document();
  text_document(const text_document&) = delete;
  text_document& operator=(const text_document&) = delete;

  // --- reading ---
  std::uint64_t lines_size() const { return model_.lines_size(); }
  std::uint64_t line_size(std::uint64_t line) const { return model_.line_size(line); }
  wchar char_at(tmvc::position p) const { return model_.char_at(p); }
  wstring_view line_view(std::uint64_t line) const { return model_.line_view(line); }
  wstring plain_text() const;
  chars_type copy() const { return controller_.copy(); }
  tmvc::position pos() const { return selection_.pos(); }
  std::vector<tmvc::position> cursors() const { return {selection_.pos()}; }
  tmvc::position anchor_pos() const { return selection_.anchor(); }
  const std::vector<tmvc::range>& selections() const { return selection_.selections(); }
  bool has_selection() const { return selection_.pos() != selection_.anchor(); }
  tmvc::range selection_range() const { return controller_.selected_range(); }
  bool can_copy() const { return controller_.can_copy(); }
  bool can_cut() const { return controller_.can_cut(); }
  bool can_delete() const { return controller_.can_delete(); }
  bool is_overwrite_mode() const { return controller_.is_overwrite_mode(); }
  const tmvc::find_result_list& find_results() const { return controller_.find_results(); }

  // The engine's parts, for code that works on them directly (the document agent inserts
  // through the controller).
  controller_type& controller() { return controller_; }
  const controller_type& controller() const { return controller_; }
  const model_type& model() const { return model_; }
  const history_type& history() const { return history_; }

  // --- caret and selection ---
  void set_pos_and_anchor(tmvc::position anchor, tmvc::position pos) {
    controller_.select_text_impl(anchor, pos);
  }
  void set_pos_move_anchor(tmvc::position pos) { controller_.select_text_impl(pos, pos); }
  void set_pos_keep_anchor(tmvc::position pos) {
    controller_.select_text_impl(selection_.anchor(), pos);
  }
  void set_anchor_pos(tmvc::position anchor) {
    controller_.select_text_impl(anchor, selection_.pos());
  }
  void select_text(tmvc::position anchor, tmvc::position pos) {
    controller_.select_text(anchor, pos);
  }
  void select_all() { controller_.select_all(); }
  void do_left(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_left(control, shift, alt, s);
  }
  void do_right(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_right(control, shift, alt, s);
  }
  void do_up(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_up(control, shift, alt, s);
  }
  void do_down(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_down(control, shift, alt, s);
  }
  void do_page_up(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_page_up(control, shift, alt, s);
  }
  void do_page_down(bool control, bool shift, bool alt, suggestion s = std::nullopt) {
    controller_.do_page_down(control, shift, alt, s);
  }
  void do_home(bool control, bool shift, bool alt) { controller_.do_home(control, shift, alt); }
  void do_end(bool control, bool shift, bool alt) { controller_.do_end(control, shift, alt); }
  void move_next_word(bool shift) { controller_.move_next_word(shift); }
  void move_prev_word(bool shift) { controller_.move_prev_word(shift); }
  void move_next_line(bool shift, suggestion s = std::nullopt) {
    controller_.move_next_line(shift, s);
  }
  void move_prev_line(bool shift, suggestion s = std::nullopt) {
    controller_.move_prev_line(shift, s);
  }
  void move_next_page(bool shift, suggestion s = std::nullopt) {
    controller_.move_next_page(shift, s);
  }
  void move_prev_page(bool shift, suggestion s = std::nullopt) {
    controller_.move_prev_page(shift, s);
  }
  void move_line_start(bool shift, suggestion s = std::nullopt) {
    controller_.move_line_start(shift, s);
  }
  void move_line_end(bool shift, suggestion s = std::nullopt) {
    controller_.move_line_end(shift, s);
  }
  void move_block_start(bool shift) { controller_.move_block_start(shift); }
  void move_block_end(bool shift) { controller_.move_block_end(shift); }
  void do_mouse_press(tmvc::position p, bool control, bool shift) {
    controller_.do_mouse_press(p, control, shift);
  }
  void do_mouse_move(tmvc::position p, bool control, bool shift) {
    controller_.do_mouse_move(p, control, shift);
  }
  void do_mouse_release(tmvc::position p, bool control, bool shift) {
    controller_.do_mouse_release(p, control, shift);
  }
  void do_mouse_double_click(tmvc::position p, bool control, bool shift) {
    controller_.do_mouse_double_click(p, control, shift);
  }
  void set_viewport_height(std::uint64_t lines) { controller_.set_viewport_height(lines); }
  void set_move_pos_after_insert(bool value) { controller_.set_move_pos_after_insert(value); }

  // --- editing ---
  void do_char(wchar c);
  void do_enter(bool control, bool shift, bool alt) { controller_.do_enter(control, shift, alt); }
  void do_tab(bool control, bool shift, bool alt) { controller_.do_tab(control, shift, alt); }
  void do_backspace(bool control, bool shift, bool alt) {
    controller_.do_backspace(control, shift, alt);
  }
  void do_delete(bool control, bool shift, bool alt) { controller_.do_delete(control, shift, alt); }
  void do_insert(bool control, bool shift, bool alt) { controller_.do_insert(control, shift, alt); }
  void delete_() { controller_.do_delete(); }
  chars_type cut() { return controller_.cut(); }
  void paste(wstring_view text) { controller_.paste(text); }
  void paste(const chars_type& text) { controller_.paste(wstring_view(text.data(), text.size())); }
  tmvc::range insert(tmvc::position p, wstring_view text) {
    return controller_.insert_chars(p, text);
  }
  void erase(const tmvc::range& r) { controller_.delete_chars(r); }
  void replace(tmvc::position p, wstring_view text) { controller_.replace(p, text); }

  // --- search ---
  const tmvc::find_result_list& find(wstring text, tmvc::find_options options) {
    return controller_.find(std::move(text), options);
  }
  void find_next() { controller_.find_next(); }
  void find_prev() { controller_.find_prev(); }
  void replace(wstring_view replacement) { controller_.replace(replacement); }
  // The popups keep their places as if each match were replaced on its own.
  void replace_all(wstring_view replacement);

  // --- history ---
  bool can_undo() const { return history_.can_undo(); }
  bool can_redo() const { return history_.can_redo(); }
  void undo();
  void redo();
  tmvc::transaction<wchar> begin_transaction() {
    return tmvc::transaction<wchar>(model_, history_);
  }
  bool is_modified() const { return history_.is_modified(); }
  void set_modified(bool modified);

  // Replaces the whole text without an undo entry; popups and undo history go with the old
  // text.
  void set_plain_text(const wstring& text);

  // --- popups ---
  void add_popup(std::unique_ptr<text_popup> popup);
  // Adds a result whose text the transaction put in: undoing that entry takes the result out
  // of the text with it, and redoing brings it back under review.
  void add_result(tmvc::transaction<wchar>& made_by, std::unique_ptr<text_action_result> result);
  // A fragment that an edit took from its result: destroyed, or while undo or redo runs kept
  // with the entry, to come back with the opposite step.
  void discard_rewrite(std::uint64_t owner, std::unique_ptr<text_rewrite> rewrite);
  std::unique_ptr<text_popup> remove_popup(text_popup* popup);
  void update_popups(const tmvc::range& r, bool inserted);
  const std::vector<std::unique_ptr<text_popup>>& popups() const { return popups_; }
  text_action_result* first_action_result() const;
  bool has_action_results() const { return first_action_result() != nullptr; }
  void accept_all();
  void reject_all();

  // --- batch updates: one text_changed for a group of edits ---
  void begin_batch_update();
  void end_batch_update();
  bool in_batch_update() const { return batch_depth_ > 0; }

  // A batch update for the guard's lifetime. It ends on every path: when an exception leaves
  // the scope, the depth goes back all the same and the outermost batch still ends with
  // text_changed, so later edits are heard again.
  class batch_update {
   public:
    explicit batch_update(text_document& document);
    ~batch_update() noexcept(false);
    batch_update(const batch_update&) = delete;
    batch_update& operator=(const batch_update&) = delete;
    // Ends the batch early without text_changed: an edit that follows announces itself.
    void dismiss();

   private:
    text_document* document_;
    int exceptions_;
  };

  tmvc::basic_context_menu create_context_menu() const;

 private:
  friend void step_with_review(text_document&, tmvc::modification&, bool,
                               const std::function<void()>&);

  review_set& parking();
  void on_entry_added(tmvc::modification& entry);
  void finish_batch();
  void on_model_after_inserted(const tmvc::range& r);
  void on_model_after_erased(const tmvc::range& r);

  model_type model_;
  selection_model_type selection_;
  history_type history_;
  controller_type controller_;
  std::vector<std::unique_ptr<text_popup>> popups_;
  std::int32_t batch_depth_ = 0;
  // While undo or redo runs: where the results and fragments that its edits take go.
  review_set* parking_ = nullptr;
  // What the edit under way took, kept with the entry it makes, so that undoing the edit
  // brings it back under review.
  std::unique_ptr<review_set> edit_parking_;
  bool selection_moved_in_batch_ = false;
  std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace varnex::text
