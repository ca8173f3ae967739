#pragma once

#include <memory>
#include <string>

#include "core/async/event_queue.h"
#include "core/async/lifetime_guard.h"
#include "ui/backend_module_table.h"

namespace varnex::ui {

// The module's table, loaded on the first call; null when it cannot be loaded, with the
// reason in `error`. The module stays loaded until the process ends.
const backend_module_table* backend_module(std::string* error = nullptr);

// The HTTP back end over Qt's network access, made at the first request.
class deferred_http_client_impl : public net::http_client_impl {
 public:
  std::unique_ptr<net::http_request_impl> request(net::http_request_type method,
                                                  const std::string& url,
                                                  const net::http_headers& headers,
                                                  const std::string& body,
                                                  const net::http_completion& completion) override;

 private:
  std::unique_ptr<net::http_client_impl> impl_;
};

// The Google sign-in listener, made at the first sign-in; its results are passed on.
class deferred_oauth_client : public varnex::acc::oauth_client {
 public:
  explicit deferred_oauth_client(std::unique_ptr<acc::qt_oauth_browser> browser);
  ~deferred_oauth_client() override;

  void start(const std::string& url, const std::string& redirect_parameter) override;

 private:
  std::unique_ptr<acc::qt_oauth_browser> browser_;
  std::unique_ptr<varnex::acc::oauth_client> impl_;
  boost::signals2::scoped_connection forward_;
  async::lifetime_guard lifetime_;
};

// The Secret Service store, or null without the module.
std::unique_ptr<varnex::acc::secret_store> make_secret_service_store(async::event_queue& queue);

}  // namespace varnex::ui
