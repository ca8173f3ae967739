#include "documents/local_text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "text/text_document.h"

namespace {

namespace fs = std::filesystem;
using varnex::wstring;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string as_string(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Saves 64 KiB under a file-size limit of 4 KiB, as a full disk would stop it.
varnex::async::async_result<bool> save_past_a_size_limit(const fs::path& p) {
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto result = varnex::write_local_file(p, std::string(1 << 16, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  return result;
}

class local_text_file_test : public testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("penlark-local-file-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Only the target itself (and what the test made) may be in the folder afterwards.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

// The file format both ways, through the editor document as the documents use it.
TEST_F(local_text_file_test, bytes_read_lines_and_bytes_written_back) {
  struct row {
    std::string bytes;
    std::vector<wstring> lines;
    std::string written;
  };
  const std::vector<row> rows = {
      {"a\r\nb", {u"a", u"b"}, "a\nb"},
      {"a\nb\n", {u"a", u"b", u""}, "a\nb\n"},
      {"", {u""}, ""},
      {"\r\n\r\n", {u"", u"", u""}, "\n\n"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", {u"caf\u00e9 \U0001F600"}, "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      // A byte-order mark is a character like any other: kept, never added.
      {"\xef\xbb\xbfx", {u"\ufeffx"}, "\xef\xbb\xbfx"},
  };
  for (const row& r : rows) {
    const fs::path p = dir / "a.txt";
    write_bytes(p, r.bytes);
    auto read = varnex::read_local_file(p);
    ASSERT_TRUE(read.ok()) << varnex::to_utf8(read.error());
    EXPECT_EQ(as_string(read.value()), r.bytes);

    varnex::text::text_document doc;
    doc.set_plain_text(varnex::from_utf8(as_string(read.value())));
    std::vector<wstring> lines;
    for (std::uint64_t i = 0; i < doc.lines_size(); ++i)
      lines.emplace_back(doc.line_view(i));
    EXPECT_EQ(lines, r.lines) << r.bytes;

    auto saved = varnex::write_local_file(p, varnex::to_utf8(doc.plain_text()));
    ASSERT_TRUE(saved.ok()) << varnex::to_utf8(saved.error());
    EXPECT_EQ(read_bytes(p), r.written);
  }
  EXPECT_THAT(entries(), testing::ElementsAre("a.txt")) << "no temporary file is left";
}

TEST_F(local_text_file_test, open_failure_quotes_the_path) {
  struct row {
    std::string name;
    std::string quoted;
  };
  for (const row& r : {row{"missing.txt", "missing.txt\""},
                       row{"C:\\docs\\a \"b\".txt", "C:\\\\docs\\\\a \\\"b\\\".txt\""}}) {
    const fs::path p = dir / r.name;
    auto result = varnex::read_local_file(p);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(varnex::to_utf8(result.error()),
              "Can't open file \"" + dir.string() + "/" + r.quoted);
  }
}

TEST_F(local_text_file_test, reading_a_folder_fails_with_a_reason) {
  auto result = varnex::read_local_file(dir);
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
}

TEST_F(local_text_file_test, save_keeps_permission_bits) {
  const fs::path p = dir / "script.sh";
  write_bytes(p, "old");
  ::chmod(p.c_str(), 0750);
  ASSERT_TRUE(varnex::write_local_file(p, "new").ok());
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(read_bytes(p), "new");

  // A new file gets what a newly created file gets.
  const fs::path fresh = dir / "fresh.txt";
  ASSERT_TRUE(varnex::write_local_file(fresh, "x").ok());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(local_text_file_test, save_through_a_symbolic_link_replaces_its_target) {
  fs::create_directories(dir / "real");
  const fs::path target = dir / "real" / "a.txt";
  write_bytes(target, "old");
  fs::create_symlink("real/a.txt", dir / "link.txt");
  fs::create_symlink("link.txt", dir / "link2.txt");
  ASSERT_TRUE(varnex::write_local_file(dir / "link2.txt", "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "link2.txt"));
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_THAT(entries(), testing::ElementsAre("link.txt", "link2.txt", "real"));
}

TEST_F(local_text_file_test, save_into_a_missing_folder_fails) {
  const fs::path p = dir / "no" / "such" / "a.txt";
  auto result = varnex::write_local_file(p, "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(varnex::to_utf8(result.error()), "Can't open file " + p.string() + " for writing");
}

TEST_F(local_text_file_test, save_into_a_read_only_file_or_folder_fails) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
  const fs::path p = dir / "ro.txt";
  write_bytes(p, "old");
  ::chmod(p.c_str(), 0444);
  auto result = varnex::write_local_file(p, "new");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(varnex::to_utf8(result.error()), "Can't open file " + p.string() + " for writing");
  EXPECT_EQ(read_bytes(p), "old");
}

// Paths that can hold no file, whoever saves: the open-for-writing text, and nothing made.
TEST_F(local_text_file_test, save_where_no_file_can_be_fails) {
  write_bytes(dir / "plain.txt", "old");
  fs::create_directories(dir / "folder");
  for (const fs::path& p : {dir / "plain.txt" / "a.txt", dir / "folder", fs::path()}) {
    auto result = varnex::write_local_file(p, "x");
    ASSERT_FALSE(result.ok()) << p;
    EXPECT_EQ(varnex::to_utf8(result.error()), "Can't open file " + p.string() + " for writing");
  }
  EXPECT_EQ(read_bytes(dir / "plain.txt"), "old");
  EXPECT_THAT(entries(), testing::ElementsAre("folder", "plain.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// An empty path makes nothing in the working folder either.
TEST_F(local_text_file_test, save_under_an_empty_path_leaves_the_working_folder_alone) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir);
  auto result = varnex::write_local_file("", "x");
  fs::current_path(old_folder);
  EXPECT_EQ(varnex::to_utf8(result.error()), "Can't open file  for writing");
  EXPECT_TRUE(entries().empty());
}

TEST_F(local_text_file_test, save_keeps_owner_and_group) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
  const fs::path p = dir / "theirs.txt";
  write_bytes(p, "old");
  ASSERT_EQ(::chown(p.c_str(), 4242, 4343), 0);
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(varnex::write_local_file(p, "new").ok());
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_bytes(p), "new");
}

// A file with a second name is written in place, so both names keep seeing one file; a failed
// write there reports as any other.
TEST_F(local_text_file_test, hard_linked_file_is_written_in_place) {
  const fs::path p = dir / "a.txt";
  write_bytes(p, "old");
  fs::create_hard_link(p, dir / "b.txt");
  struct stat before {};
  ASSERT_EQ(::stat(p.c_str(), &before), 0);
  ASSERT_TRUE(varnex::write_local_file(p, "new").ok());
  EXPECT_EQ(read_bytes(p), "new");
  EXPECT_EQ(read_bytes(dir / "b.txt"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(p.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_THAT(entries(), testing::ElementsAre("a.txt", "b.txt"));

  auto result = save_past_a_size_limit(p);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(varnex::to_utf8(result.error()), "Can't write file " + p.string());
  EXPECT_THAT(entries(), testing::ElementsAre("a.txt", "b.txt"));
}

// A folder that takes no new file still lets its files be saved, in place.
TEST_F(local_text_file_test, file_in_a_read_only_folder_is_written_in_place) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
  fs::create_directories(dir / "ro");
  const fs::path p = dir / "ro" / "a.txt";
  write_bytes(p, "old");
  ::chmod((dir / "ro").c_str(), 0555);
  auto result = varnex::write_local_file(p, "new");
  auto fresh = varnex::write_local_file(dir / "ro" / "b.txt", "x");
  ::chmod((dir / "ro").c_str(), 0755);
  ASSERT_TRUE(result.ok()) << varnex::to_utf8(result.error());
  EXPECT_EQ(read_bytes(p), "new");
  ASSERT_FALSE(fresh.ok());
  EXPECT_EQ(varnex::to_utf8(fresh.error()),
            "Can't open file " + (dir / "ro" / "b.txt").string() + " for writing");
}

// A write that fails part of the way (here: past the process's file-size limit, as on a full
// disk) leaves the old file whole and no temporary file behind.
TEST_F(local_text_file_test, failed_write_leaves_the_old_file_whole) {
  const fs::path p = dir / "a.txt";
  write_bytes(p, "the old content");
  auto result = save_past_a_size_limit(p);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(varnex::to_utf8(result.error()), "Can't write file " + p.string());
  EXPECT_EQ(read_bytes(p), "the old content");
  EXPECT_THAT(entries(), testing::ElementsAre("a.txt"));
}

// A named pipe or a device is neither waited on nor replaced: opening one fails at once, and a
// save onto one (or through a link to one) writes nothing and leaves it what it was.
TEST_F(local_text_file_test, pipes_and_devices_are_not_regular_files) {
  // An open that waits for a writer ends the test instead of holding it for good.
  ::alarm(60);
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fs::create_symlink("pipe", dir / "to-pipe");
  std::vector<fs::path> specials = {pipe};
  // A device of our own, where we may make one, in place of the system's.
  const fs::path device = dir / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) specials.push_back(device);

  for (const fs::path& p : specials) {
    auto read = varnex::read_local_file(p);
    ASSERT_FALSE(read.ok()) << p;
    EXPECT_EQ(varnex::to_utf8(read.error()), varnex::quoted_path(p) + " is not a regular file");
  }
  auto system_null = varnex::read_local_file("/dev/null");
  ASSERT_FALSE(system_null.ok());
  EXPECT_EQ(varnex::to_utf8(system_null.error()), "\"/dev/null\" is not a regular file");

  specials.push_back(dir / "to-pipe");
  for (const fs::path& p : specials) {
    auto saved = varnex::write_local_file(p, "new");
    ASSERT_FALSE(saved.ok()) << p;
    EXPECT_EQ(varnex::to_utf8(saved.error()), p.string() + " is not a regular file");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (specials.size() == 3) {
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  EXPECT_TRUE(fs::is_symlink(dir / "to-pipe"));
  EXPECT_EQ(entries().size(), specials.size()) << "no temporary file is left";
  ::alarm(0);
}

// The system's rule for links in shared sticky folders (such as its temporary folder): a link
// there is followed only when it belongs to the user or to the folder's owner. Another user's
// link planted there must not turn a save into a write over a file of ours.
TEST_F(local_text_file_test, link_planted_in_a_shared_folder_is_not_followed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root";
  constexpr uid_t other = 4242;
  const fs::path ours = dir / "private" / "notes.txt";
  fs::create_directories(ours.parent_path());
  struct row {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool followed;
  };
  const row rows[] = {
      {"planted", 01777, 0, other, false},
      {"the folder owner's", 01777, other, other, true},
      {"ours in their folder", 01777, other, 0, true},
      {"not sticky", 0777, 0, other, true},
      {"sticky, not for all", 01775, 0, other, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    write_bytes(ours, "mine");
    const fs::path shared = dir / "shared";
    fs::remove_all(shared);
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), r.folder_owner, r.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), r.folder_mode), 0);
    const fs::path link = shared / "link.txt";
    fs::create_symlink(ours, link);
    ASSERT_EQ(::lchown(link.c_str(), r.link_owner, r.link_owner), 0);

    auto saved = varnex::write_local_file(link, "theirs");
    EXPECT_EQ(saved.ok(), r.followed) << varnex::to_utf8(saved.error());
    EXPECT_EQ(read_bytes(ours), r.followed ? "theirs" : "mine");
    EXPECT_TRUE(fs::is_symlink(link));
    if (!r.followed) {
      EXPECT_EQ(varnex::to_utf8(saved.error()),
                "Can't open file " + link.string() + " for writing: the symbolic link " +
                    link.string() + " is in a shared folder and belongs to another user");
      EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
  }
  // The rule holds for every link of a chain, not only the first.
  const fs::path shared = dir / "shared";
  const fs::path own_link = dir / "own.txt";
  fs::create_symlink(shared / "link.txt", own_link);
  ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::lchown((shared / "link.txt").c_str(), other, other), 0);
  write_bytes(ours, "mine");
  EXPECT_FALSE(varnex::write_local_file(own_link, "theirs").ok());
  EXPECT_EQ(read_bytes(ours), "mine");
}

}  // namespace
