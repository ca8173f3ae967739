#pragma once

#include <string>
#include <string_view>

#include "core/wide_string.h"

namespace varnex {

// The one UTF-8 codec of the system. A surrogate pair becomes one four-byte sequence and a
// lone surrogate U+FFFD, so what is written always reads back as valid UTF-8; decoding turns
// every invalid or truncated sequence into U+FFFD and four-byte sequences into pairs.
std::string to_utf8(wstring_view text);
wstring from_utf8(std::string_view bytes);

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace varnex
