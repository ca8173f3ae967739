#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tmvc/modification.h"
#include "tmvc/modification_history.h"
#include "tmvc/selection_controller.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_algorithms.h"
#include "tmvc/text_change.h"
#include "tmvc/transaction.h"

namespace tmvc {

// The index of the last character before min(limit, line length) that is neither a space nor a
// tab, or none.
template <class Char>
std::optional<std::uint64_t> find_last_not_space_tab(std::basic_string_view<Char> line,
                                                     std::uint64_t limit) {
  std::uint64_t i = std::min<std::uint64_t>(limit, line.size());
  while (i > 0) {
    --i;
    if (line[i] != Char(' ') && line[i] != Char('\t')) return i;
  }
  return std::nullopt;
}

// Keystrokes and clipboard actions turned into edits of the model, recorded in the history.
template <class Char>
class std_edit_controller : public std_selection_controller<Char> {
 public:
  using model_type = basic_simple_text_model<Char>;
  using history_type = modification_history<Char>;
  using selection_model_type = simple_single_selection_model<Char>;
  using string_type = std::basic_string<Char>;
  using string_view_type = std::basic_string_view<Char>;
  using chars_type = std::vector<Char>;

  std_edit_controller(model_type& model, selection_model_type& selection, history_type& history)
      : std_selection_controller<Char>(model, selection), model_(model), history_(history) {}

  bool use_spaces() const { return use_spaces_; }
  std::uint32_t tab_width() const { return tab_width_; }
  bool is_overwrite_mode() const { return overwrite_mode_; }
  bool record_history() const { return record_history_; }
  history_type& history() { return history_; }

  // --- basic edits ---
  range insert_chars(position p, string_view_type chars) {
    const range r = model_insert(model_, p, chars);
    if (record_history_ && !chars.empty())
      history_.add(
          std::make_unique<insert_modification<Char>>(r, chars_type(chars.begin(), chars.end())));
    return r;
  }
  range insert_chars(position p, const chars_type& chars) {
    return insert_chars(p, string_view_type(chars.data(), chars.size()));
  }

  // Replaces the selection with the characters.
  range insert_chars(string_view_type chars) {
    delete_chars(this->selected_range());
    return insert_chars(this->pos(), chars);
  }
  range insert_chars(const chars_type& chars) {
    return insert_chars(string_view_type(chars.data(), chars.size()));
  }

  void delete_chars(const range& r) {
    check_range(model_, r);
    if (r.empty()) return;
    chars_type erased;
    if (record_history_) erased = characters_vector(model_, r);
    model_erase(model_, r);
    if (record_history_)
      history_.add(std::make_unique<erase_modification<Char>>(r, std::move(erased)));
  }

  // Overwrites characters on one line, whole characters only: a surrogate pair counts as one
  // character overwritten, and a position inside a pair throws std::invalid_argument.
  void replace(position p, string_view_type chars) {
    model_.check_overwrite(p, chars);
    if (splits_surrogate_pair(model_, p))
      throw std::invalid_argument("tmvc: an overwrite cannot start inside a surrogate pair");
    if (chars.empty()) return;
    const std::uint64_t size = model_.line_size(p.line);
    const std::uint64_t to = std::min<std::uint64_t>(p.column + chars.size(), size);
    const position end = snap_out_of_pair(model_, position{p.line, to}, true);
    // The written characters end inside a pair: its other half goes too.
    const auto nothing_between = [] {};
    if (end.column != to) return overwrite_range({p, end}, chars, nothing_between, false);
    chars_type old_chars;
    if (record_history_) {
      const auto line = model_.line_view(p.line);
      old_chars.assign(line.begin() + static_cast<std::ptrdiff_t>(p.column),
                       line.begin() + static_cast<std::ptrdiff_t>(to));
    }
    model_replace(model_, p, chars);
    if (record_history_) {
      const range r{p, advance_pos(model_, p, chars.size())};
      history_.add(std::make_unique<replace_modification<Char>>(
          r, std::move(old_chars), chars_type(chars.begin(), chars.end())));
    }
  }

