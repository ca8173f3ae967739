#include "acc/settings_credential_store.h"

#include <algorithm>

#include "core/log/log.h"

namespace varnex::acc {

namespace {
constexpr const char* user_key = "user";
constexpr const char* api_key_key = "api_key";
constexpr const char* logger = "acc.credentials";
}  // namespace

settings_credential_store::settings_credential_store(
    settings_storage& settings, std::vector<std::unique_ptr<secret_store>> secrets)
    : settings_(settings), secrets_(std::move(secrets)) {}

stored_credentials settings_credential_store::load() {
  stored_credentials result;
  result.user = settings_.read(user_key, wstring());
  const wstring stored = settings_.read(api_key_key, wstring());
  if (stored.empty()) return result;
  for (const auto& secret : secrets_) {
    if (stored == secret->marker()) {
      result.api_key = secret->load().value_or(wstring());
      return result;
    }
  }
  // The marker of a store this run does not offer: the key is out of reach, and the marker
  // must neither be sent as a key nor moved into another store as one.
  if (std::ranges::find(secret_store_markers, std::u16string_view(stored)) !=
      secret_store_markers.end())
    return result;
  // A key in the clear from an older version: it still signs the user in, and leaves the
  // settings file now, unless no secret store can take it (it would be lost).
  result.api_key = stored;
  if (!keep_secret(stored))
    VARNEX_LOG_WARN(logger, "no secret store accepted the older API key; it stays where it was");
  return result;
}

void settings_credential_store::save(const wstring& user, const wstring& api_key) {
  settings_.write_wstring(user_key, user);
  save_key(api_key);
}

void settings_credential_store::clear() {
  settings_.write_wstring(user_key, wstring());
  settings_.write_wstring(api_key_key, wstring());
  erase_all();
}

void settings_credential_store::save_key(const wstring& api_key) {
  if (!api_key.empty()) {
    if (keep_secret(api_key)) return;
    VARNEX_LOG_WARN(logger, "no secret store accepted the API key; it is kept for this run only");
  }
  settings_.write_wstring(api_key_key, wstring());
  erase_all();
}

bool settings_credential_store::keep_secret(const wstring& api_key) {
  for (const auto& secret : secrets_) {
    if (!secret->store(api_key)) continue;
    settings_.write_wstring(api_key_key, secret->marker());
    for (const auto& other : secrets_)
      if (other != secret) other->erase();
    return true;
  }
  return false;
}

void settings_credential_store::erase_all() {
  for (const auto& secret : secrets_)
    secret->erase();
}

}  // namespace varnex::acc
