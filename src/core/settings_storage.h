#pragma once

#include <string>

#include "core/wide_string.h"

namespace varnex {

// Persistent key/value store. Keys are UTF-8; a value reads as bytes or as wide text.
class settings_storage {
 public:
  virtual ~settings_storage() = default;

  // Fill value and return true only when something is stored under key.
  virtual bool try_read_string(const std::string& key, std::string& value) const = 0;
  virtual void write_string(const std::string& key, const std::string& value) = 0;
  virtual bool try_read_wstring(const std::string& key, wstring& value) const = 0;
  virtual void write_wstring(const std::string& key, const wstring& value) = 0;

  // The stored value (an empty stored value included), or the default when none is stored.
  template <typename T>
  T read(const std::string& key, const T& default_value) const;
};

template <>
inline std::string settings_storage::read(const std::string& key,
                                          const std::string& default_value) const {
  std::string value;
  return try_read_string(key, value) ? value : default_value;
}

template <>
inline wstring settings_storage::read(const std::string& key, const wstring& default_value) const {
  wstring value;
  return try_read_wstring(key, value) ? value : default_value;
}

}  // namespace varnex
