#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "acc/credential_store.h"
#include "acc/secret_store.h"
#include "core/async/latest_request.h"
#include "core/settings_storage.h"

namespace varnex::acc {

// The credentials in the platform settings store: the e-mail under "user" unchanged, the API
// key in the first secret store that accepts it, with only that store's marker under
// "api_key". A plain key that an older version left under "api_key" is still used, and is
// moved into a secret store at once. When no secret store accepts a key it is kept for this
// run only, never written in the clear. A load empties the stores the marker does not name, so
// a copy that an earlier run could not erase does not outlive the next start. A store that
// answers late never holds the caller: a save goes on by itself, and a later save or a clear
// outranks it.
class settings_credential_store : public credential_store {
 public:
  // `secrets` in order of preference.
  settings_credential_store(settings_storage& settings,
                            std::vector<std::unique_ptr<secret_store>> secrets);
  // Lets a store that is still busy end first (the program ends with this store): a key on its
  // way is kept, in the next store when this one gives up, and what a sign-out cleared is
  // gone from every store.
  ~settings_credential_store() override;

  [[nodiscard]] async::operation_handle load(const loaded_callback& done) override;
  void save(const wstring& user, const wstring& api_key) override;
  void clear() override;

 private:
  // Puts the key into the first secret store from `index` on that takes it and its marker
  // into the settings, then tells `kept`; nothing once a later save or clear has come.
  void keep_secret(std::size_t index, const wstring& api_key, async::latest_request::ticket save,
                   const std::function<void(bool)>& kept);
  void erase_all();
  // Erases the key from every secret store but the one at `kept`.
  void erase_all_but(std::size_t kept);

  settings_storage& settings_;
  std::vector<std::unique_ptr<secret_store>> secrets_;
  // The latest of the saves, moves and clears, so that the answer of an older one, or one
  // that comes after the store has gone, changes nothing.
  async::latest_request saves_;
};

}  // namespace varnex::acc
