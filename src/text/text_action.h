#pragma once

#include <utility>

#include "core/async/async_operation_handle.h"
#include "text/text_popup.h"

namespace varnex::text {

// The mark of a text action whose request is still running, on the selection it works on or
// on an empty range at the caret. It holds the request's handle: dropping the mark cancels
// the request, whose callback then never runs.
class text_action : public text_popup {
 public:
  explicit text_action(tmvc::range range) : text_popup(range) {}

  // A request held before is cancelled and released.
  void set_request(async::operation_handle handle) { request_ = std::move(handle); }
  bool has_request() const { return static_cast<bool>(request_); }

  bool handle_insert(const tmvc::range& inserted) override { return follow_insert(inserted); }
  bool handle_erase(const tmvc::range& erased) override { return follow_erase(erased); }

 private:
  async::operation_handle request_;
};

}  // namespace varnex::text
