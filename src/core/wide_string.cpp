/*
 * Converts between bytes and 16-bit units one for one, without decoding.
 */
#include "core/wide_string.h"

namespace varnex {

wstring widen_bytes(std::string_view bytes) {
  wstring out;
  out.reserve(bytes.size());
  // The step through unsigned char keeps byte 0xE9 at 0x00E9; a signed char would become 0xFFE9.
  for (char c : bytes)
    out.push_back(static_cast<wchar>(static_cast<unsigned char>(c)));
  return out;
}

std::string narrow_units(wstring_view units) {
  std::string out;
  out.reserve(units.size());
  for (wchar c : units)
    out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

}  // namespace varnex
