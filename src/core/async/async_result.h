#pragma once

#include <optional>
#include <utility>

#include "core/wide_string.h"

namespace varnex::async {

// The outcome of an asynchronous operation: a value on success, an error text on failure.
template <typename T>
class async_result {
 public:
  static async_result success(T value) { return async_result(wstring(), std::move(value)); }
  static async_result failure(wstring error) {
    return async_result(failure_tag{}, std::move(error));
  }

  async_result(T value) : value_(std::move(value)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::optional<T>& optional_value() const { return value_; }

  const wstring& error() const { return error_; }

 private:
  // Tagged, so that a result whose value is itself a wide string stays unambiguous.
  struct failure_tag {};
  async_result(failure_tag, wstring error) : error_(std::move(error)) {}
  async_result(wstring error, T value) : error_(std::move(error)), value_(std::move(value)) {}

  wstring error_;
  std::optional<T> value_;
};

template <>
class async_result<void> {
 public:
  static async_result success() { return async_result(true, wstring()); }
  static async_result failure(wstring error) { return async_result(false, std::move(error)); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const wstring& error() const { return error_; }

 private:
  async_result(bool ok, wstring error) : ok_(ok), error_(std::move(error)) {}

  bool ok_;
  wstring error_;
};

}  // namespace varnex::async
