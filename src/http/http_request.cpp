#include "http/http_request.h"

#include <optional>
#include <utility>

#include "http/http_client.h"

namespace varnex::net {

http_request::http_request(http_client* client) : client_(client) {}

http_request::~http_request() {
  // Off the list first, so a destructor below that reaches back into the client never sees
  // a half-destroyed entry.
  if (client_) client_->forget(this);
  handler_ = nullptr;
  impl_.reset();
}

void http_request::cancel() {
  if (client_) client_->cancel_request(this);
}

void http_request::set_completion_handler(const completion_handler& handler) {
  handler_ = handler;
}

void http_request::set_request_impl(std::unique_ptr<http_request_impl> impl) {
  impl_ = std::move(impl);
}

void http_request::complete(const async::async_result<http_response>& result) {
  completion_handler handler = std::exchange(handler_, nullptr);
  // Given up already, the request stays until its handler returns; a handle dropped inside
  // the handler deletes it there and then.
  std::optional<hold> held;
  if (released()) held.emplace(*this);
  finish();
  if (handler) handler(result);
  // `this` may be gone here unless held; only the local handler is left to destroy.
}

void http_request::complete_silently() {
  handler_ = nullptr;
  finish();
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
}

}  // namespace varnex::net
