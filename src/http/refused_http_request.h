#pragma once

#include <memory>

#include "core/wide_string.h"
#include "http/http_client_impl.h"

namespace varnex::net {

// A request refused before anything was sent. It reports its failure from the event loop,
// like any other request, or the cancellation inside cancel().
class refused_http_request : public http_request_impl {
 public:
  refused_http_request(wstring error, const http_completion& completion);
  ~refused_http_request() override;

  void cancel() override;

 private:
  std::shared_ptr<bool> pending_;
  http_completion completion_;
};

}  // namespace varnex::net