  void do_delete() {
    if (this->has_selection()) return delete_chars(this->selected_range());
    const position p = this->pos();
    if (p == impl::end_of_text(model_)) return;
    delete_chars({p, next_char_pos(model_, p)});
  }

  // --- keys ---

  // Whether typing now overwrites the character at the caret.
  // Whether typing c replaces the character at the caret. A line break never overwrites: it
  // would split the line under the caret instead of standing in one column.
  bool overwrites_at_caret(Char c) const {
    return overwrite_mode_ && !this->has_selection() && c != Char('\n') && c != Char('\r') &&
           c != Char(0x2029) && this->pos().column < model_.line_size(this->pos().line);
  }

  void do_char(Char c) {
    if (overwrites_at_caret(c)) return overwrite_char(c, [] {});
    if (c == Char('}')) outdent_before_closing_brace();
    const Char one[1] = {c};
    insert_chars(string_view_type(one, 1));
  }

  // Overwrite typing: the character at the caret (both halves of a surrogate pair) is replaced
  // by c. between_halves runs after the erase and before the insert.
  template <typename BetweenHalves>
  void overwrite_char(Char c, BetweenHalves&& between_halves) {
    const position p = this->pos();
    const Char one[1] = {c};
    overwrite_range({p, next_char_pos(model_, p)}, string_view_type(one, 1),
                    std::forward<BetweenHalves>(between_halves), true);
  }

  void do_enter(bool, bool, bool) {
    // The selection is taken before a blank caret line is emptied; emptying it would collapse
    // the selection and leave the selected text in place.
    range selected = this->selected_range();
    const std::optional<range> cleared = remove_all_spaces_current_line();
    if (cleared) {
      const text_change change = text_change::erasure(*cleared);
      selected = {map_position(selected.start, change, edge_bias::before),
                  map_position(selected.end, change, edge_bias::before)};
    }
    const position start = selected.start;
    const std::uint64_t l = start.line;
    const std::uint64_t k = start.column;

    const bool text_before = find_last_not_space_tab(model_.line_view(l), k).has_value();
    const std::uint64_t search_from = text_before ? l : (l == 0 ? 0 : l - 1);
    string_type inserted(1, Char('\n'));
    const std::optional<std::uint64_t> source = find_indent_line(search_from);
    if (source) {
      const auto line = model_.line_view(*source);
      inserted += leading_indent(line);
      const std::uint64_t limit = *source == l ? k : line.size();
      const auto last = find_last_not_space_tab(line, limit);
      if (last && line[*last] == Char('{')) inserted += indent_text();
    }
    delete_chars(selected);
    insert_chars(this->pos(), string_view_type(inserted));
  }

  void do_tab(bool, bool shift, bool) {
    transaction<Char> t(model_, history_);
    const position anchor = this->anchor_pos();
    const position caret = this->pos();
    const range sel = this->selected_range();
    const bool block = sel.start.line != sel.end.line ||
                       (sel.start.column == 0 && sel.end.column == model_.line_size(sel.end.line) &&
                        sel.end.column > 0);
    if (block) {
      if (!shift) {
        const string_type indent = indent_text();
        for (std::uint64_t line = sel.start.line; line <= sel.end.line; ++line)
          t.insert_characters({line, 0}, string_view_type(indent));
        const std::uint64_t k = indent.size();
        if (anchor.line != caret.line) {
          this->select_text_impl({anchor.line, anchor.column + k}, {caret.line, caret.column + k});
        } else if (caret.column > 0) {
          this->select_text_impl({anchor.line, 0}, {caret.line, caret.column + k});
        } else {
          this->select_text_impl({anchor.line, anchor.column + k}, {caret.line, 0});
        }
      } else {
        std::uint64_t removed_anchor = 0;
        std::uint64_t removed_caret = 0;
        for (std::uint64_t line = sel.start.line; line <= sel.end.line; ++line) {
          const auto text = model_.line_view(line);
          std::uint64_t n = 0;
          if (!text.empty() && text[0] == Char('\t')) {
            n = 1;
          } else {
            while (n < text.size() && n < tab_width_ && text[n] == Char(' '))
              ++n;
          }
          t.erase_characters({{line, 0}, {line, n}});
          if (line == anchor.line) removed_anchor = n;
          if (line == caret.line) removed_caret = n;
        }
        const auto less = [](std::uint64_t c, std::uint64_t n) { return c > n ? c - n : 0; };
        this->select_text_impl({anchor.line, less(anchor.column, removed_anchor)},
                               {caret.line, less(caret.column, removed_caret)});
      }
      return;
    }
    if (shift) {
      if (this->has_selection()) return t.erase_characters(sel);
      const position p = caret;
      if (p.column == 0) return;
      const auto line = model_.line_view(p.line);
      if (line[p.column - 1] == Char('\t')) return t.erase_characters({{p.line, p.column - 1}, p});
      if (tab_width_ == 0) return;
      const std::uint64_t c = p.column;
      const std::uint64_t rest = c % tab_width_;
      const std::uint64_t target = rest == 0 ? c - tab_width_ : c - rest;
      std::uint64_t from = c;
      while (from > target && line[from - 1] == Char(' '))
        --from;
      return t.erase_characters({{p.line, from}, p});
    }
    t.erase_characters(sel);
    string_type indent(1, Char('\t'));
    if (use_spaces_) {
      const std::uint64_t c = this->pos().column;
      indent.assign(tab_width_ == 0 ? 0 : tab_width_ - c % tab_width_, Char(' '));
    }
    t.insert_characters(this->pos(), string_view_type(indent));
  }

