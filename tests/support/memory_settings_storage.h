/*
 * Keeps settings in one public map that a test can fill or inspect directly. The narrow and wide
 * accessors share its entries, so a value written as a wstring can be read back as its UTF-8 bytes
 * under the same key.
 */
#pragma once

#include <map>
#include <string>

#include "core/settings_storage.h"
#include "core/utf8.h"

namespace varnex::test {

// The settings store in memory: every value kept as UTF-8 text, in key order.
class memory_settings_storage : public settings_storage {
 public:
  bool try_read_string(const std::string& key, std::string& value) const override {
    const auto it = values.find(key);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
  void write_string(const std::string& key, const std::string& value) override {
    values[key] = value;
  }
  bool try_read_wstring(const std::string& key, wstring& value) const override {
    std::string bytes;
    // A missing key returns here, before the conversion, so the caller's value stays as it was.
    if (!try_read_string(key, bytes)) return false;
    value = from_utf8(bytes);
    return true;
  }
  void write_wstring(const std::string& key, const wstring& value) override {
    values[key] = to_utf8(value);
  }

  std::map<std::string, std::string> values;
};

}  // namespace varnex::test
