/*
 * Derives a file document's shown name from its path and moves it to a new path once a save there
 * succeeds.
 */
#include "documents/file_document.h"

#include "core/utf8.h"

namespace varnex {

wstring file_document::name() const {
  if (path_.empty()) return name_;
  const auto file_name = path_.filename();
  return from_utf8(file_name.empty() ? path_.native() : file_name.native());
}

async::operation_handle file_document::save_as(const std::filesystem::path& path,
                                               const save_callback& done) {
  return save_file(path, lifetime_.guard([this, path, done](const save_result& result) {
    if (result.ok()) {
      const wstring before = name();
      path_ = path;
      // Saving /a/x.txt as /b/x.txt changes the path but sends no signal.
      if (const wstring after = name(); after != before) name_changed(after);
    }
    if (done) done(result);
  }));
}

}  // namespace varnex
