#pragma once

#include <string>
#include <string_view>

namespace varnex {

// The system's wide text: UTF-16 code units. wchar_t is 32-bit on Linux, so the project
// spells its wide strings with char16_t throughout.
using wchar = char16_t;
using wstring = std::u16string;
using wstring_view = std::u16string_view;

// Unit-by-unit widening and narrowing, for the few places that deliberately bypass UTF-8
// (version output, log-level text, logger prefixes): each byte becomes one unit, each unit
// keeps its low byte.
wstring widen_bytes(std::string_view bytes);
std::string narrow_units(wstring_view units);

}  // namespace varnex