  void do_backspace(bool control, bool, bool) {
    if (control) {
      if (!this->has_selection()) this->move_prev_word(true);
      if (this->has_selection()) delete_chars(this->selected_range());
      return;
    }
    if (this->has_selection()) return delete_chars(this->selected_range());
    const position p = this->pos();
    if (p == position{0, 0}) return;
    delete_chars({prev_char_pos(model_, p), p});
  }

  void do_delete(bool control, bool, bool) {
    if (!control) return do_delete();
    if (!this->has_selection()) this->move_next_word(true);
    if (this->has_selection()) delete_chars(this->selected_range());
  }

  void do_insert(bool control, bool shift, bool) {
    if (!control && !shift) overwrite_mode_ = !overwrite_mode_;
  }

  // --- clipboard ---
  bool can_copy() const { return this->has_selection(); }
  bool can_cut() const { return this->has_selection(); }
  bool can_delete() const { return this->has_selection(); }

  chars_type copy() const {
    if (!this->has_selection()) return {};
    return characters_vector(model_, this->selected_range());
  }

  chars_type cut() {
    chars_type out = copy();
    do_delete();
    return out;
  }

  void paste(string_view_type text) { insert_chars(text); }

  // --- find and replace ---

  // Replaces the selected match and selects the next one; without a selected match it only
  // steps to the next match.
  void replace(string_view_type replacement) {
    const auto& results = this->find_results();
    const range r = this->selected_range();
    auto it = std::lower_bound(results.begin(), results.end(), r.start,
                               [](const range& m, position p) { return m.start < p; });
    if (it == results.end() || *it != r) return this->find_next();
    {
      transaction<Char> t(model_, history_);
      t.erase_characters(r);
      const range inserted = t.insert_characters(r.start, replacement);
      this->select_text_impl(inserted.end, inserted.end);
      this->forget_remembered_column();
    }
    const auto& after = this->find_results();
    if (after.empty()) return;
    const position c = this->pos();
    auto next = std::lower_bound(after.begin(), after.end(), c,
                                 [](const range& m, position p) { return m.start < p; });
    this->select_match(next == after.end() ? after.front() : *next);
  }

