#pragma once

#include <functional>
#include <memory>

#include "core/async/abstract_async_operation.h"
#include "core/async/async_result.h"
#include "http/http_client_impl.h"
#include "http/http_response.h"

namespace varnex::net {

class http_client;

// One request of an http_client, owned by the client. Callers reach it through the handle
// that http_client::request returns and give it its completion handler before control goes
// back to the event loop.
class http_request : public async::abstract_async_operation {
 public:
  using completion_handler = std::function<void(const async::async_result<http_response>&)>;

  explicit http_request(http_client* client);
  http_request(const http_request&) = delete;
  http_request& operator=(const http_request&) = delete;
  // Drops the handler without calling it, then the back-end request.
  ~http_request() override;

  void cancel() override;
  void release_operation() override;

  // Replaces the handler; the previous one is dropped without being called.
  void set_completion_handler(const completion_handler& handler);
  void set_request_impl(std::unique_ptr<http_request_impl> impl);

  // Delivers the result to the handler, once. The handler may delete this request (by
  // dropping its handle); nothing of the request is touched after the call.
  void complete(const async::async_result<http_response>& result);
  void complete_silently();
  // The same as cancel(): the handler will not run.
  void cancel_impl();

  bool is_completed() const { return completed_; }
  bool is_released() const { return released_; }
  bool is_cancelled() const { return cancelled_; }
  void set_released() { released_ = true; }

 private:
  friend class http_client;

  // Asks the back end to stop; the client marks the request cancelled first.
  void stop_transfer();
  // The client is going and a handle still holds this request: the handler and the back-end
  // request go now, and the release deletes what is left.
  void orphan();

  http_client* client_;  // null once the client is being destroyed
  std::unique_ptr<http_request_impl> impl_;
  bool completed_ = false;
  bool released_ = false;
  bool cancelled_ = false;
  bool orphaned_ = false;  // the client is gone and the handle owns this request
  completion_handler handler_;
  // Set by the client while the handler runs, so it learns whether the handler deleted the
  // request without comparing addresses that a new request may have reused.
  bool* destroyed_flag_ = nullptr;
};

}  // namespace varnex::net
