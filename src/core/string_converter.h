#pragma once

#include <string>

#include "core/wide_string.h"

namespace varnex {

// Conversion between UTF-8 bytes and wide text. One converter is current in the process;
// the program entry makes it first and destroys it last.
class string_converter {
 public:
  string_converter();
  string_converter(const string_converter&) = delete;
  string_converter& operator=(const string_converter&) = delete;
  virtual ~string_converter();

  virtual wstring string_from_utf8(const std::string& text) const = 0;
  // Text in the runtime's narrow encoding (for example an exception's message).
  virtual wstring string_from_locale(const std::string& text) const = 0;
  virtual std::string string_to_utf8(const wstring& text) const = 0;

  // The most recently made converter that still exists, or null.
  static string_converter* instance();

 private:
  // The converter that was current when this one was made; it becomes current again when
  // this one goes, so no destruction order leaves the instance pointing at a dead object.
  string_converter* previous_;
  static string_converter* instance_;
};

wstring string_from_utf8(const std::string& text);
wstring string_from_locale(const std::string& text);
std::string string_to_utf8(const wstring& text);

}  // namespace varnex
