#include "http/refused_http_request.h"

#include <QTimer>

namespace varnex::net {

refused_http_request::refused_http_request(wstring error, const http_completion& completion)
    : pending_(std::make_shared<bool>(true)), completion_(completion) {
  QTimer::singleShot(0, [pending = pending_, error = std::move(error), completion] {
    if (!*pending) return;
    *pending = false;
    completion(async::async_result<http_response>::failure(error));
  });
}

refused_http_request::~refused_http_request() {
  *pending_ = false;
}

void refused_http_request::cancel() {
  if (!*pending_) return;
  *pending_ = false;
  const http_completion completion = completion_;
  if (completion) completion(async::async_result<http_response>::failure(u"Operation canceled"));
}

}  // namespace varnex::net