  // Replaces every match as one undo entry, last match first so the earlier ones keep their
  // places. Matches joined by a line (one ends on the line where the next starts) are replaced
  // by one erase and one insert of the stretch from the first one's start to the last one's
  // end, so a line with many matches is built once, not once for each match. The untouched
  // text between them is erased and inserted again, which would drag whatever stands in it to
  // the stretch's ends: so a stretch never takes in the caret, the anchor or one of `marks`
  // (positions the caller's own marks hang on, such as the ends of popups). Everything outside
  // the matches then ends where replacing match by match puts it. Marks are few: each join
  // costs one search among them.
  void replace_all(string_view_type replacement, std::vector<position> marks = {}) {
    const std::vector<range> matches = this->find_results().to_vector();
    if (matches.empty()) return;
    std::sort(marks.begin(), marks.end());
    const bool caret_follows = this->selection().move_pos_after_insert();
    // Whether a mark lies in [from, to].
    const auto marked = [&marks](position from, position to) {
      const auto it = std::lower_bound(marks.begin(), marks.end(), from);
      return it != marks.end() && *it <= to;
    };
    // Where the caret and the anchor stand now (the stretches behind them may have moved them).
    // The anchor may stand at a stretch's ends, and so may the caret, but for one that stays in
    // front of inserts at a stretch's end: match by match it would fall through the matches
    // that touch there, one by one. One that follows inserts at a stretch's start is fixed below.
    position caret = this->pos();
    position anchor = this->anchor_pos();
    const auto holds = [&](position from, position to) {
      return (from < anchor && anchor < to) ||
             (from < caret && (caret < to || (caret == to && !caret_follows)));
    };
    const auto joins = [&](const range& before, const range& after) {
      return before.end.line == after.start.line && !marked(before.start, after.end) &&
             !holds(before.start, after.end);
    };
    transaction<Char> t(model_, history_);
    string_type text;
    for (std::size_t last = matches.size(); last > 0;) {
      std::size_t first = last - 1;
      while (first > 0 && joins(matches[first - 1], matches[first]))
        --first;
      text.clear();
      for (std::size_t k = first; k < last; ++k) {
        if (k > first)
          impl::for_each_chunk(model_, {matches[k - 1].end, matches[k].start},
                               [&](string_view_type chunk) { text.append(chunk); });
        text.append(replacement);
      }
      const range stretch{matches[first].start, matches[last - 1].end};
      const bool caret_at_start = caret == stretch.start;
      t.erase_characters(stretch);
      t.insert_characters(stretch.start, string_view_type(text));
      // Replacing match by match, a caret at the first match's start stops behind its
      // replacement, not behind the stretch; the selection collapses either way.
      if (caret_follows && caret_at_start)
        place_at(advance_pos(model_, stretch.start, replacement.size()));
      caret = this->pos();
      anchor = this->anchor_pos();
      last = first;
    }
  }

  // --- undo and redo ---
  void perform_undo(modification& m) {
    recording_off guard(*this);
    undo_one(m);
  }

  void perform_redo(modification& m) {
    recording_off guard(*this);
    redo_one(m);
  }

  // --- supporting operations ---

  // Empties the caret's line when it holds only spaces and tabs; returns the erased range.
  std::optional<range> remove_all_spaces_current_line() {
    const std::uint64_t l = this->pos().line;
    const auto line = model_.line_view(l);
    if (line.empty() || !is_blank(line)) return std::nullopt;
    const range r{{l, 0}, {l, line.size()}};
    delete_chars(r);
    return r;
  }

  // The leading indentation of the nearest non-blank line at or above `from`.
  string_type find_indent_chars(std::uint64_t from) const {
    const auto line = find_indent_line(from);
    return line ? string_type(leading_indent(model_.line_view(*line))) : string_type();
  }

 private:
  struct recording_off {
    explicit recording_off(std_edit_controller& c) : c_(c), was_(c.record_history_) {
      c_.record_history_ = false;
    }
    ~recording_off() { c_.record_history_ = was_; }
    std_edit_controller& c_;
    bool was_;
  };

  // Replaces the characters of `old_range` (on one line) by `chars` as an erase and an insert,
  // so that every listener of text changes sees it, and as one undo entry. between_halves runs
  // after the erase and before the insert; with move_caret the caret ends behind the new text.
  template <typename BetweenHalves>
  void overwrite_range(const range& old_range, string_view_type chars,
                       BetweenHalves&& between_halves, bool move_caret) {
    chars_type old_chars = characters_vector(model_, old_range);
    range written;
    {
      recording_off guard(*this);
      delete_chars(old_range);
      between_halves();
      written = insert_chars(old_range.start, chars);
    }
    if (move_caret) {
      this->select_text_impl(written.end, written.end);
      this->forget_remembered_column();
    }
    if (record_history_)
      history_.add(std::make_unique<replace_modification<Char>>(
          written, std::move(old_chars), chars_type(chars.begin(), chars.end())));
  }

