#include "ui/qt_string_converter.h"

#include "core/utf8.h"

namespace varnex {

// The core codec serves here too, so every conversion of the system treats surrogates and
// invalid bytes the same way.
wstring qt_string_converter::string_from_utf8(const std::string& text) const {
  return from_utf8(text);
}

wstring qt_string_converter::string_from_locale(const std::string& text) const {
  return string_from_utf8(text);
}

std::string qt_string_converter::string_to_utf8(const wstring& text) const {
  return to_utf8(text);
}

}  // namespace varnex
