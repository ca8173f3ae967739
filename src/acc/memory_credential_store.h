#pragma once

#include "acc/credential_store.h"

namespace varnex::acc {

// Credentials for this run only: the in-memory cloud service signs in with fixed test
// credentials, which must never reach the user's real store nor empty it on sign-out.
class memory_credential_store : public credential_store {
 public:
  async::operation_handle load(const loaded_callback& done) override {
    if (done) done(credentials_);
    return {};
  }
  void save(const wstring& user, const wstring& api_key) override {
    credentials_ = {user, api_key};
  }
  void clear() override { credentials_ = {}; }

 private:
  stored_credentials credentials_;
};

}  // namespace varnex::acc
