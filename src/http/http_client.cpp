#include "http/http_client.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/wide_string.h"
#include "http/logged_url.h"

namespace varnex::net {

http_client::http_client(std::unique_ptr<http_client_impl> impl) : impl_(std::move(impl)) {}

http_client::~http_client() {
  // Detached first: a handler's destructor may drop other handles of this client.
  const std::vector<http_request*> requests = std::exchange(requests_, {});
  for (http_request* request : requests)
    request->client_ = nullptr;
  // The back-end requests go with their requests, before the back end itself.
  for (http_request* request : requests) {
    request->orphan();
    request->finish();
  }
  impl_.reset();
}

async::operation_handle http_client::request(http_request_type method, const std::string& url,
                                             const http_headers& headers, const std::string& body) {
  auto* request = new http_request(this);
  requests_.push_back(request);
  http_completion completion = [this, request, url](const async::async_result<http_response>& r) {
    // Only the URL without its user info, and the error text: headers and bodies may carry
    // credentials.
    if (!r.ok()) {
      VARNEX_LOG_ERROR("http", "response error {}: {}", logged_url(url), narrow_units(r.error()));
    }
    on_request_completed(request, r);
  };
  request->set_request_impl(impl_->request(method, url, headers, body, completion));
  return async::operation_handle(request);
}

void http_client::on_request_completed(http_request* request,
                                       const async::async_result<http_response>& result) {
  if (request->is_cancelled())
    request->complete_silently();
  else
    request->complete(result);
  // Either may have deleted the request, or the handler this client.
}

void http_client::cancel_request(http_request* request) {
  if (request->is_cancelled() || request->is_completed()) return;
  request->async::self_deleting_operation::cancel();
  request->stop_transfer();
}

void http_client::forget(http_request* request) {
  std::erase(requests_, request);
}

}  // namespace varnex::net
