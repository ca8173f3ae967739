/*
 * Applies edits to an ordered list of actions at once, sends the content off through save(), and
 * settles each edit when the answer arrives. An edit leaves a record of how to take it back, owned
 * by the completion handed to save() and seen by the list only through a weak pointer. Success
 * confirms the current revision if nothing has changed since; failure runs the record's undo.
 * Records that point at an action forget it before it leaves the list, so a late failure cannot
 * reach a destroyed object.
 */
#include "actions/text_action_list.h"

#include <algorithm>
#include <utility>

namespace varnex {

// How to take one change back. A deletion parks the action itself in `removed`, so a failed save
// puts the same object back at the same address; the other kinds point at an action still in the
// list, or at nothing.
struct text_action_list::pending_change {
  undo_kind kind = undo_kind::none;
  text_action* target = nullptr;         // cleared when the action leaves the list
  text_action_info old_info;             // restore_fields
  std::unique_ptr<text_action> removed;  // reinsert: owned until the completion is released
  std::size_t position = 0;              // reinsert
  std::uint64_t revision_before = 0;
  std::uint64_t revision_after = 0;
  done_callback on_done;
};

namespace {

bool same_icon(const std::optional<app_icon>& a, const std::optional<app_icon>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->base64() == b->base64() && a->format() == b->format());
}

bool same_action(const text_action& action, const text_action_info& info) {
  return action.name() == info.name && action.prompt() == info.prompt &&
         same_icon(action.icon(), info.icon) && action.shortcut() == info.shortcut &&
         action.display_in_toolbar() == info.display_in_toolbar && action.type() == info.type &&
         action.access_mode() == info.access_mode;
}

}  // namespace

text_action_list::text_action_list() = default;

text_action_list::~text_action_list() {
  for (auto& action : actions_)
    action.reset();
  actions_.clear();
}

bool text_action_list::are_actions_changed(const std::vector<text_action_info>& infos) const {
  if (revision_ != confirmed_revision_) return true;
  if (infos.size() != actions_.size()) return true;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    // Compared by position, so the same actions in another order count as changed.
    if (!same_action(*actions_[i], infos[i])) return true;
  }
  return false;
}

async::operation_handle text_action_list::update_actions(const std::vector<text_action_info>& infos,
                                                         const done_callback& on_done) {
  // With undo_kind::none a failed save leaves the new content in place. revision_ then stays ahead
  // of confirmed_revision_, and are_actions_changed() answers true until a later save succeeds.
  auto change = begin_change(undo_kind::none, nullptr, on_done);
  replace_all(infos);
  changed();
  return start_save(std::move(change));
}

async::operation_handle text_action_list::add_action(const text_action_info& info,
                                                     const done_callback& on_done) {
  // Added first because the record needs the action's address, which belongs to the heap object
  // and survives growth of the vector.
  actions_.push_back(std::make_unique<text_action>(info));
  auto change = begin_change(undo_kind::remove_added, actions_.back().get(), on_done);
  changed();
  return start_save(std::move(change));
}

async::operation_handle text_action_list::update_action(text_action* action,
                                                        const text_action_info& info,
                                                        const done_callback& on_done) {
  if (index_of(action) < 0) return {};
  auto change = begin_change(undo_kind::restore_fields, action, on_done);
  // Has to be read before set() overwrites the fields.
  change->old_info = action->info();
  action->set(info);
  changed();
  return start_save(std::move(change));
}

async::operation_handle text_action_list::delete_action(text_action* action,
                                                        const done_callback& on_done) {
  const std::ptrdiff_t index = index_of(action);
  if (index < 0) return {};
  // Earlier adds and updates of this action lose their target here, so if one of their saves fails
  // later, its undo finds nothing to do.
  forget(action);
  auto change = begin_change(undo_kind::reinsert, nullptr, on_done);
  change->position = static_cast<std::size_t>(index);
  change->removed = std::move(actions_[change->position]);
  actions_.erase(actions_.begin() + index);
  changed();
  return start_save(std::move(change));
}

