#pragma once

#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "actions/text_action.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/async/lifetime_guard.h"

namespace varnex {

// The user's ordered text actions. Every change is applied and announced at once, then saved;
// when the save fails a single-action change is undone, while a replacement of the whole list
// stays in place. How the list is saved is up to the derived class.
class text_action_list {
 public:
  using done_callback = std::function<void(const async::async_result<void>&)>;

  // After every change of the content and after every successful save.
  boost::signals2::signal<void()> changed;

  text_action_list();
  text_action_list(const text_action_list&) = delete;
  text_action_list& operator=(const text_action_list&) = delete;
  virtual ~text_action_list();

  // Stores the current content; reports later, never inside the call.
  [[nodiscard]] virtual async::operation_handle save(const done_callback& on_done) = 0;

  const std::vector<std::unique_ptr<text_action>>& actions() const { return actions_; }

  // True when the records differ from the list, and also while the list holds content that
  // the service has not confirmed (a save that failed, was dropped or is still running), so
  // that a later comparison still finds something to save.
  bool are_actions_changed(const std::vector<text_action_info>& infos) const;

  // Each operation returns the handle of its save: dropping it cancels the save, and the list
  // then keeps what the operation gave it. `on_done` may be empty. An `action` that is not an
  // entry of this list leaves everything as it is and gets an empty handle.
  [[nodiscard]] async::operation_handle update_actions(const std::vector<text_action_info>& infos,
                                                       const done_callback& on_done);
  [[nodiscard]] async::operation_handle add_action(const text_action_info& info,
                                                   const done_callback& on_done);
  [[nodiscard]] async::operation_handle update_action(text_action* action,
                                                      const text_action_info& info,
                                                      const done_callback& on_done);
  [[nodiscard]] async::operation_handle delete_action(text_action* action,
                                                      const done_callback& on_done);

 protected:
  // Replaces the content by what the service holds, without a signal.
  void load_actions(const std::vector<text_action_info>& infos);

 private:
  struct pending_change;
  enum class undo_kind { none, remove_added, restore_fields, reinsert };

  async::operation_handle start_save(std::shared_ptr<pending_change> change);
  void finish(const std::shared_ptr<pending_change>& change,
              const async::async_result<void>& result);
  bool undo(pending_change& change);
  void replace_all(const std::vector<text_action_info>& infos);
  std::ptrdiff_t index_of(const text_action* action) const;
  // Every pending change that refers to this action forgets it, so no undo ever reaches an
  // action that has left the list.
  void forget(const text_action* action);
  std::shared_ptr<pending_change> begin_change(undo_kind kind, text_action* target,
                                               const done_callback& on_done);

  std::vector<std::unique_ptr<text_action>> actions_;
  std::vector<std::weak_ptr<pending_change>> pending_;
  // Revisions of the content: the current one and the last one the service confirmed.
  std::uint64_t last_revision_ = 0;
  std::uint64_t revision_ = 0;
  std::uint64_t confirmed_revision_ = 0;
  // Completions that outlive the list find it gone and do nothing.
  async::lifetime_guard lifetime_;
};

}  // namespace varnex
