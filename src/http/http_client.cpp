#include "http/http_client.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/wide_string.h"
#include "http/logged_url.h"

namespace varnex::net {

http_client::http_client(std::unique_ptr<http_client_impl> impl) : impl_(std::move(impl)) {}

http_client::~http_client() {
  lifetime_.retire();
  // Detached first: a handler's destructor may drop other handles of this client.
  std::vector<std::unique_ptr<http_request>> requests = std::move(requests_);
  requests_.clear();
  for (auto& request : requests)
    request->client_ = nullptr;
  // The back-end requests go with their requests, before the back end itself.
  for (auto& request : requests) {
    if (request->is_released()) {
      request.reset();
    } else {
      http_request* orphan = request.release();
      orphan->orphan();
    }
  }
  impl_.reset();
}

async::operation_handle http_client::request(http_request_type method, const std::string& url,
                                             const http_headers& headers, const std::string& body) {
  auto owned = std::make_unique<http_request>(this);
  http_request* request = owned.get();
  requests_.push_back(std::move(owned));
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
  if (request->is_cancelled()) {
    request->complete_silently();
    if (request->is_released()) erase(request);
    return;
  }
  const bool released_before = request->is_released();
  const auto alive = lifetime_.watch_owner();
  bool destroyed = false;
  request->destroyed_flag_ = &destroyed;
  request->complete(result);
  if (destroyed) return;  // the handler dropped its handle, and the release deleted it
  request->destroyed_flag_ = nullptr;
  if (alive.owner_gone()) return;  // the handler destroyed this client; the handle has it now
  if (released_before || request->is_released()) erase(request);
}

void http_client::release_request(http_request* request) {
  request->set_released();
  if (request->is_completed()) erase(request);
}

void http_client::cancel_request(http_request* request) {
  if (request->is_cancelled() || request->is_completed()) return;
  request->cancelled_ = true;
  request->stop_transfer();
}

void http_client::erase(http_request* request) {
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [request](const auto& p) { return p.get() == request; });
  if (it == requests_.end()) return;
  // Take it out of the list before deleting it, so a destructor that reaches back into the
  // client never sees a half-removed entry.
  std::unique_ptr<http_request> doomed = std::move(*it);
  requests_.erase(it);
}

}  // namespace varnex::net
