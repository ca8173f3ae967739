#pragma once

#include "core/string_converter.h"

namespace varnex {

// UTF-8 conversion through Qt. "Locale" text is taken as UTF-8 too.
class qt_string_converter : public string_converter {
 public:
  wstring string_from_utf8(const std::string& text) const override;
  wstring string_from_locale(const std::string& text) const override;
  std::string string_to_utf8(const wstring& text) const override;
};

}  // namespace varnex
