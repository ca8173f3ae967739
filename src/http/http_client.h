#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "http/http_client_impl.h"
#include "http/http_request.h"
#include "http/http_response.h"

namespace varnex::net {

// The system's one asynchronous HTTP client. It keeps the requests' bookkeeping; a back end
// does the network work. Every reply that carries a status, 4xx and 5xx included, reaches the
// handler as a success; a failure means no usable reply arrived. No time-outs, no retries.
//
// A handle may outlive the client: the request then never completes, and the release deletes
// it.
class http_client {
 public:
  explicit http_client(std::unique_ptr<http_client_impl> impl);
  http_client(const http_client&) = delete;
  http_client& operator=(const http_client&) = delete;
  // Deletes the requests still in flight without calling their handlers, then the back end.
  // A request that a handle still holds loses its handler and back-end request and passes to
  // the handle.
  virtual ~http_client();

  // Starts a request. Set its handler through the returned handle
  // (static_cast<http_request*>(handle.get())->set_completion_handler(...)) before control
  // returns to the event loop. Dropping the handle cancels the request.
  async::operation_handle request(http_request_type method, const std::string& url,
                                  const http_headers& headers, const std::string& body);

  void on_request_completed(http_request* request,
                            const async::async_result<http_response>& result);
  void cancel_request(http_request* request);

 private:
  friend class http_request;
  // A request going takes itself off the list.
  void forget(http_request* request);

  std::unique_ptr<http_client_impl> impl_;
  std::vector<http_request*> requests_;
};

}  // namespace varnex::net
