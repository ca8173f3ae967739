#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "tmvc/modification.h"

namespace tmvc {

// Undo and redo lists with a change counter: 0 is the clean (loaded or saved) state, a
// positive value counts edits since it, a negative one edits undone past it, and `unreachable`
// means no sequence of undo and redo leads back to it.
template <class Char>
class modification_history {
 public:
  using entry = std::unique_ptr<modification>;

  static constexpr std::size_t max_undo_entries = 1000;
  static constexpr std::int32_t unreachable = std::numeric_limits<std::int32_t>::max();

  boost::signals2::signal<void()> can_undo_changed;
  boost::signals2::signal<void()> can_redo_changed;
  boost::signals2::signal<void()> modified_changed;
  // A new entry, just added: listeners may keep what they need with it (its annex).
  boost::signals2::signal<void(modification&)> entry_added;

  modification_history() = default;
  modification_history(const modification_history&) = delete;
  modification_history& operator=(const modification_history&) = delete;

  void add(entry m) {
    const bool undo_was_empty = undo_list_.empty();
    const bool redo_was_empty = redo_list_.empty();
    const std::int32_t old_counter = change_counter_;
    modification& added = *m;
    undo_list_.push_back(std::move(m));
    if (undo_list_.size() > max_undo_entries) undo_list_.pop_front();
    redo_list_.clear();
    entry_added(added);
    if (change_counter_ != unreachable)
      change_counter_ = change_counter_ < 0 ? unreachable : change_counter_ + 1;
    if (undo_was_empty) can_undo_changed();
    if (!redo_was_empty) can_redo_changed();
    if (old_counter == 0) modified_changed();
  }

  // Applies the newest entry through `apply` (the edit controller's undo), then moves it to
  // the redo list. Listeners of the edit still see the lists as they were before.
  template <class Apply>
  void undo(Apply&& apply) {
    if (undo_list_.empty()) return;
    apply(*undo_list_.back());
    const std::int32_t old_counter = change_counter_;
    const bool redo_was_empty = redo_list_.empty();
    redo_list_.splice(redo_list_.end(), undo_list_, std::prev(undo_list_.end()));
    if (change_counter_ != unreachable) --change_counter_;
    if (undo_list_.empty()) can_undo_changed();
    if (redo_was_empty) can_redo_changed();
    if ((old_counter == 0) != (change_counter_ == 0)) modified_changed();
  }

  template <class Apply>
  void redo(Apply&& apply) {
    if (redo_list_.empty()) return;
    apply(*redo_list_.back());
    const std::int32_t old_counter = change_counter_;
    const bool undo_was_empty = undo_list_.empty();
    undo_list_.splice(undo_list_.end(), redo_list_, std::prev(redo_list_.end()));
    if (change_counter_ != unreachable) ++change_counter_;
    if (undo_was_empty) can_undo_changed();
    if (redo_list_.empty()) can_redo_changed();
    if ((old_counter == 0) != (change_counter_ == 0)) modified_changed();
  }

  // Marks the current text as the clean state. Returns whether the counter changed.
  bool clear_change_counter() {
    if (change_counter_ == 0) return false;
    change_counter_ = 0;
    return true;
  }

  // Drops every entry, for a text that the entries no longer fit. A modified state stays
  // modified, but no undo or redo can reach the clean state any more.
  void clear() {
    const bool had_undo = !undo_list_.empty();
    const bool had_redo = !redo_list_.empty();
    redo_list_.clear();
    undo_list_.clear();
    if (change_counter_ != 0) change_counter_ = unreachable;
    if (had_undo) can_undo_changed();
    if (had_redo) can_redo_changed();
  }

  bool can_undo() const { return !undo_list_.empty(); }
  bool can_redo() const { return !redo_list_.empty(); }
  bool is_modified() const { return change_counter_ != 0; }
  std::int32_t change_counter() const { return change_counter_; }
  std::size_t undo_size() const { return undo_list_.size(); }
  std::size_t redo_size() const { return redo_list_.size(); }

  ~modification_history() {
    redo_list_.clear();
    undo_list_.clear();
  }

 private:
  std::list<entry> undo_list_;
  std::list<entry> redo_list_;
  std::int32_t change_counter_ = 0;
};

}  // namespace tmvc
