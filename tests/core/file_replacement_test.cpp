#include "core/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using step = varnex::file_replacement_failure::step;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class file_replacement_test : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/penlark-replace-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir;
};

// The new file is private from its first moment whatever the umask, its name is the stem and
// six letters or digits, and it becomes the target whole.
TEST_F(file_replacement_test, new_file_is_private_until_it_is_the_target) {
  const fs::path target = dir / "key";
  std::ofstream(target) << "old";
  std::string seen;
  unsigned seen_mode = 0;
  const mode_t old_mask = ::umask(0);
  const auto failed = varnex::replace_file(target, "key.", "new", 0600, [&](int fd) {
    for (const auto& name : entries())
      if (name != "key") seen = name;
    struct stat st {};
    ::fstat(fd, &st);
    seen_mode = st.st_mode & 07777;
    return true;
  });
  ::umask(old_mask);
  EXPECT_FALSE(failed);
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.substr(0, 4), "key.");
  EXPECT_EQ(seen_mode, 0600u);
  EXPECT_EQ(entries(), std::vector<std::string>{"key"});
}

// Every failure names its step and leaves the target as it was, with no new file beside it.
TEST_F(file_replacement_test, failure_leaves_the_target_and_no_temporary_file) {
  const fs::path target = dir / "a.txt";
  std::ofstream(target) << "old";
  const auto refused = varnex::replace_file(target, ".a.txt.", "new", 0600, [](int) {
    errno = EPERM;
    return false;
  });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->failed, step::prepare);
  EXPECT_EQ(refused->error, EPERM);
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});

  const auto missing = varnex::replace_file(dir / "no" / "a.txt", "a.", "new", 0600);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->failed, step::create);
  EXPECT_EQ(missing->error, ENOENT);

  // A folder in the target's place takes no file over it.
  fs::create_directories(dir / "folder");
  const auto folder = varnex::replace_file(dir / "folder", "folder.", "new", 0600);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->failed, step::rename);
  EXPECT_EQ(entries().size(), 2u);
}

}  // namespace
