#pragma once

#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "tmvc/position.h"
#include "tmvc/position_checks.h"
#include "tmvc/simple_text_model.h"
#include "tmvc/text_algorithms.h"
#include "tmvc/text_change.h"

namespace tmvc {

// One caret and one anchor that follow the text through the model's late signals. Neither
// ever stands inside a surrogate pair.
template <class Char>
class simple_single_selection_model {
 public:
  using model_type = basic_simple_text_model<Char>;

  boost::signals2::signal<void()> changed;

  explicit simple_single_selection_model(model_type& model) : model_(model) {
    selections_.reserve(1);
    inserted_ = model_.after_inserted_late.connect([this](const range& r) { follow_insert(r); });
    erased_ = model_.after_erased_late.connect([this](const range& r) { follow_erase(r); });
  }
  simple_single_selection_model(const simple_single_selection_model&) = delete;
  simple_single_selection_model& operator=(const simple_single_selection_model&) = delete;

  position pos() const { return pos_; }
  position anchor() const { return anchor_; }
  const std::vector<range>& selections() const { return selections_; }
  bool move_pos_after_insert() const { return move_pos_after_insert_; }
  void set_move_pos_after_insert(bool value) { move_pos_after_insert_ = value; }

  // The anchor comes first. Emits `changed` once when either differs. A position past the end
  // of the text throws std::out_of_range and changes nothing. An end inside a surrogate pair
  // moves out of it: a caret in front of the pair, a selection end so that the selection
  // takes the whole pair.
  void set_pos_and_anchor(position anchor, position pos) {
    check_position(model_, anchor);
    check_position(model_, pos);
    const bool forward = anchor < pos;
    anchor = snap_out_of_pair(model_, anchor, !forward && anchor != pos);
    pos = snap_out_of_pair(model_, pos, forward);
    if (anchor == anchor_ && pos == pos_) return;
    anchor_ = anchor;
    pos_ = pos;
    selections_.clear();
    if (pos_ != anchor_)
      selections_.push_back(pos_ < anchor_ ? range{pos_, anchor_} : range{anchor_, pos_});
    changed();
  }

 private:
  void follow_insert(const range& r) {
    const position s = r.start;
    const auto shift = [&](position p) {
      return map_position(p, text_change::insertion(r), edge_bias::after);
    };
    position pos = pos_;
    position anchor = anchor_;
    const bool moves = pos > s || (pos == s && move_pos_after_insert_);
    if (moves) {
      pos = shift(pos);
      anchor = anchor >= s ? shift(anchor) : pos;
    } else if (anchor > s) {
      anchor = pos;
    }
    set_pos_and_anchor(anchor, pos);
  }

  void follow_erase(const range& r) {
    const position s = r.start;
    const position e = r.end;
    const auto shift = [&](position p) {
      return map_position(p, text_change::erasure(r), edge_bias::before);
    };
    position pos = pos_;
    position anchor = anchor_;
    if (pos > e) {
      pos = shift(pos);
      anchor = anchor >= e ? shift(anchor) : pos;
    } else if (pos > s) {
      pos = anchor = s;
    } else if (anchor > s) {
      anchor = pos;
    }
    set_pos_and_anchor(anchor, pos);
  }

  model_type& model_;
  position pos_;
  position anchor_;
  bool move_pos_after_insert_ = true;
  std::vector<range> selections_;
  boost::signals2::scoped_connection inserted_;
  boost::signals2::scoped_connection erased_;
};

}  // namespace tmvc
