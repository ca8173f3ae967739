#pragma once

#include <memory>
#include <utility>

#include "core/async/abstract_async_operation.h"
#include "core/async/async_operation_handle.h"

namespace varnex::async {

// The caller's side of work that runs on whatever the caller does: the handle's cancel only
// raises a flag, which the work reads before it answers.
class cancel_flag_operation final : public abstract_async_operation {
 public:
  explicit cancel_flag_operation(std::shared_ptr<bool> cancelled)
      : cancelled_(std::move(cancelled)) {}
  void cancel() override { *cancelled_ = true; }
  void release_operation() override { delete this; }

 private:
  std::shared_ptr<bool> cancelled_;
};

// A handle for the caller and the flag that its cancel raises.
inline std::pair<operation_handle, std::shared_ptr<const bool>> cancel_flag_handle() {
  auto cancelled = std::make_shared<bool>(false);
  return {operation_handle(new cancel_flag_operation(cancelled)), cancelled};
}

}  // namespace varnex::async
