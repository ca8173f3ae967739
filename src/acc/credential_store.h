#pragma once

#include "core/wide_string.h"

namespace varnex::acc {

// The signed-in user's e-mail and API key; both empty when nobody is signed in.
struct stored_credentials {
  wstring user;
  wstring api_key;
};

// Where the account manager keeps the credentials between runs.
class credential_store {
 public:
  virtual ~credential_store() = default;

  virtual stored_credentials load() = 0;
  virtual void save(const wstring& user, const wstring& api_key) = 0;
  // Forgets both values.
  virtual void clear() = 0;
};

}  // namespace varnex::acc
