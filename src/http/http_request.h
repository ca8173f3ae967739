#pragma once

#include <functional>
#include <memory>

#include "core/async/async_result.h"
#include "core/async/self_deleting_operation.h"
#include "http/http_client_impl.h"
#include "http/http_response.h"

namespace varnex::net {

class http_client;

// One request of an http_client, listed by the client. Callers reach it through the handle
// that http_client::request returns and give it its completion handler before control goes
// back to the event loop. It finishes when it completes or its client goes.
class http_request : public async::self_deleting_operation {
 public:
  using completion_handler = std::function<void(const async::async_result<http_response>&)>;

  explicit http_request(http_client* client);
  http_request(const http_request&) = delete;
  http_request& operator=(const http_request&) = delete;
  // Drops the handler without calling it, then the back-end request.
  ~http_request() override;

  void cancel() override;

  // Replaces the handler; the previous one is dropped without being called.
  void set_completion_handler(const completion_handler& handler);
  void set_request_impl(std::unique_ptr<http_request_impl> impl);

  // Delivers the result to the handler, once. The handler may delete this request (by
  // dropping its handle); nothing of the request is touched after the call.
  void complete(const async::async_result<http_response>& result);
  void complete_silently();
  // The same as cancel(): the handler will not run.
  void cancel_impl();

  bool is_completed() const { return finished(); }
  bool is_released() const { return released(); }
  bool is_cancelled() const { return cancelled(); }

 private:
  friend class http_client;

  // Asks the back end to stop; the client marks the request cancelled first.
  void stop_transfer();
  // The client is going: the handler and the back-end request go now, and the request
  // finishes; a handle that still holds it deletes what is left by its release.
  void orphan();

  http_client* client_;  // null once the client is being destroyed
  std::unique_ptr<http_request_impl> impl_;
  completion_handler handler_;
};

}  // namespace varnex::net
