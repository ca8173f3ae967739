// The back-end module's one entry: the table the program reads after loading it.
#include "acc/libsecret_store.h"
#include "http/qt_http_client_impl.h"
#include "ui/acc/qt_oauth_client.h"
#include "ui/backend_module_table.h"

namespace {

std::unique_ptr<varnex::net::http_client_impl> make_http_client_impl() {
  return std::make_unique<varnex::net::qt_http_client_impl>();
}

// Ownership of the browser passes through to the new client.
std::unique_ptr<varnex::acc::oauth_client> make_oauth_client(
    std::unique_ptr<varnex::ui::acc::qt_oauth_browser> browser) {
  return std::make_unique<varnex::ui::acc::qt_oauth_client>(std::move(browser));
}

std::unique_ptr<varnex::acc::secret_store> make_secret_service_store(
    varnex::async::event_queue& queue) {
  return std::make_unique<varnex::acc::libsecret_store>(queue);
}

// The functions fill the table by position, so their order must follow the fields of
// backend_module_table. The table is static, which keeps the pointer handed out below valid as
// long as the module is loaded.
constexpr varnex::ui::backend_module_table table{make_http_client_impl, make_oauth_client,
                                                 make_secret_service_store};

}  // namespace

// C linkage keeps the name unmangled, as the loader looks it up by that exact string; default
// visibility exports it even from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) const varnex::ui::backend_module_table*
penlark_backend_module() {
  return &table;
}
