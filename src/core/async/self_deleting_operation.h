#pragma once

#include "core/async/abstract_async_operation.h"

namespace varnex::async {

// An operation behind an operation_handle whose memory nobody else owns. Three parties speak:
// - the holder may cancel it, and releases it exactly once (its handle's reset or release);
// - the side doing the work finishes it when its answer has gone out or been dropped, or
//   can never come (its owner has gone); finishing again changes nothing;
// - while the work side calls out of it (a callback, a tool's handler) that may release it,
//   it holds the operation, and the deletion waits until the hold ends.
// It deletes itself exactly once, as soon as it is released, finished and not held, whatever
// the order. A cancel only raises the flag the work side reads; an operation whose cancel
// ends the work finishes itself from its override.
class self_deleting_operation : public abstract_async_operation {
 public:
  // Keeps the operation allocated for its scope; nothing of it is touched afterwards.
  class hold {
   public:
    explicit hold(self_deleting_operation& op) : op_(op) { ++op_.holds_; }
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;
    ~hold() {
      --op_.holds_;
      op_.settle();
    }

   private:
    self_deleting_operation& op_;
  };

  self_deleting_operation(const self_deleting_operation&) = delete;
  self_deleting_operation& operator=(const self_deleting_operation&) = delete;

  void cancel() override { cancelled_ = true; }
  void release_operation() final {
    released_ = true;
    settle();
  }
  // May delete this.
  void finish() {
    finished_ = true;
    settle();
  }

  bool cancelled() const { return cancelled_; }
  bool released() const { return released_; }
  bool finished() const { return finished_; }

 protected:
  self_deleting_operation() = default;
  ~self_deleting_operation() override = default;

 private:
  void settle() {
    if (released_ && finished_ && holds_ == 0) delete this;
  }

  bool cancelled_ = false;
  bool released_ = false;
  bool finished_ = false;
  int holds_ = 0;
};

}  // namespace varnex::async
