/*
 * Keeps the key in a file private to the user, and answers each callback before the call returns.
 * Storing writes a temporary file that then replaces the key file, while loading accepts only a
 * regular file of limited size that belongs to the user and is closed to others. Storing and
 * erasing also sweep out temporaries left by interrupted writes. With an empty path, storing
 * fails, loading finds nothing and erasing does nothing.
 */
#include "acc/file_secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "core/file_replacement.h"
#include "core/log/log.h"
#include "core/utf8.h"

namespace varnex::acc {

namespace {

constexpr const char* logger = "acc.credentials";
// A key is a short token; anything larger is not ours.
constexpr off_t max_key_file_size = 64 * 1024;

// The name of our temporary file: the key file's name, a dot and six letters or digits.
bool is_our_temporary(const std::string& name, const std::string& key_name) {
  constexpr std::size_t suffix = 6;
  // For the key name "a.key" the temporary "a.key.x7Qp2Z" fits: 5 + 1 + 6 = 12 characters. The
  // length is compared first, so the index of the dot is within the name.
  if (name.size() != key_name.size() + 1 + suffix || !name.starts_with(key_name) ||
      name[key_name.size()] != '.')
    return false;
  return std::ranges::all_of(name.substr(key_name.size() + 1), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

}  // namespace

file_secret_store::file_secret_store(std::filesystem::path path) : path_(std::move(path)) {}

// A variable counts only when it holds an absolute path; a relative or empty one is passed over.
// If neither qualifies, the empty path switches the store off.
std::filesystem::path file_secret_store::default_path() {
  std::filesystem::path base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / "Quorlan Labs" / "penlark-desktop.key";
}

const wstring& file_secret_store::marker() const {
  static const wstring value(key_file_marker);
  return value;
}

void file_secret_store::store(const wstring& key, const stored_callback& done) {
  const bool kept = store_now(key);
  if (done) done(kept);
}

void file_secret_store::load(const loaded_callback& done) {
  const auto key = load_now();
  if (done) done(key);
}

bool file_secret_store::store_now(const wstring& key) {
  if (path_.empty()) return false;
  const std::filesystem::path folder = path_.parent_path();
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder.parent_path(), ec);
    // Only the last folder is made with mode 0700; its parents get the default permissions. EEXIST
    // is accepted because another process may have created the folder since the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      VARNEX_LOG_WARN(logger, "cannot create the key folder {}", folder.string());
      return false;
    }
  }
  // Swept before the write, since the new temporary will carry the same kind of name and could not
  // be told from a leftover.
  remove_stale_temporaries();
  // Created private, whatever the umask, and never readable by others on its way in.
  const auto failed =
      replace_file(path_, path_.filename().string() + ".", to_utf8(key), S_IRUSR | S_IWUSR,
                   [](int fd) { return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0; });
  if (failed) {
    if (failed->failed == file_replacement_failure::step::create)
      VARNEX_LOG_WARN(logger, "cannot create the key file in {}", folder.string());
    else
      VARNEX_LOG_WARN(logger, "cannot write the key file {}", path_.string());
    return false;
  }
  return true;
}

std::optional<wstring> file_secret_store::load_now() const {
  if (path_.empty()) return std::nullopt;
  // O_NOFOLLOW refuses a symbolic link in place of the key file. The checks below use the open
  // descriptor, so they describe the very file that is read, even if the path is replaced
  // meanwhile.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<wstring> result;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > max_key_file_size) {
    // not a key file of ours
  } else if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Someone else's file may have been planted, and a key others may read is exposed.
    VARNEX_LOG_WARN(logger, "the key file {} is not private to the user; it is not used",
                    path_.string());
  } else {
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A read may deliver fewer bytes than asked for, so the loop continues from `done`; a signal's
    // interruption is retried, and a file that has shrunk ends it with 0.
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    // Bytes that are not valid UTF-8 leave the result empty, as if no key were stored.
    if (is_valid_utf8(bytes)) result = from_utf8(bytes);
  }
  ::close(fd);
  return result;
}

void file_secret_store::erase() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  remove_stale_temporaries();
}

void file_secret_store::remove_stale_temporaries() {
  // A write cut short (a crash between creating and renaming) leaves a temporary file that
  // holds the key.
  const std::string key_name = path_.filename().string();
  std::error_code ec;
  // An error, such as a missing folder, ends the sweep quietly.
  for (std::filesystem::directory_iterator it(path_.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    // The status is taken without following links, so a symbolic link with a matching name is left
    // alone.
    if (is_our_temporary(it->path().filename().string(), key_name) &&
        std::filesystem::is_regular_file(it->symlink_status(ec)))
      ::unlink(it->path().c_str());
  }
}

}  // namespace varnex::acc
