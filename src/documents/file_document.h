#pragma once

#include <filesystem>
#include <memory>

#include "core/async/lifetime_guard.h"
#include "documents/document.h"

namespace varnex {

// A document bound to a local file; the path is empty for an untitled document that was
// never saved, which shows its given name instead.
class file_document : public virtual document {
 public:
  file_document(std::filesystem::path path, wstring name)
      : path_(std::move(path)), name_(std::move(name)) {}

  // The path's file name, the given name while the path is empty, or the whole path when it
  // has no file name (it ends with a separator or is a root).
  wstring name() const override;
  ~file_document() override = default;
  // Writes the document to the path without changing the document's path.
  virtual async::operation_handle save_file(const std::filesystem::path& path,
                                            const save_callback& done) = 0;

  const std::filesystem::path& path() const { return path_; }

  // save_file, then on success takes the new path (and tells a new name). A document
  // destroyed before the save reports takes nothing and reports nothing.
  async::operation_handle save_as(const std::filesystem::path& path, const save_callback& done);

 private:
  std::filesystem::path path_;
  wstring name_;
  // Expires with the document; a completion that outlives it checks this first.
  async::lifetime_guard lifetime_;
};

}  // namespace varnex
