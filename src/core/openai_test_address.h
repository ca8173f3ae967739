#pragma once

#include <string_view>

namespace varnex {

// The environment variable that moves the OpenAI service's address, for the test suite's
// loopback stand-in only. The key goes wherever the address points, so nothing but a port of
// this computer's IPv4 loopback is accepted, and any other value stops the start.
inline constexpr const char* openai_test_address_variable = "PENLARK_OPENAI_TEST_ADDRESS";

// True for exactly "http://127.0.0.1:PORT": PORT from 1 to 65535 in plain decimal without a
// leading zero, and nothing after it (no path, no slash, no query).
bool is_openai_test_address(std::string_view address);

}  // namespace varnex
