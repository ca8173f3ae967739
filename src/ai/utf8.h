#pragma once

#include "core/utf8.h"

namespace varnex::ai {

// The assistant converts through the system's one codec: a surrogate pair is one four-byte
// sequence, a lone surrogate U+FFFD, and four-byte sequences read back as pairs.
using varnex::from_utf8;
using varnex::to_utf8;

}  // namespace varnex::ai