  static bool is_blank(string_view_type line) {
    return std::all_of(line.begin(), line.end(),
                       [](Char c) { return c == Char(' ') || c == Char('\t'); });
  }

  static string_view_type leading_indent(string_view_type line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == Char(' ') || line[n] == Char('\t')))
      ++n;
    return line.substr(0, n);
  }

  std::optional<std::uint64_t> find_indent_line(std::uint64_t from) const {
    for (std::uint64_t line = from + 1; line-- > 0;)
      if (!is_blank(model_.line_view(line))) return line;
    return std::nullopt;
  }

  string_type indent_text() const {
    return use_spaces_ ? string_type(tab_width_, Char(' ')) : string_type(1, Char('\t'));
  }

  // Typing '}' on a blank line removes one indentation level relative to the block above.
  void outdent_before_closing_brace() {
    if (this->has_selection()) return;
    const position p = this->pos();
    if (p.line == 0) return;
    const auto line = model_.line_view(p.line);
    if (p.column != line.size() || line.empty() || !is_blank(line)) return;
    const string_type w = find_indent_chars(p.line - 1);
    if (line.size() < w.size() || line.substr(0, w.size()) != string_view_type(w)) return;
    if (line.back() == Char('\t')) return delete_chars({{p.line, p.column - 1}, p});
    if (tab_width_ == 0 || line.size() < tab_width_) return;
    const auto tail = line.substr(line.size() - tab_width_);
    if (std::all_of(tail.begin(), tail.end(), [](Char ch) { return ch == Char(' '); }))
      delete_chars({{p.line, p.column - tab_width_}, p});
  }

  void select_range(const range& r) {
    this->forget_remembered_column();
    this->select_text_impl(r.start, r.end);
  }

  void place_at(position p) {
    this->forget_remembered_column();
    this->select_text_impl(p, p);
  }

  void undo_one(modification& m) {
    if (auto* ins = dynamic_cast<insert_modification<Char>*>(&m)) {
      select_range(ins->range);
      delete_chars(ins->range);
    } else if (auto* era = dynamic_cast<erase_modification<Char>*>(&m)) {
      place_at(era->range.start);
      insert_chars(era->range.start, era->chars);
    } else if (auto* rep = dynamic_cast<replace_modification<Char>*>(&m)) {
      select_range(rep->range);
      delete_chars(rep->range);
      insert_chars(rep->range.start, rep->old_chars);
    } else if (auto* group = dynamic_cast<modification_group*>(&m)) {
      for (auto it = group->items.rbegin(); it != group->items.rend(); ++it)
        undo_one(**it);
    }
  }

  void redo_one(modification& m) {
    if (auto* ins = dynamic_cast<insert_modification<Char>*>(&m)) {
      place_at(ins->range.start);
      insert_chars(ins->range.start, ins->chars);
    } else if (auto* era = dynamic_cast<erase_modification<Char>*>(&m)) {
      select_range(era->range);
      delete_chars(era->range);
    } else if (auto* rep = dynamic_cast<replace_modification<Char>*>(&m)) {
      select_range(rep->old_range());
      delete_chars(rep->old_range());
      insert_chars(rep->range.start, rep->new_chars);
    } else if (auto* group = dynamic_cast<modification_group*>(&m)) {
      for (auto& item : group->items)
        redo_one(*item);
    }
  }

  model_type& model_;
  history_type& history_;
  bool use_spaces_ = false;
  std::uint32_t tab_width_ = 4;
  bool overwrite_mode_ = false;
  bool record_history_ = true;
};

// Free forms of the search operations.
template <class Char>
const find_result_list& find(std_selection_controller<Char>& c, std::basic_string<Char> text,
                             find_options options) {
  return c.find(std::move(text), options);
}

template <class Char>
void replace(std_edit_controller<Char>& c, std::basic_string_view<Char> replacement) {
  c.replace(replacement);
}

template <class Char>
void replace_all(std_edit_controller<Char>& c, std::basic_string_view<Char> replacement) {
  c.replace_all(replacement);
}

}  // namespace tmvc
