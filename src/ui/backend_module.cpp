/*
 * Loads the back-end library at most once, on first need, and makes the network, sign-in and
 * secret-store objects through its table of functions. The two deferred classes create their real
 * implementation at the first request or start, keep it and forward to it from then on. Without
 * the library, a request is refused and a sign-in fails through the usual completion or signal,
 * while the secret store is null.
 */
#include "ui/backend_module.h"

#include <dlfcn.h>

#include <QTimer>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/log/log.h"
#include "core/utf8.h"
#include "http/refused_http_request.h"

namespace varnex::ui {
namespace {

struct loaded_module {
  const backend_module_table* table = nullptr;
  std::string error;
};

// Next to the running program first (a copied build keeps its module beside it), then where
// the build put it (the tests run from folders of their own).
std::vector<std::string> module_candidates() {
  std::vector<std::string> paths;
  std::error_code ec;
  // With the error code a failed read does not throw; it only drops the first candidate.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) paths.push_back((self.parent_path() / PENLARK_BACKEND_MODULE_NAME).string());
  paths.emplace_back(PENLARK_BACKEND_MODULE_PATH);
  return paths;
}

loaded_module load_module() {
  loaded_module result;
  for (const std::string& path : module_candidates()) {
    if (!std::filesystem::exists(path)) continue;
    // RTLD_NOW resolves all functions here, so a missing dependency shows as a null handle and not
    // as a crash at a later call. RTLD_LOCAL keeps the module's symbols from serving libraries
    // loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // Reading dlerror() also clears it, so the text is fetched once and kept.
      const char* why = dlerror();
      result.error = why ? why : "cannot load " + path;
      continue;
    }
    using entry_fn = const backend_module_table* (*)();
    auto entry = reinterpret_cast<entry_fn>(dlsym(handle, "penlark_backend_module"));
    if (!entry) {
      result.error = path + " has no back-end table";
      continue;
    }
    VARNEX_LOG_DEBUG("app", "Back-end module loaded from {}", path);
    result.table = entry();
    // An earlier candidate may have failed: if the copy beside the program is broken and the built
    // one loads, no error remains.
    result.error.clear();
    return result;
  }
  // Still empty means that no candidate file existed; otherwise the last failure stands.
  if (result.error.empty()) result.error = std::string(PENLARK_BACKEND_MODULE_NAME) + " not found";
  VARNEX_LOG_ERROR("app", "The back-end module cannot be loaded: {}", result.error);
  return result;
}

}  // namespace

const backend_module_table* backend_module(std::string* error) {
  // The static is initialised once, even with several threads calling. A failure is kept too, so
  // later calls return the same null and reason without trying again.
  static const loaded_module module = load_module();
  if (error) *error = module.error;
  return module.table;
}

std::unique_ptr<net::http_request_impl> deferred_http_client_impl::request(
    net::http_request_type method, const std::string& url, const net::http_headers& headers,
    const std::string& body, const net::http_completion& completion) {
  // After a failure impl_ stays null, so the next request comes through here again and is refused
  // with the stored reason.
  if (!impl_) {
    std::string error;
    if (const backend_module_table* module = backend_module(&error))
      impl_ = module->make_http_client_impl();
    else
      return std::make_unique<net::refused_http_request>(
          u"The network module cannot be loaded: " + from_utf8(error), completion);
  }
  return impl_->request(method, url, headers, body, completion);
}

deferred_oauth_client::deferred_oauth_client(std::unique_ptr<acc::qt_oauth_browser> browser)
    : browser_(std::move(browser)) {}

deferred_oauth_client::~deferred_oauth_client() = default;

void deferred_oauth_client::start(const std::string& url, const std::string& redirect_parameter) {
  if (!impl_) {
    std::string error;
    if (const backend_module_table* module = backend_module(&error)) {
      // The browser is given away here, which works only once; the check of impl_ above keeps
      // later starts from reaching this line.
      impl_ = module->make_oauth_client(std::move(browser_));
      // Connected before start() below, so a result emitted during that call is passed on as well.
      forward_ = impl_->completed.connect([this](const result& r) { completed(r); });
    } else {
      // Like any attempt's result, it comes from the event loop.
      QTimer::singleShot(0, lifetime_.guard([this, error] {
        completed(std::unexpected("Google sign-in is not available: " + error));
      }));
      return;
    }
  }
  impl_->start(url, redirect_parameter);
}

std::unique_ptr<varnex::acc::secret_store> make_secret_service_store(async::event_queue& queue) {
  const backend_module_table* module = backend_module();
  if (!module) return nullptr;
  return module->make_secret_service_store(queue);
}

}  // namespace varnex::ui
