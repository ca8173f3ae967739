#include "http/http_request.h"

#include <utility>

#include "http/http_client.h"

namespace varnex::net {

http_request::http_request(http_client* client) : client_(client) {}

http_request::~http_request() {
  handler_ = nullptr;
  impl_.reset();
  if (destroyed_flag_) *destroyed_flag_ = true;
}

void http_request::cancel() {
  if (client_) client_->cancel_request(this);
}

void http_request::release_operation() {
  if (client_) {
    client_->release_request(this);
    return;
  }
  released_ = true;
  if (orphaned_) delete this;
}

void http_request::set_completion_handler(const completion_handler& handler) {
  handler_ = handler;
}

void http_request::set_request_impl(std::unique_ptr<http_request_impl> impl) {
  impl_ = std::move(impl);
}

void http_request::complete(const async::async_result<http_response>& result) {
  completed_ = true;
  completion_handler handler = std::exchange(handler_, nullptr);
  if (handler) handler(result);
  // `this` may be gone here; only the local handler is left to destroy.
}

void http_request::complete_silently() {
  completed_ = true;
  handler_ = nullptr;
}

void http_request::cancel_impl() {
  cancel();
}

void http_request::stop_transfer() {
  if (impl_) impl_->cancel();
}

void http_request::orphan() {
  // Taken out first: if destroying them drops this request's handle, the release deletes it.
  const std::unique_ptr<http_request_impl> impl = std::move(impl_);
  const completion_handler handler = std::exchange(handler_, nullptr);
  orphaned_ = true;
}

}  // namespace varnex::net
