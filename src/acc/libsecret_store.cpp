#include "acc/libsecret_store.h"

#include <libsecret/secret.h>

#include <string>

#include "core/log/log.h"
#include "core/utf8.h"

namespace varnex::acc {

namespace {

constexpr const char* logger = "acc.credentials";

const SecretSchema* key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.quorlanlabs.penlark.ApiKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Logs the service's error text (never a secret) and frees it.
void drop_error(GError* error, const char* what) {
  if (!error) return;
  VARNEX_LOG_INFO(logger, "Secret Service {}: {}", what, error->message);
  g_error_free(error);
}

}  // namespace

libsecret_store::libsecret_store(std::string application) : application_(std::move(application)) {}

const wstring& libsecret_store::marker() const {
  static const wstring value(secret_service_marker);
  return value;
}

bool libsecret_store::store(const wstring& key) {
  const std::string bytes = to_utf8(key);
  GError* error = nullptr;
  const gboolean ok = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT,
                                                 "Penlark API key", bytes.c_str(), nullptr, &error,
                                                 "application", application_.c_str(), nullptr);
  drop_error(error, "refused the key");
  return ok != FALSE;
}

std::optional<wstring> libsecret_store::load() {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(key_schema(), nullptr, &error, "application",
                                             application_.c_str(), nullptr);
  drop_error(error, "lookup failed");
  if (!found) return std::nullopt;
  std::optional<wstring> result;
  if (is_valid_utf8(found)) result = from_utf8(found);
  secret_password_free(found);
  return result;
}

void libsecret_store::erase() {
  GError* error = nullptr;
  secret_password_clear_sync(key_schema(), nullptr, &error, "application", application_.c_str(),
                             nullptr);
  drop_error(error, "clear failed");
}

}  // namespace varnex::acc
