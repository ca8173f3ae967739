#pragma once

#include <memory>
#include <vector>

#include "acc/credential_store.h"
#include "acc/secret_store.h"
#include "core/settings_storage.h"

namespace varnex::acc {

// The credentials in the platform settings store: the e-mail under "user" unchanged, the API
// key in the first secret store that accepts it, with only that store's marker under
// "api_key". A plain key that an older version left under "api_key" is still used, and is
// moved into a secret store at once. When no secret store accepts a key it is kept for this
// run only, never written in the clear.
class settings_credential_store : public credential_store {
 public:
  // `secrets` in order of preference.
  settings_credential_store(settings_storage& settings,
                            std::vector<std::unique_ptr<secret_store>> secrets);

  stored_credentials load() override;
  void save(const wstring& user, const wstring& api_key) override;
  void clear() override;

 private:
  void save_key(const wstring& api_key);
  // Puts the key into the first secret store that takes it and its marker into the settings.
  bool keep_secret(const wstring& api_key);
  void erase_all();

  settings_storage& settings_;
  std::vector<std::unique_ptr<secret_store>> secrets_;
};

}  // namespace varnex::acc
