#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace varnex::net {

// The request method. The numbers are part of the interface.
enum class http_request_type { get = 0, post = 1, put = 2, patch = 3, delete_ = 4 };

// Header names and values as UTF-8 bytes, ordered byte-wise by name.
using http_headers = std::map<std::string, std::string>;

// A reply that arrived with an HTTP status, whatever the status.
struct http_response {
  std::int32_t status = 0;
  http_headers headers;  // as received, one value per name
  std::string body;      // unchanged bytes
};

}  // namespace varnex::net
