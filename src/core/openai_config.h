#pragma once

#include <utility>

#include "core/wide_string.h"

namespace varnex::net {
class http_client;
}

namespace varnex {

// What the OpenAI back end needs: the HTTP client (not owned), the key and the model.
class openai_config {
 public:
  openai_config(net::http_client& client, wstring key, wstring model)
      : http_client_(&client), key_(std::move(key)), model_(std::move(model)) {}

  net::http_client& http_client() const { return *http_client_; }
  const wstring& key() const { return key_; }
  const wstring& model() const { return model_; }

 private:
  net::http_client* http_client_;
  wstring key_;
  wstring model_;
};

}  // namespace varnex
