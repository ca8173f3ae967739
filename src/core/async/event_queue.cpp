#include "core/async/event_queue.h"

namespace varnex::async {

event_queue::event_queue(std::unique_ptr<event_queue_impl> impl) : impl_(std::move(impl)) {}

// The back end goes first, then the base deletes what is left in list order.
event_queue::~event_queue() {
  impl_.reset();
}

operation_handle event_queue::post_action(const std::function<void()>& action) {
  return start(action, [this](const delivery& d) { impl_->post_action(d); });
}

operation_handle event_queue::post_action_delayed(std::chrono::milliseconds delay,
                                                  const std::function<void()>& action) {
  return start(action, [this, delay](const delivery& d) { impl_->post_action_delayed(delay, d); });
}

}  // namespace varnex::async
