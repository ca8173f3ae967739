#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/lifetime_guard.h"

namespace varnex::async {

template <typename Op>
class async_operation_queue;

// An operation kept by an async_operation_queue: it runs its action once when its delivery
// comes, unless cancelled, and is deleted by whichever of delivery and release comes second.
// The queue owns it in its list, for the order and the constant-time erase, so the deletion
// goes through the queue rather than self_deleting_operation.
// A queue destroyed while a handle still holds the operation leaves it to that handle: the
// operation then never runs, and its release deletes it.
template <typename Op>
class async_operation_base : public abstract_async_operation {
 public:
  async_operation_base(std::function<void()> action, async_operation_queue<Op>* queue)
      : action_(std::move(action)), queue_(queue) {}

  void cancel() override { cancelled_ = true; }

  void release_operation() override {
    released_ = true;
    if (orphaned_)
      delete this;
    else if (done_ && queue_)
      queue_->erase(static_cast<Op*>(this));  // deletes this
  }

  bool cancelled() const { return cancelled_; }
  bool released() const { return released_; }
  bool done() const { return done_; }

 private:
  friend class async_operation_queue<Op>;

  std::function<void()> action_;
  async_operation_queue<Op>* queue_;  // null once the queue is being destroyed
  std::size_t place_ = 0;             // the operation's slot in its queue's list
  bool cancelled_ = false;
  bool released_ = false;
  bool done_ = false;
  bool orphaned_ = false;  // the queue is gone and its handle owns the operation
};

// The event queue's operation type.
class simple_async_operation : public async_operation_base<simple_async_operation> {
 public:
  using async_operation_base::async_operation_base;
};

// Owns its operations in creation order until each has been both delivered and released.
template <typename Op>
class async_operation_queue {
 public:
  // A delivery runs one operation; the back end calls it exactly once, later.
  using delivery = std::function<void()>;

  async_operation_queue() = default;
  async_operation_queue(const async_operation_queue&) = delete;
  async_operation_queue& operator=(const async_operation_queue&) = delete;
  // Operations are deleted in list order without running; those that a handle still holds
  // lose their action and pass to the handle, whose release deletes them. Deliveries that a
  // back end still holds find the queue gone and do nothing.
  virtual ~async_operation_queue() {
    lifetime_.retire();
    // Detached first: an action's destructor may drop other handles of this queue.
    std::vector<std::unique_ptr<Op>> operations = std::move(operations_);
    operations_.clear();
    std::erase(operations, nullptr);
    for (auto& op : operations)
      op->queue_ = nullptr;
    for (auto& op : operations) {
      if (op->released_) {
        op.reset();
        continue;
      }
      std::function<void()> action = std::move(op->action_);
      op->action_ = nullptr;
      op->orphaned_ = true;
      (void)op.release();
      // The action's captures go last, when the operation belongs to its handle.
    }
  }

  std::size_t size() const { return operations_.size() - gone_; }

 protected:
  template <typename Starter>
  operation_handle start(std::function<void()> action, Starter&& starter) {
    auto owned = std::make_unique<Op>(std::move(action), this);
    Op* op = owned.get();
    op->place_ = operations_.size();
    operations_.push_back(std::move(owned));
    // The back end may hold the delivery past the queue's end (a posted event, a timer), so
    // the delivery checks that the queue still lives before touching it.
    std::forward<Starter>(starter)(delivery(lifetime_.guard([this, op] { deliver(op); })));
    return operation_handle(op);
  }

 private:
  friend class async_operation_base<Op>;

  void deliver(Op* op) {
    if (!op->cancelled_ && op->action_) {
      // Run from a local: the action may destroy this queue, and with it the operation, so
      // after it returns nothing of either is touched unless the queue still lives. Dropping
      // the handle inside the action only marks the operation; it is erased below.
      const auto alive = lifetime_.watch_owner();
      const std::function<void()> action = std::exchange(op->action_, nullptr);
      action();
      if (alive.owner_gone()) return;
    }
    op->done_ = true;
    if (op->released_) erase(op);
  }

  // The slot is emptied, and the list closes its gaps once they are half of it, so finishing
  // an operation costs the same however many others are outstanding and the order stays.
  void erase(Op* op) {
    std::unique_ptr<Op> gone = std::move(operations_[op->place_]);
    ++gone_;
    if (gone_ > 16 && 2 * gone_ > operations_.size()) close_gaps();
    // Deleted once the list is whole again: its action's captures may drop other handles.
    gone.reset();
  }

  void close_gaps() {
    std::size_t kept = 0;
    for (auto& op : operations_) {
      if (!op) continue;
      op->place_ = kept;
      operations_[kept++] = std::move(op);
    }
    operations_.resize(kept);
    gone_ = 0;
  }

  lifetime_guard lifetime_;
  std::vector<std::unique_ptr<Op>> operations_;  // in creation order; empty slots have gone
  std::size_t gone_ = 0;                         // empty slots
};

}  // namespace varnex::async
