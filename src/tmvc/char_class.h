#pragma once

#include "core/char_class.h"

namespace tmvc::impl {

// The engine's character classes come from the system's one classifier.
inline bool is_word_char(char16_t c) {
  return varnex::chars::is_word_char(c);
}
inline bool is_space(char16_t c) {
  return varnex::chars::is_space(c);
}
inline char16_t to_lower(char16_t c) {
  return varnex::chars::to_lower(c);
}

}  // namespace tmvc::impl