void text_action_list::load_actions(const std::vector<text_action_info>& infos) {
  // A loaded list (the next sign-in, perhaps of another account) owes nothing to the saves
  // still under way: none of them may undo into it.
  for (const auto& weak : pending_) {
    if (const auto change = weak.lock()) {
      change->kind = undo_kind::none;
      change->target = nullptr;
      change->removed.reset();
    }
  }
  replace_all(infos);
  // A fresh number, so an older save that completes later cannot match its own revision_after.
  revision_ = ++last_revision_;
  confirmed_revision_ = revision_;
}

std::shared_ptr<text_action_list::pending_change> text_action_list::begin_change(
    undo_kind kind, text_action* target, const done_callback& on_done) {
  auto change = std::make_shared<pending_change>();
  change->kind = kind;
  change->target = target;
  change->on_done = on_done;
  change->revision_before = revision_;
  // Numbers come from last_revision_, not from revision_, which an undo can set back: after
  // revision 5 is undone to 4, the next change gets 6, not a second 5.
  change->revision_after = revision_ = ++last_revision_;
  std::erase_if(pending_, [](const auto& p) { return p.expired(); });
  pending_.push_back(change);
  return change;
}

async::operation_handle text_action_list::start_save(std::shared_ptr<pending_change> change) {
  return save(lifetime_.guard(
      [this, change](const async::async_result<void>& result) { finish(change, result); }));
}

void text_action_list::finish(const std::shared_ptr<pending_change>& change,
                              const async::async_result<void>& result) {
  // The callback is copied first: it may drop the handle whose completion is running.
  const done_callback on_done = change->on_done;
  if (result.ok()) {
    // With changes 5 and 6 both under way, the success of 5 confirms nothing because revision_ is
    // already 6; the success of 6 does.
    if (revision_ == change->revision_after) confirmed_revision_ = revision_;
    changed();
    if (on_done) on_done(async::async_result<void>::success());
    return;
  }
  if (change->kind != undo_kind::none) {
    const bool untouched_since = revision_ == change->revision_after;
    // If change 5 fails with nothing after it, the content is that of 4 again and takes that
    // number back. If 6 came in between, the result matches no earlier state and becomes 7.
    if (undo(*change)) revision_ = untouched_since ? change->revision_before : ++last_revision_;
    changed();
  }
  if (on_done) on_done(result);
}

bool text_action_list::undo(pending_change& change) {
  switch (change.kind) {
    case undo_kind::remove_added: {
      const std::ptrdiff_t index = index_of(change.target);
      if (index < 0) return false;
      forget(change.target);
      actions_.erase(actions_.begin() + index);
      return true;
    }
    case undo_kind::restore_fields:
      if (!change.target) return false;
      change.target->set(std::move(change.old_info));
      change.target = nullptr;
      return true;
    case undo_kind::reinsert: {
      if (!change.removed) return false;
      // Later changes may have shortened the list meanwhile.
      const std::size_t position = std::min(change.position, actions_.size());
      // An action deleted from index 3, with only two entries left by now, goes to min(3, 2) = 2,
      // the end of the list.
      actions_.insert(actions_.begin() + static_cast<std::ptrdiff_t>(position),
                      std::move(change.removed));
      return true;
    }
    case undo_kind::none:
      break;
  }
  return false;
}

void text_action_list::replace_all(const std::vector<text_action_info>& infos) {
  for (auto& action : actions_) {
    forget(action.get());
    action.reset();
  }
  actions_.clear();
  actions_.reserve(infos.size());
  for (const auto& info : infos)
    actions_.push_back(std::make_unique<text_action>(info));
}

std::ptrdiff_t text_action_list::index_of(const text_action* action) const {
  if (!action) return -1;
  const auto it = std::find_if(actions_.begin(), actions_.end(),
                               [action](const auto& entry) { return entry.get() == action; });
  return it == actions_.end() ? -1 : it - actions_.begin();
}

void text_action_list::forget(const text_action* action) {
  for (const auto& weak : pending_) {
    if (const auto change = weak.lock(); change && change->target == action)
      change->target = nullptr;
  }
}

}  // namespace varnex
