#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/async/async_result.h"
#include "http/http_response.h"

namespace varnex::net {

// How a back end reports the one result of a request.
using http_completion = std::function<void(const async::async_result<http_response>&)>;

// A request running in a back end.
class http_request_impl {
 public:
  virtual ~http_request_impl() = default;
  // Stops the request. The back end still reports a result for it (it may do so inside this
  // call); the facade drops that result.
  virtual void cancel() = 0;
};

// The network side of http_client.
//
// Contract: report exactly one result per accepted request, from the event loop and never
// inside request(); report nothing once the returned http_request_impl has been destroyed;
// call a copy of the completion, since the facade may destroy the http_request_impl (and
// whatever it holds) while the completion runs. A reply with an HTTP status is a success;
// only a transfer that yields no usable reply is a failure.
class http_client_impl {
 public:
  virtual ~http_client_impl() = default;
  virtual std::unique_ptr<http_request_impl> request(http_request_type method,
                                                     const std::string& url,
                                                     const http_headers& headers,
                                                     const std::string& body,
                                                     const http_completion& completion) = 0;
};

}  // namespace varnex::net
