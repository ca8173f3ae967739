#pragma once

#include <utility>

#include "core/async/abstract_async_operation.h"

namespace varnex::async {

// Move-only handle to a running operation. It does not own the operation's memory; it owes
// the operation exactly one cancel() followed by one release_operation(). Both stay safe
// after the operation's owner (a queue, a client) is gone: the release then deletes it.
template <typename Operation = abstract_async_operation>
class async_operation_handle {
 public:
  async_operation_handle() = default;
  explicit async_operation_handle(Operation* operation) : operation_(operation) {}
  async_operation_handle(async_operation_handle&& other) noexcept
      : operation_(std::exchange(other.operation_, nullptr)) {}
  async_operation_handle& operator=(async_operation_handle&& other) noexcept {
    if (this != &other) {
      reset();
      operation_ = std::exchange(other.operation_, nullptr);
    }
    return *this;
  }
  async_operation_handle(const async_operation_handle&) = delete;
  async_operation_handle& operator=(const async_operation_handle&) = delete;
  ~async_operation_handle() { reset(); }

  // Cancels and releases the held operation, leaving the handle empty.
  void reset() {
    if (Operation* op = std::exchange(operation_, nullptr)) {
      op->cancel();
      op->release_operation();
    }
  }

  // Gives the operation up without cancelling it, leaving the handle empty: it runs to its
  // end and its completion still arrives.
  void release() {
    if (Operation* op = std::exchange(operation_, nullptr)) op->release_operation();
  }

  Operation* get() const { return operation_; }
  explicit operator bool() const { return operation_ != nullptr; }

 private:
  Operation* operation_ = nullptr;
};

using operation_handle = async_operation_handle<abstract_async_operation>;

}  // namespace varnex::async
