#include "documents/local_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/file_replacement.h"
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

fs::path folder_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// The rule the system keeps for the links it follows (protected symbolic links): in a
// sticky folder that everyone may write, such as the system's temporary folder, a link is
// followed only when it belongs to the user or to the folder's owner, so that nobody else can
// plant one there that turns a save into a write over another file of ours. A save follows
// its links itself, so it keeps the rule itself.
bool may_follow(const fs::path& link, const struct stat& link_status) {
  struct stat folder {};
  if (::stat(folder_of(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_status.st_uid == ::geteuid() || link_status.st_uid == folder.st_uid;
}

struct save_target {
  // The end of the chain of symbolic links, or the path itself.
  fs::path path;
  // The link that may not be followed, if any.
  fs::path refused_link;
};

save_target find_save_target(const fs::path& path) {
  save_target target{path, {}};
  // As many links as the system itself follows before it gives up.
  for (int i = 0; i < 40; ++i) {
    struct stat status {};
    if (::lstat(target.path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    if (!may_follow(target.path, status)) {
      target.refused_link = target.path;
      break;
    }
    std::error_code ec;
    const fs::path next = fs::read_symlink(target.path, ec);
    if (ec) break;
    target.path = next.is_absolute() ? next : target.path.parent_path() / next;
  }
  return target;
}

wstring open_failure(const fs::path& path) {
  return u"Can't open file " + from_utf8(path.native()) + u" for writing";
}

wstring not_regular(std::string_view shown_path) {
  return from_utf8(shown_path) + u" is not a regular file";
}

// Closes the descriptor when it goes.
class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The plain way: the file itself is truncated and written, so it stays the same file (owner,
// links, everything), at the price of the old content when the write fails half way.
async::async_result<bool> write_in_place(const fs::path& path, const fs::path& target,
                                         std::string_view bytes) {
  using result = async::async_result<bool>;
  // Not truncated on opening, and never waiting for a reader: what was opened is looked at
  // first, and only a regular file is written.
  const descriptor fd(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return result::failure(open_failure(path));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return result::failure(not_regular(path.native()));
  if (::ftruncate(fd.get(), 0) != 0 || !write_all(fd.get(), bytes))
    return result::failure(error_text("Can't write file ", path));
  if (::fsync(fd.get()) != 0) return result::failure(error_text("Can't flush file ", path));
  return result::success(true);
}

}  // namespace

async::async_result<std::vector<std::byte>> read_local_file(const fs::path& path) {
  using result = async::async_result<std::vector<std::byte>>;
  // A named pipe or a device would hold the caller until someone writes to it: nothing waits
  // here, and only a regular file is read.
  const descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return result::failure(u"Can't open file " + from_utf8(quoted_path(path)));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return result::failure(error_text("Can't read file ", path, errno));
  if (!S_ISREG(status.st_mode)) return result::failure(not_regular(quoted_path(path)));
  std::vector<std::byte> bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  // Chunks, so that a file that grows or shrinks while it is read is still read whole.
  constexpr std::size_t chunk = 1 << 20;
  for (;;) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + chunk);
    const ssize_t n = ::read(fd.get(), bytes.data() + old_size, chunk);
    bytes.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return result::failure(error_text("Can't read file ", path, errno));
    }
  }
  return result::success(std::move(bytes));
}

async::async_result<std::vector<std::byte>> read_local_text_file(const fs::path& path) {
  auto read = read_local_file(path);
  if (!read) return read;
  std::vector<std::byte>& bytes = read.value();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == std::byte{'\r'} && (i + 1 == bytes.size() || bytes[i + 1] != std::byte{'\n'}))
      bytes[i] = std::byte{'\n'};
  return read;
}

bool take_byte_order_mark(std::vector<std::byte>& bytes) {
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                               std::min(bytes.size(), utf8_byte_order_mark.size()));
  if (start != utf8_byte_order_mark) return false;
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start.size()));
  return true;
}

async::async_result<bool> write_local_file(const fs::path& path, std::string_view bytes) {
  using result = async::async_result<bool>;
  // Nothing to name a file, and no folder to put the temporary file in.
  if (path.empty()) return result::failure(open_failure(path));
  const save_target found = find_save_target(path);
  if (!found.refused_link.empty())
    return result::failure(open_failure(path) + u": the symbolic link " +
                           from_utf8(found.refused_link.native()) +
                           u" is in a shared folder and belongs to another user");
  const fs::path& target = found.path;

  struct stat old_status {};
  const bool exists = ::stat(target.c_str(), &old_status) == 0;
  if (exists && S_ISDIR(old_status.st_mode)) return result::failure(open_failure(path));
  // A pipe or a device is never replaced by a file, nor written as one.
  if (exists && !S_ISREG(old_status.st_mode)) return result::failure(not_regular(path.native()));
  // A file that may not be written is not replaced behind its owner's back.
  if (exists && ::access(target.c_str(), W_OK) != 0) return result::failure(open_failure(path));
  // Replacing would split the file from its other names.
  if (exists && old_status.st_nlink > 1) return write_in_place(path, target, bytes);

  // The new file is the old one's: same owner and group, same permission bits.
  const auto take_old_status = [&](int fd) {
    if (!exists) return true;
    struct stat temp_status {};
    const bool same_owner = ::fstat(fd, &temp_status) == 0 &&
                            temp_status.st_uid == old_status.st_uid &&
                            temp_status.st_gid == old_status.st_gid;
    if (!same_owner && ::fchown(fd, old_status.st_uid, old_status.st_gid) != 0) return false;
    // Some file systems (FAT, many network shares) have no such bits to set.
    (void)::fchmod(fd, old_status.st_mode & 07777);
    return true;
  };
  // Cut, so that a long file name still leaves room for the suffix within the system's limit.
  const std::string stem = "." + target.filename().native().substr(0, 200) + ".";
  // In place of an existing file: private until it has the old file's owner and bits, so
  // that nobody the old file kept out opens it meanwhile.
  const auto failed = replace_file(target, stem, bytes, exists ? 0600 : 0666, take_old_status);
  if (!failed) return result::success(true);
  using step = file_replacement_failure::step;
  switch (failed->failed) {
    case step::create:
      // A folder we may not add to can still hold a file we may write.
      if (failed->error == EACCES || failed->error == EROFS)
        return write_in_place(path, target, bytes);
      return result::failure(open_failure(path));
    case step::prepare:
      // An owner that cannot be kept: the file stays the same one.
      return write_in_place(path, target, bytes);
    case step::flush:
      return result::failure(error_text("Can't flush file ", path));
    case step::write:
    case step::rename:
      break;
  }
  return result::failure(error_text("Can't write file ", path));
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
