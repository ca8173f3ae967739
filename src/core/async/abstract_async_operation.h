#pragma once

namespace varnex::async {

// A running asynchronous operation, as its handle sees it.
class abstract_async_operation {
 public:
  virtual ~abstract_async_operation() = default;
  // After this returns the completion callback never starts. Idempotent.
  virtual void cancel() = 0;
  // The holder gives the operation up; it is deleted once it has finished.
  virtual void release_operation() = 0;
};

}  // namespace varnex::async
