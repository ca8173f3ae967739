#pragma once

#include <string>
#include <utility>

namespace varnex {

// An icon as data: base64 image text and the name of its format.
class app_icon {
 public:
  app_icon(std::string base64, std::string format)
      : base64_(std::move(base64)), format_(std::move(format)) {}

  const std::string& base64() const { return base64_; }
  const std::string& format() const { return format_; }

  bool operator==(const app_icon&) const = default;

 private:
  std::string base64_;
  std::string format_;
};

}  // namespace varnex
