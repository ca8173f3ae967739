/*
 * Checks an address by matching a fixed prefix, then parsing all that follows as a port.
 */
#include "core/openai_test_address.h"

namespace varnex {

bool is_openai_test_address(std::string_view address) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  if (!address.starts_with(prefix)) return false;
  const std::string_view port = address.substr(prefix.size());
  // Five digits keep value at 99999 or less, so it cannot overflow; refusing a leading zero also
  // excludes port 0.
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  unsigned value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

}  // namespace varnex
