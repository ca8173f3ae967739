#pragma once

#include <functional>

#include "core/async/async_operation_handle.h"
#include "core/wide_string.h"

namespace varnex::acc {

// The signed-in user's e-mail and API key; both empty when nobody is signed in.
struct stored_credentials {
  wstring user;
  wstring api_key;
};

// Where the account manager keeps the credentials between runs. Nothing here holds the
// caller: a store that must ask a service answers later, through the event queue.
class credential_store {
 public:
  using loaded_callback = std::function<void(const stored_credentials&)>;

  virtual ~credential_store() = default;

  // The stored credentials, to `done` at once or later; dropping the handle drops the answer.
  [[nodiscard]] virtual async::operation_handle load(const loaded_callback& done) = 0;
  // Keeps both values; a store that must ask a service finishes on its own.
  virtual void save(const wstring& user, const wstring& api_key) = 0;
  // Forgets both values: nothing of them is left here when this returns, and a service is
  // told on its own time.
  virtual void clear() = 0;
};

}  // namespace varnex::acc
