#pragma once

#include <string>
#include <utility>

#include "core/wide_string.h"

namespace varnex::net {
class http_client;
}

namespace varnex {

// What the OpenAI back end needs: the HTTP client (not owned), the key, the model and the
// address, which is empty for the service's own (see application_config::openai_address).
class openai_config {
 public:
  openai_config(net::http_client& client, wstring key, wstring model, std::string address = {})
      : http_client_(&client),
        key_(std::move(key)),
        model_(std::move(model)),
        address_(std::move(address)) {}

  net::http_client& http_client() const { return *http_client_; }
  const wstring& key() const { return key_; }
  const wstring& model() const { return model_; }
  const std::string& address() const { return address_; }

 private:
  net::http_client* http_client_;
  wstring key_;
  wstring model_;
  std::string address_;
};

}  // namespace varnex
