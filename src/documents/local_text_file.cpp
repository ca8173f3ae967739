#include "documents/local_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "core/utf8.h"

namespace varnex {

namespace {

namespace fs = std::filesystem;

wstring text_of(const fs::path& path) {
  return from_utf8(path.native());
}

wstring error_text(std::string_view what, const fs::path& path, int error = 0) {
  wstring text = from_utf8(what) + text_of(path);
  if (error != 0) text += u": " + from_utf8(std::generic_category().message(error));
  return text;
}

// The file a save replaces: the end of a chain of symbolic links, or the path itself.
fs::path save_target(const fs::path& path) {
  fs::path target = path;
  std::error_code ec;
  // As many links as the system itself follows before it gives up.
  for (int i = 0; i < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++i) {
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// A name of our own next to the target: a dot, the target's name and a random suffix.
std::string temporary_name(const fs::path& target) {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Cut, so that a long file name still leaves room for the suffix within the system's limit.
  std::string name = "." + target.filename().native().substr(0, 200) + ".";
  for (int i = 0; i < 10; ++i)
    name += letters[pick(random)];
  return (folder / name).native();
}

// Owns a file descriptor and, until kept, the temporary file behind it.
class temporary_file {
 public:
  // Created with the mode less the umask (and the folder's default ACL), as any new file is,
  // without touching the process-wide umask that other threads rely on.
  temporary_file(const fs::path& target, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      name_ = temporary_name(target);
      fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) return;
      error_ = errno;
      if (error_ != EEXIST) break;
    }
    name_.clear();
  }
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  ~temporary_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  bool is_open() const { return fd_ >= 0; }
  // Why it could not be made.
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Closes the descriptor; false (with errno) when the system reports a late write error.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
  // The file now has its final name and is no longer removed.
  void keep() { name_.clear(); }

 private:
  std::string name_;
  int fd_ = -1;
  int error_ = 0;
};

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

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void sync_folder(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

wstring open_failure(const fs::path& path) {
  return u"Can't open file " + from_utf8(path.native()) + u" for writing";
}

// The plain way: the file itself is truncated and written, so it stays the same file (owner,
// links, everything), at the price of the old content when the write fails half way.
async::async_result<bool> write_in_place(const fs::path& path, const fs::path& target,
                                         std::string_view bytes) {
  using result = async::async_result<bool>;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return result::failure(open_failure(path));
  const bool written = write_all(fd, bytes);
  const bool flushed = written && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) return result::failure(error_text("Can't write file ", path));
  if (!flushed) return result::failure(error_text("Can't flush file ", path));
  return result::success(true);
}

}  // namespace

async::async_result<std::vector<std::byte>> read_local_file(const fs::path& path) {
  using result = async::async_result<std::vector<std::byte>>;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result::failure(u"Can't open file " + from_utf8(quoted_path(path)));
  std::vector<std::byte> bytes;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  // Chunks, so that a file that grows or shrinks while it is read is still read whole.
  constexpr std::size_t chunk = 1 << 20;
  for (;;) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + chunk);
    errno = 0;
    in.read(reinterpret_cast<char*>(bytes.data() + old_size), chunk);
    bytes.resize(old_size + static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
    if (!in) {
      const int error = errno != 0 ? errno : EIO;
      return result::failure(error_text("Can't read file ", path, error));
    }
  }
  return result::success(std::move(bytes));
}

async::async_result<bool> write_local_file(const fs::path& path, std::string_view bytes) {
  using result = async::async_result<bool>;
  // Nothing to name a file, and no folder to put the temporary file in.
  if (path.empty()) return result::failure(open_failure(path));
  const fs::path target = save_target(path);

  struct stat old_status {};
  const bool exists = ::stat(target.c_str(), &old_status) == 0;
  if (exists && S_ISDIR(old_status.st_mode)) return result::failure(open_failure(path));
  // A file that may not be written is not replaced behind its owner's back.
  if (exists && ::access(target.c_str(), W_OK) != 0) return result::failure(open_failure(path));
  // Replacing would split the file from its other names.
  if (exists && S_ISREG(old_status.st_mode) && old_status.st_nlink > 1)
    return write_in_place(path, target, bytes);

  // In place of an existing file: private until it has the old file's owner and bits, so
  // that nobody the old file kept out opens it meanwhile.
  temporary_file temp(target, exists ? 0600 : 0666);
  if (!temp.is_open()) {
    // A folder we may not add to can still hold a file we may write.
    if (temp.error() == EACCES || temp.error() == EROFS) return write_in_place(path, target, bytes);
    return result::failure(open_failure(path));
  }

  if (exists) {
    // The new file is the old one's: same owner and group, same permission bits.
    struct stat temp_status {};
    const bool same_owner = ::fstat(temp.fd(), &temp_status) == 0 &&
                            temp_status.st_uid == old_status.st_uid &&
                            temp_status.st_gid == old_status.st_gid;
    if (!same_owner && ::fchown(temp.fd(), old_status.st_uid, old_status.st_gid) != 0)
      return write_in_place(path, target, bytes);
    // Some file systems (FAT, many network shares) have no such bits to set.
    (void)::fchmod(temp.fd(), old_status.st_mode & 07777);
  }

  if (!write_all(temp.fd(), bytes)) return result::failure(error_text("Can't write file ", path));
  if (::fsync(temp.fd()) != 0 || !temp.close())
    return result::failure(error_text("Can't flush file ", path));
  if (::rename(temp.name().c_str(), target.c_str()) != 0)
    return result::failure(error_text("Can't write file ", path));
  temp.keep();
  sync_folder(target);
  return result::success(true);
}

std::string quoted_path(const fs::path& path) {
  std::string quoted = "\"";
  for (const char c : path.native()) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace varnex
