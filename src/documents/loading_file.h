#pragma once

#include <filesystem>

namespace varnex {

// A loading placeholder that knows the local file it is loading, so that the file is found
// open (and not opened a second time) before its content has arrived.
class loading_file {
 public:
  virtual ~loading_file() = default;
  virtual const std::filesystem::path& loading_path() const = 0;
};

}  // namespace varnex
