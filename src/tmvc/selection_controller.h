/*
 * Turns key and mouse commands into anchor and caret positions, and keeps the matches of a search
 * in step with the text. A move works out its target from the model and the current caret, then
 * goes through move_to to select_text_impl, which writes the pair to the selection model. Line
 * moves share a remembered column, which edits and horizontal moves reset to 0. The constructor
 * subscribes to the model's change signals, so the match list follows edits without being asked;
 * find fills that list, and find_next and find_prev select from it.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "tmvc/char_class.h"
#include "tmvc/position.h"
#include "tmvc/selection_model.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_algorithms.h"
#include "tmvc/text_change.h"
#include "tmvc/text_search.h"

namespace tmvc {

// Refers to a selection model that it does not own; the model must outlive the controller.
template <class Char>
class single_selection_controller_base {
 public:
  using selection_model_type = simple_single_selection_model<Char>;

  explicit single_selection_controller_base(selection_model_type& selection)
      : selection_(selection) {}

  selection_model_type& selection() { return selection_; }
  const selection_model_type& selection() const { return selection_; }

  // A pair equal to the current one is not written again, so repeated moves to the same place
  // leave the selection model untouched.
  void select_text_impl(position anchor, position pos) {
    if (selection_.anchor() == anchor && selection_.pos() == pos) return;
    selection_.set_pos_and_anchor(anchor, pos);
  }

 private:
  selection_model_type& selection_;
};

template <class Char>
class single_edit_controller : public single_selection_controller_base<Char> {
 public:
  using single_selection_controller_base<Char>::single_selection_controller_base;
};

// Caret movement and the search state of one editor.
template <class Char>
class std_selection_controller : public single_edit_controller<Char> {
 public:
  using model_type = basic_simple_text_model<Char>;
  using selection_model_type = simple_single_selection_model<Char>;
  using string_type = std::basic_string<Char>;
  using suggestion = std::optional<position>;

  // Each slot first drops the remembered column, because the caret's line may have changed under
  // it, and then hands the search the extent of the change so that it can correct its matches.
  std_selection_controller(model_type& model, selection_model_type& selection)
      : single_edit_controller<Char>(selection), model_(model) {
    inserted_ = model_.after_inserted.connect([this](const range& r) {
      remembered_column_ = 0;
      search_.update(model_, text_change::insertion(r));
    });
    erased_ = model_.after_erased.connect([this](const range& r) {
      remembered_column_ = 0;
      search_.update(model_, text_change::erasure(r));
    });
    // Old and new end are both r.end, so the search is told of a change that moves no text behind
    // it.
    replaced_ = model_.after_replaced.connect([this](const range& r) {
      remembered_column_ = 0;
      search_.update(model_, {r.start, r.end, r.end});
    });
  }
  // The connected slots capture this, so the object must stay at one address.
  std_selection_controller(const std_selection_controller&) = delete;
  std_selection_controller& operator=(const std_selection_controller&) = delete;

  position pos() const { return this->selection().pos(); }
  position anchor_pos() const { return this->selection().anchor(); }
  bool has_selection() const { return pos() != anchor_pos(); }
  // Puts the two ends in text order: anchor (3,5) with caret (1,2) gives (1,2) to (3,5). Without a
  // selection the range is empty and lies at the caret.
  range selected_range() const {
    const position a = anchor_pos();
    const position p = pos();
    return a < p ? range{a, p} : range{p, a};
  }
  std::uint64_t remembered_column() const { return remembered_column_; }
  bool mouse_selecting() const { return mouse_selecting_; }

  // The number of lines a page move steps; with 0, page moves stay on their line.
  void set_viewport_height(std::uint64_t lines) { viewport_height_ = lines; }
  void set_move_pos_after_insert(bool value) { this->selection().set_move_pos_after_insert(value); }

  // Places the caret and, unless extending, the anchor with it.
  void move_to(position p, bool extend) { this->select_text_impl(extend ? anchor_pos() : p, p); }

  // False at the end of a line, where there is no character to read. The line itself must exist.
  bool is_word_char_at(position p) const {
    return p.column < model_.line_size(p.line) && impl::is_word_char(model_.char_at(p));
  }

  // --- character moves: a surrogate pair is one character ---
  void do_left(bool control, bool shift, bool /*alt*/, suggestion suggested = std::nullopt) {
    // A suggested place wins over control. Without either, the step starts at the caret even when
    // text is selected: anchor column 2 and caret column 5 in plain letters give column 4, not the
    // selection's left edge.
    remembered_column_ = 0;
    if (suggested) return move_to(*suggested, shift);
    if (control) return move_prev_word(shift);
    move_to(prev_char_pos(model_, pos()), shift);
  }

  void do_right(bool control, bool shift, bool /*alt*/, suggestion suggested = std::nullopt) {
    remembered_column_ = 0;
    if (suggested) return move_to(*suggested, shift);
    if (control) return move_next_word(shift);
    move_to(next_char_pos(model_, pos()), shift);
  }

  // Unlike the sideways moves, this leaves the remembered column alone, since move_prev_line needs
  // it.
  void do_up(bool, bool shift, bool, suggestion suggested = std::nullopt) {
    move_prev_line(shift, suggested);
  }
  void do_down(bool, bool shift, bool, suggestion suggested = std::nullopt) {
    move_next_line(shift, suggested);
  }
  void do_page_up(bool, bool shift, bool, suggestion suggested = std::nullopt) {
    move_prev_page(shift, suggested);
  }
  void do_page_down(bool, bool shift, bool, suggestion suggested = std::nullopt) {
    move_next_page(shift, suggested);
  }
  void do_home(bool, bool shift, bool) { move_block_start(shift); }
  void do_end(bool, bool shift, bool) { move_block_end(shift); }

  // --- word moves: never cross a line except at a line boundary ---
  void move_next_word(bool shift) {
    remembered_column_ = 0;
    position p = pos();
    const std::uint64_t size = model_.line_size(p.line);
    // At the line end the move goes to the start of the next line and no further. At the end of
    // the text nothing is written, so a selection stays even without shift.
    if (p.column >= size) {
      if (p.line + 1 >= model_.lines_size()) return;
      return move_to({p.line + 1, 0}, shift);
    }
    const auto line = model_.line_view(p.line);
    std::uint64_t c = p.column;
    // Skips the run under the caret, either word characters or other non-space characters, and
    // then the spaces behind it. In "foo  bar" column 0 leads to 3 and then 5; in "a+b" it stops
    // at 1. A caret already on a space skips only spaces.
    if (!impl::is_space(line[c])) {
      if (impl::is_word_char(line[c])) {
        while (c < size && impl::is_word_char(line[c]))
          ++c;
      } else {
        while (c < size && is_other(line[c]))
          ++c;
      }
    }
    while (c < size && impl::is_space(line[c]))
      ++c;
    move_to({p.line, c}, shift);
  }

  void move_prev_word(bool shift) {
    remembered_column_ = 0;
    position p = pos();
    if (p.column == 0) {
      if (p.line == 0) return;
      return move_to({p.line - 1, model_.line_size(p.line - 1)}, shift);
    }
    const auto line = model_.line_view(p.line);
    // Keeps the index c - 1 inside the line view.
    std::uint64_t c = std::min<std::uint64_t>(p.column, line.size());
    // The reverse order of move_next_word: spaces first, then one run, so the caret lands on the
    // start of a word. In "foo  bar" column 8 leads to 5, and column 5 goes over the spaces to 3
    // and then to 0.
    while (c > 0 && impl::is_space(line[c - 1]))
      --c;
    if (c > 0) {
      if (impl::is_word_char(line[c - 1])) {
        while (c > 0 && impl::is_word_char(line[c - 1]))
          --c;
      } else {
        while (c > 0 && is_other(line[c - 1]))
          --c;
      }
    }
    move_to({p.line, c}, shift);
  }

  // --- vertical moves ---
  void move_prev_line(bool shift, suggestion suggested = std::nullopt) {
    // A suggested place is fitted into the text first, and the remembered column stays as it is.
    if (suggested) return move_to(clamp_line(*suggested), shift);
    const position p = pos();
    if (p.line == 0) return;
    vertical_to(p.line - 1, shift);
  }

  void move_next_line(bool shift, suggestion suggested = std::nullopt) {
    if (suggested) return move_to(clamp_line(*suggested), shift);
    const position p = pos();
    if (p.line + 1 >= model_.lines_size()) return;
    vertical_to(p.line + 1, shift);
  }

  void move_prev_page(bool shift, suggestion suggested = std::nullopt) {
    if (suggested) return move_to(*suggested, shift);
    const position p = pos();
    const std::uint64_t line = p.line < viewport_height_ ? 0 : p.line - viewport_height_;
    page_to(line, shift);
  }

  void move_next_page(bool shift, suggestion suggested = std::nullopt) {
    if (suggested) return move_to(*suggested, shift);
    const position p = pos();
    const std::uint64_t n = model_.lines_size();
    const std::uint64_t h = viewport_height_;
    const std::uint64_t line = (n >= h && p.line < n - h) ? p.line + h : n - 1;
    page_to(line, shift);
  }

  // --- line ends (a block is a text line; a line is the view's visual line) ---
  void move_block_start(bool shift) {
    remembered_column_ = 0;
    const position target{pos().line, 0};
    if (shift) {
      // Extending from column 0 changes nothing. Without shift the move still goes on, because it
      // has to drop a selection.
      if (pos().column == 0) return;
      return move_to(target, true);
    }
    move_to(target, false);
  }

  void move_block_end(bool shift) {
    remembered_column_ = 0;
    move_to({pos().line, model_.line_size(pos().line)}, shift);
  }

  // Only the caller knows where a visual line begins; without its suggestion the whole text line
  // counts as one.
  void move_line_start(bool shift, suggestion suggested = std::nullopt) {
    if (suggested) {
      remembered_column_ = 0;
      return move_to(*suggested, shift);
    }
    move_block_start(shift);
  }

  void move_line_end(bool shift, suggestion suggested = std::nullopt) {
    if (suggested) {
      remembered_column_ = 0;
      return move_to(*suggested, shift);
    }
    move_block_end(shift);
  }

  // --- selecting ---
  void select_all() {
    remembered_column_ = 0;
    // Collapsing to the start first means that the second call writes the full selection even if
    // everything was selected already, unless the text is empty.
    this->select_text_impl({0, 0}, {0, 0});
    this->select_text_impl({0, 0}, impl::end_of_text(model_));
  }

  void select_text(position anchor, position pos) {
    remembered_column_ = 0;
    this->select_text_impl(anchor, pos);
  }

  // --- mouse: a position inside a surrogate pair stands in front of the pair ---
  void do_mouse_press(position p, bool, bool) {
    p = snap_out_of_pair(model_, p, false);
    // From here until the release, mouse moves extend the selection from the anchor set below.
    mouse_selecting_ = true;
    remembered_column_ = 0;
    this->select_text_impl(p, p);
  }

  void do_mouse_move(position p, bool, bool) {
    // Checked before the flag, so a position outside the text throws even when no drag is going
    // on.
    check_position(model_, p);
    if (!mouse_selecting_) return;
    remembered_column_ = 0;
    move_to(p, true);
  }

  void do_mouse_release(position p, bool, bool) {
    // The position is only checked; the caret stays where the last press or move put it. A throw
    // here leaves the drag on.
    check_position(model_, p);
    mouse_selecting_ = false;
  }

  void do_mouse_double_click(position p, bool, bool) {
    p = snap_out_of_pair(model_, p, false);
    mouse_selecting_ = true;
    remembered_column_ = 0;
    const std::uint64_t size = model_.line_size(p.line);
    // Behind the last character there is no run to select, so only the caret is placed.
    if (p.column >= size) return this->select_text_impl(p, p);
    const auto line = model_.line_view(p.line);
    // The selection grows both ways over characters of the same kind, never past the line: in "ab
    // cd" a double click at column 2 selects columns 2 to 4, the two spaces.
    const int kind = char_kind(line[p.column]);
    std::uint64_t start = p.column;
    std::uint64_t end = p.column + 1;
    while (start > 0 && char_kind(line[start - 1]) == kind)
      --start;
    while (end < size && char_kind(line[end]) == kind)
      ++end;
    this->select_text_impl({p.line, start}, {p.line, start});
    this->select_text_impl({p.line, start}, {p.line, end});
  }

  // --- search ---
  const find_result_list& find(string_type text, find_options options) {
    // The returned reference is to the search's own list, so later edits and searches change what
    // the caller sees through it.
    search_.set(model_, std::move(text), options);
    return search_.results();
  }
  const find_result_list& find_results() const { return search_.results(); }
  // Recomputes the matches from the whole text (edits keep them up to date on their own).
  void update_find_results() { search_.rescan(model_); }
  const text_search<Char>& search() const { return search_; }

  void find_next() {
    const auto& results = search_.results();
    if (results.empty()) return;
    // Starting from the later end of the selection steps past a selected match yet still finds one
    // that touches it: with matches at columns 0-2 and 2-4 and the first selected, the search from
    // 2 picks the second. After the last match it wraps to the first.
    const position c = std::max(pos(), anchor_pos());
    auto it = std::lower_bound(results.begin(), results.end(), c,
                               [](const range& r, position p) { return r.start < p; });
    select_match(it == results.end() ? results.front() : *it);
  }

  void find_prev() {
    const auto& results = search_.results();
    if (results.empty()) return;
    // Looks for the last match that ends at or before the earlier end of the selection. With
    // matches at 0-2, 2-4 and 6-8 and the last one selected, the first end beyond 6 is 8, so the
    // one before it, 2-4, is taken. If there is none, it wraps to the last match.
    const position s = std::min(pos(), anchor_pos());
    // Matches do not overlap, so their ends are ordered like their starts.
    auto it = std::upper_bound(results.begin(), results.end(), s,
                               [](position p, const range& r) { return p < r.end; });
    select_match(it == results.begin() ? results.back() : *std::prev(it));
  }

 protected:
  void forget_remembered_column() { remembered_column_ = 0; }

  // The anchor goes to the start and the caret to the end of the match.
  void select_match(const range& match) {
    remembered_column_ = 0;
    this->select_text_impl(match.start, match.end);
  }

  model_type& model() { return model_; }
  const model_type& model() const { return model_; }

 private:
  static bool is_other(Char c) { return !impl::is_word_char(c) && !impl::is_space(c); }
  // The numbers serve only to be compared for equality; 2 takes whatever is neither a word
  // character nor a space.
  static int char_kind(Char c) {
    if (impl::is_word_char(c)) return 0;
    if (impl::is_space(c)) return 1;
    return 2;
  }

  position clamp_line(position p) const {
    // Needs a text of at least one line, or the subtraction would wrap. The line is limited before
    // the column, whose limit depends on the line chosen.
    const std::uint64_t last = model_.lines_size() - 1;
    p.line = std::min(p.line, last);
    p.column = std::min(p.column, model_.line_size(p.line));
    return p;
  }

  void vertical_to(std::uint64_t line, bool shift) {
    // Only the first of several line moves stores the column, so passing a short line does not
    // lose it: from column 8 over a line of length 3 the caret goes to 3, then back to 8 on a
    // longer line. A caret at column 0 stores 0 again, which gives the same result.
    if (remembered_column_ == 0) remembered_column_ = pos().column;
    move_to({line, std::min(remembered_column_, model_.line_size(line))}, shift);
  }

  void page_to(std::uint64_t line, bool shift) {
    // A page move keeps no memory: once a short line has cut column 8 to 3, the next page starts
    // from 3.
    remembered_column_ = 0;
    move_to({line, std::min(pos().column, model_.line_size(line))}, shift);
  }

  bool mouse_selecting_ = false;
  std::uint64_t viewport_height_ = 1;
  // Not owned; must stay alive as long as the controller uses it.
  model_type& model_;
  // 0 also means that nothing is remembered.
  std::uint64_t remembered_column_ = 0;
  text_search<Char> search_;
  // Declared after search_, so the connections are cut before the search state that their slots
  // use is destroyed.
  boost::signals2::scoped_connection inserted_;
  boost::signals2::scoped_connection erased_;
  boost::signals2::scoped_connection replaced_;
};

}  // namespace tmvc
