#include "acc/settings_credential_store.h"

#include <algorithm>

#include "core/async/cancel_flag.h"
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

settings_credential_store::~settings_credential_store() {
  // In order of preference: a store that gives up hands the key to the ones after it.
  for (const auto& secret : secrets_)
    secret->finish();
}

async::operation_handle settings_credential_store::load(const loaded_callback& done) {
  auto [handle, cancelled] = async::cancel_flag_handle();
  const auto answer = [done, cancelled](const stored_credentials& credentials) {
    if (!*cancelled && done) done(credentials);
  };
  stored_credentials result;
  result.user = settings_.read(user_key, wstring());
  const wstring stored = settings_.read(api_key_key, wstring());
  if (stored.empty()) {
    answer(result);
    return std::move(handle);
  }
  for (std::size_t index = 0; index < secrets_.size(); ++index) {
    if (stored == secrets_[index]->marker()) {
      // A copy elsewhere is stale: an erase that an earlier run could not finish (a service
      // that did not answer before it ended) or a store that reached the service too late.
      erase_all_but(index);
      secrets_[index]->load([answer, result](const std::optional<wstring>& key) mutable {
        result.api_key = key.value_or(wstring());
        answer(result);
      });
      return std::move(handle);
    }
  }
  // The marker of a store this run does not offer: the key is out of reach, and the marker
  // must neither be sent as a key nor moved into another store as one.
  if (std::ranges::find(secret_store_markers, std::u16string_view(stored)) ==
      secret_store_markers.end()) {
    // A key in the clear from an older version: it still signs the user in, and leaves the
    // settings file now, unless no secret store can take it (it would be lost).
    result.api_key = stored;
    keep_secret(0, stored, saves_.next(), [](bool kept) {
      if (!kept)
        VARNEX_LOG_WARN(logger,
                        "no secret store accepted the older API key; it stays where it was");
    });
  }
  answer(result);
  return std::move(handle);
}

void settings_credential_store::save(const wstring& user, const wstring& api_key) {
  const auto save = saves_.next();
  settings_.write_wstring(user_key, user);
  // Until a store has taken the new key the settings name none, so that a run that ends
  // first never pairs the new user with an older key.
  settings_.write_wstring(api_key_key, wstring());
  if (api_key.empty()) return erase_all();
  keep_secret(0, api_key, save, [this](bool kept) {
    if (kept) return;
    VARNEX_LOG_WARN(logger, "no secret store accepted the API key; it is kept for this run only");
    erase_all();
  });
}

void settings_credential_store::clear() {
  saves_.supersede();
  settings_.write_wstring(user_key, wstring());
  settings_.write_wstring(api_key_key, wstring());
  erase_all();
}

void settings_credential_store::keep_secret(std::size_t index, const wstring& api_key,
                                            async::latest_request::ticket save,
                                            const std::function<void(bool)>& kept) {
  if (index == secrets_.size()) return kept(false);
  secrets_[index]->store(api_key, [=, this](bool stored) {
    // A later save or clear has spoken since: it told every store what to keep.
    if (!save.current()) return;
    if (!stored) return keep_secret(index + 1, api_key, save, kept);
    settings_.write_wstring(api_key_key, secrets_[index]->marker());
    erase_all_but(index);
    kept(true);
  });
}

void settings_credential_store::erase_all() {
  erase_all_but(secrets_.size());
}

void settings_credential_store::erase_all_but(std::size_t kept) {
  for (std::size_t index = 0; index < secrets_.size(); ++index)
    if (index != kept) secrets_[index]->erase();
}

}  // namespace varnex::acc
