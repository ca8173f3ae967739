#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnex {

// Writes every byte to the descriptor, going on after short and interrupted writes; false
// (with errno) when the system refuses one.
bool write_all(int fd, std::string_view bytes);

// The step of a replacement that failed, with the system's reason.
struct file_replacement_failure {
  enum class step { create, prepare, write, flush, rename };
  step failed;
  int error;
};

// Replaces the target with the bytes so that a reader sees the old file or the new one,
// never half of one: the bytes go to a new file in the target's folder, named `stem` and six
// random letters or digits and created exclusively with `mode` (less the umask, so it can be
// private from its first moment), which is flushed to disk and renamed over the target; the
// folder is flushed after it. `prepare`, when set, runs on the new file before anything is
// written (to give it an owner or bits) and stops the replacement by returning false with
// errno set. The new file never outlives a failure.
std::optional<file_replacement_failure> replace_file(
    const std::filesystem::path& target, std::string_view stem, std::string_view bytes, mode_t mode,
    const std::function<bool(int fd)>& prepare = {});

}  // namespace varnex
