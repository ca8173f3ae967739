#pragma once

#include <chrono>
#include <functional>

namespace varnex::async {

// The platform's side of the event queue. A back end calls each delivery exactly once, later,
// on the GUI thread, never inside the posting call; immediate deliveries run in posting order.
class event_queue_impl {
 public:
  virtual ~event_queue_impl() = default;
  virtual void post_action(const std::function<void()>& delivery) = 0;
  virtual void post_action_delayed(std::chrono::milliseconds delay,
                                   const std::function<void()>& delivery) = 0;
};

}  // namespace varnex::async
