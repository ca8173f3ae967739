#pragma once

#include <memory>
#include <utility>

#include "core/async/async_operation_handle.h"
#include "core/async/self_deleting_operation.h"

namespace varnex::async {

// The caller's side of work that runs on whatever the caller does: the handle's cancel only
// raises a flag, which the work reads before it answers. The flag outlives the handle, so
// the operation is finished from the start and its release deletes it.
class cancel_flag_operation final : public self_deleting_operation {
 public:
  explicit cancel_flag_operation(std::shared_ptr<bool> cancelled)
      : cancelled_(std::move(cancelled)) {
    finish();
  }
  void cancel() override {
    self_deleting_operation::cancel();
    *cancelled_ = true;
  }

 private:
  std::shared_ptr<bool> cancelled_;
};

// A handle for the caller and the flag that its cancel raises.
inline std::pair<operation_handle, std::shared_ptr<const bool>> cancel_flag_handle() {
  auto cancelled = std::make_shared<bool>(false);
  return {operation_handle(new cancel_flag_operation(cancelled)), cancelled};
}

}  // namespace varnex::async
