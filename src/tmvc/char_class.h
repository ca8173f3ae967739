#pragma once

#include <array>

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

// For each ASCII character, whether a character beyond ASCII lower-cases to it (the Kelvin
// sign to "k"): a search for it must then look at more than its two ASCII cases.
inline const std::array<bool, 128>& folds_into_ascii() {
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> t{};
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
      const char16_t lower = to_lower(static_cast<char16_t>(c));
      if (lower < 0x80) t[lower] = true;
    }
    return t;
  }();
  return table;
}

}  // namespace tmvc::impl
