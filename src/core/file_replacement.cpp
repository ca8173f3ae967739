/*
 * Writes the new contents to a temporary file beside the target and renames it into place, because
 * a rename is atomic only within one file system. The temporary_file object owns both descriptor
 * and name, so an early return from replace_file closes and unlinks the file; keep() disarms the
 * unlink once the rename has succeeded. The order matters: the data is synced and closed before
 * the rename, so the target's name does not come to point at data still unwritten.
 */
#include "core/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace varnex {

namespace {

namespace fs = std::filesystem;

fs::path folder_of(const fs::path& target) {
  // A bare name such as "a.txt" has an empty parent path, which open() would reject, so it becomes
  // the current folder.
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

std::string random_suffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Both ends are inclusive and sizeof counts the terminating null: 63 bytes give indices 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i)
    suffix += letters[pick(random)];
  return suffix;
}

// Owns the descriptor and, until kept, the file behind it.
class temporary_file {
 public:
  temporary_file(const fs::path& target, std::string_view stem, mode_t mode) {
    const fs::path folder = folder_of(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
      name_ = (folder / (std::string(stem) + random_suffix())).native();
      fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd_ >= 0) return;
      error_ = errno;
      // Only a name already taken is worth another draw; other errors end the loop at once.
      if (error_ != EEXIST) break;
    }
    // With no descriptor, the last name tried may be someone else's file, so the destructor must
    // not unlink it.
    name_.clear();
  }
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  ~temporary_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  bool is_open() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // False (with errno) when the system reports a late write error.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
  void keep() { name_.clear(); }

 private:
  std::string name_;
  int fd_ = -1;
  int error_ = 0;
};

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void sync_folder(const fs::path& target) {
  const int fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<file_replacement_failure> replace_file(const fs::path& target, std::string_view stem,
                                                     std::string_view bytes, mode_t mode,
                                                     const std::function<bool(int)>& prepare) {
  using step = file_replacement_failure::step;
  temporary_file temp(target, stem, mode);
  if (!temp.is_open()) return file_replacement_failure{step::create, temp.error()};
  // errno is copied into the result before temp's destructor runs, whose close and unlink could
  // overwrite it.
  if (prepare && !prepare(temp.fd())) return file_replacement_failure{step::prepare, errno};
  if (!write_all(temp.fd(), bytes)) return file_replacement_failure{step::write, errno};
  if (::fsync(temp.fd()) != 0 || !temp.close()) return file_replacement_failure{step::flush, errno};
  if (::rename(temp.name().c_str(), target.c_str()) != 0)
    return file_replacement_failure{step::rename, errno};
  temp.keep();
  sync_folder(target);
  return std::nullopt;
}

}  // namespace varnex
