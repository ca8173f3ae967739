#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "core/async/async_operation_queue.h"
#include "core/async/event_queue_impl.h"

namespace varnex::async {

// Runs deferred and delayed work on the GUI thread. Dropping the returned handle before the
// action has run cancels it.
class event_queue : public async_operation_queue<simple_async_operation> {
 public:
  explicit event_queue(std::unique_ptr<event_queue_impl> impl);
  ~event_queue() override;

  operation_handle post_action(const std::function<void()>& action);
  operation_handle post_action_delayed(std::chrono::milliseconds delay,
                                       const std::function<void()>& action);

 private:
  std::unique_ptr<event_queue_impl> impl_;
};

}  // namespace varnex::async
