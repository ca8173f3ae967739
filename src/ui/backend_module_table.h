#pragma once

#include <memory>

#include "acc/oauth_client.h"
#include "acc/secret_store.h"
#include "core/async/event_queue.h"
#include "http/http_client_impl.h"
#include "ui/acc/qt_oauth_browser.h"

namespace varnex::ui {

// The back ends that bring Qt's network stack, its HTTP server and libsecret with them (and
// those their dozen libraries more) live in a module of their own, loaded the first time one
// of them is wanted: a start that needs none of them (the in-memory cloud) never maps them.
struct backend_module_table {
  std::unique_ptr<net::http_client_impl> (*make_http_client_impl)();
  std::unique_ptr<varnex::acc::oauth_client> (*make_oauth_client)(
      std::unique_ptr<acc::qt_oauth_browser> browser);
  std::unique_ptr<varnex::acc::secret_store> (*make_secret_service_store)(
      async::event_queue& queue);
};

}  // namespace varnex::ui
