#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "acc/credential_stores.h"
#include "acc/file_secret_store.h"
#include "acc/libsecret_store.h"
#include "acc/memory_credential_store.h"
#include "acc/settings_credential_store.h"
#include "account_test_support.h"
#include "silent_secret_service.h"

namespace varnex::test {
namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

struct credential_fixture {
  memory_settings_storage settings;
  fake_secret_store* service = nullptr;
  fake_secret_store* file = nullptr;
  std::unique_ptr<acc::settings_credential_store> store =
      credentials_with_two_stores(settings, service, file);

  bool settings_hold(const std::string& text) const {
    for (const auto& [key, value] : settings.values)
      if (value.find(text) != std::string::npos) return true;
    return false;
  }
};

// The key goes to the first store that takes it, the settings hold only its marker; with
// none the key lives for this run only and the settings hold nothing.
TEST(credential_store, key_goes_to_the_first_store_that_takes_it) {
  struct row {
    bool service, file;
    const char* marker;
  } rows[] = {{true, true, "<secret-service>"}, {false, true, "<key-file>"}, {false, false, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.marker);
    credential_fixture f;
    f.service->available = r.service;
    f.file->available = r.file;
    f.store->save(u"ada@example.org", u"k-secret-42");
    EXPECT_EQ(f.settings.values.at("user"), "ada@example.org");
    EXPECT_EQ(f.settings.values.at("api_key"), r.marker);
    EXPECT_FALSE(f.settings_hold("k-secret-42"));
    EXPECT_EQ(loaded(*f.store).api_key, *r.marker ? u"k-secret-42" : u"");
  }
}

TEST(credential_store, a_key_saved_elsewhere_leaves_no_copy_behind) {
  credential_fixture f;
  f.service->available = false;
  f.store->save(u"a", u"old");
  EXPECT_EQ(f.file->value, u"old");
  f.service->available = true;
  f.store->save(u"b", u"new");
  EXPECT_EQ(f.service->value, u"new");
  EXPECT_FALSE(f.file->value);
  EXPECT_EQ(f.settings.values.at("api_key"), "<secret-service>");
  // An empty key stores nothing anywhere.
  f.store->save(u"c", u"");
  EXPECT_FALSE(f.service->value);
  EXPECT_EQ(f.settings.values.at("api_key"), "");

  // A copy an earlier run could not erase (or that reached a store too late) goes at the next
  // start, whichever store the marker names.
  for (const auto& [marker, named, stale] : {std::tuple{"<key-file>", f.file, f.service},
                                             std::tuple{"<secret-service>", f.service, f.file}}) {
    SCOPED_TRACE(marker);
    f.settings.values["api_key"] = marker;
    named->value = u"k-named";
    stale->value = u"k-stale";
    EXPECT_EQ(loaded(*f.store).api_key, u"k-named");
    EXPECT_EQ(named->value, u"k-named");
    EXPECT_FALSE(stale->value);
  }
}

// An older version kept the key in the clear: it still signs in and leaves the settings now.
TEST(credential_store, plain_key_from_an_older_store_is_moved_at_once) {
  credential_fixture f;
  f.settings.values = {{"user", "ada@example.org"}, {"api_key", "plain-key-9"}};
  const auto stored = loaded(*f.store);
  EXPECT_EQ(stored.user, u"ada@example.org");
  EXPECT_EQ(stored.api_key, u"plain-key-9");
  EXPECT_EQ(f.settings.values.at("api_key"), "<secret-service>");
  EXPECT_EQ(f.service->value, u"plain-key-9");
  EXPECT_EQ(loaded(*f.store).api_key, u"plain-key-9");

  // With no store to take it the plain key stays where it was, still usable.
  credential_fixture g;
  g.service->available = g.file->available = false;
  g.settings.values = {{"api_key", "plain-key-9"}};
  EXPECT_EQ(loaded(*g.store).api_key, u"plain-key-9");
  EXPECT_EQ(g.settings.values.at("api_key"), "plain-key-9");
}

// A marker is never a key, even when the store it names is not offered in this run: it
// yields no key, stays in the settings and reaches no other store.
TEST(credential_store, marker_of_a_store_not_offered_is_no_key) {
  for (const char* marker : {"<secret-service>", "<key-file>"}) {
    SCOPED_TRACE(marker);
    memory_settings_storage settings;
    settings.values = {{"user", "ada@example.org"}, {"api_key", marker}};
    std::vector<std::unique_ptr<acc::secret_store>> stores;
    stores.push_back(std::make_unique<fake_secret_store>(u"<other-store>"));
    auto* other = static_cast<fake_secret_store*>(stores.back().get());
    acc::settings_credential_store store(settings, std::move(stores));
    const auto stored = loaded(store);
    EXPECT_EQ(stored.user, u"ada@example.org");
    EXPECT_TRUE(stored.api_key.empty());
    EXPECT_EQ(settings.values.at("api_key"), marker);
    EXPECT_FALSE(other->value);
  }
}

TEST(credential_store, clear_empties_every_store) {
  credential_fixture f;
  f.store->save(u"ada@example.org", u"k");
  f.file->value = u"stale";
  f.store->clear();
  EXPECT_EQ(f.settings.values, (std::map<std::string, std::string>{{"api_key", ""}, {"user", ""}}));
  EXPECT_FALSE(f.service->value);
  EXPECT_FALSE(f.file->value);
  const auto stored = loaded(*f.store);
  EXPECT_TRUE(stored.user.empty() && stored.api_key.empty());
  // A marker whose store lost the key yields no key.
  f.settings.values["api_key"] = "<key-file>";
  EXPECT_TRUE(loaded(*f.store).api_key.empty());
}

class key_file_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/penlark-key-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  static unsigned mode(const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::lstat(p.c_str(), &info), 0);
    return info.st_mode & 07777;
  }
  fs::path dir;
};

TEST_F(key_file_test, written_for_the_user_alone_and_replaced_whole) {
  const fs::path path = dir / "Quorlan Labs" / "penlark-desktop.key";
  acc::file_secret_store store(path);
  const mode_t old_mask = ::umask(0);  // a permissive umask must not widen the file
  EXPECT_TRUE(kept(store, u"k-\u00e9-long-first-key"));
  ::umask(old_mask);
  EXPECT_EQ(mode(path), 0600u);
  EXPECT_EQ(mode(path.parent_path()), 0700u);
  EXPECT_TRUE(kept(store, u"k2"));
  EXPECT_EQ(key_in(store), u"k2");
  EXPECT_EQ(mode(path), 0600u);
  // Nothing but the key file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
  store.erase();
  EXPECT_FALSE(key_in(store));
  store.erase();  // erasing nothing is fine
}

TEST_F(key_file_test, unreadable_forms_yield_no_key) {
  const fs::path path = dir / "penlark-desktop.key";
  acc::file_secret_store store(path);
  EXPECT_FALSE(key_in(store));  // missing
  std::ofstream(dir / "other") << "k-other";
  fs::create_symlink(dir / "other", path);
  EXPECT_FALSE(key_in(store));  // a link is not followed
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << std::string("\xff\xfe", 2);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(key_in(store));  // not UTF-8
  EXPECT_FALSE(key_in(acc::file_secret_store(dir / "missing" / "deeper" / "x")));
  // A folder in the way of the file's folder: the key is refused, not written elsewhere.
  std::ofstream(dir / "blocked") << "";
  EXPECT_FALSE(kept(acc::file_secret_store(dir / "blocked" / "key"), u"k"));
}

// A key file others may read, or that someone else owns, is not used.
TEST_F(key_file_test, key_file_not_private_to_the_user_is_refused) {
  const fs::path path = dir / "penlark-desktop.key";
  acc::file_secret_store store(path);
  ASSERT_TRUE(kept(store, u"k-1"));
  ASSERT_EQ(key_in(store), u"k-1");
  for (const unsigned extra : {0040u, 0004u, 0020u, 0002u}) {
    SCOPED_TRACE(extra);
    ASSERT_EQ(::chmod(path.c_str(), 0600 | extra), 0);
    EXPECT_FALSE(key_in(store));
  }
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(key_in(store), u"k-1");
  if (::geteuid() != 0) GTEST_SKIP() << "another owner needs root";
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(key_in(store));
}

// A write cut short leaves a temporary copy of the key; the next save or erase removes ours
// and nothing else.
TEST_F(key_file_test, stale_temporary_files_are_removed) {
  const fs::path path = dir / "penlark-desktop.key";
  const strings kept = {"penlark-desktop.key.notes", "penlark-desktop.key.ab", "other.aBc123",
                        "penlark-desktop.key.a-c123"};
  auto leave = [&](const std::vector<std::string>& names) {
    for (const auto& name : names)
      std::ofstream(dir / name) << "k-stale";
  };
  auto listing = [&] {
    strings names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
  };
  auto sorted = [](strings names) {
    std::ranges::sort(names);
    return names;
  };
  acc::file_secret_store store(path);
  leave(kept);
  leave({"penlark-desktop.key.Ab3xZ9"});
  ASSERT_TRUE(test::kept(store, u"k-1"));
  strings with_key = kept;
  with_key.push_back("penlark-desktop.key");
  EXPECT_EQ(listing(), sorted(with_key));

  leave({"penlark-desktop.key.000000", "penlark-desktop.key.qQ7Rt2"});
  store.erase();
  EXPECT_EQ(listing(), sorted(kept));
}

TEST_F(key_file_test, default_path_follows_the_configuration_folder) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(acc::file_secret_store::default_path(), dir / "Quorlan Labs" / "penlark-desktop.key");
  if (saved)
    ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// Against the in-memory cloud the fixed test credentials stay in memory: the user's store
// neither receives them nor loses what it holds when the fake signs out, and the Secret
// Service store is not even made. The real store is only made here, never written, so no test
// touches a Secret Service of the user's.
TEST(credential_stores, the_fake_cloud_keeps_its_credentials_away_from_the_real_store) {
  virtual_event_loop loop;
  memory_settings_storage settings;
  settings.values = {{"user", "me@example.org"}, {"api_key", "<key-file>"}};
  const auto before = settings.values;
  int services_made = 0;
  const acc::secret_service_factory service = [&](async::event_queue& queue) {
    ++services_made;
    return std::make_unique<acc::libsecret_store>(queue);
  };
  auto fake = acc::make_credential_store(true, settings, loop.queue, service);
  ASSERT_TRUE(dynamic_cast<acc::memory_credential_store*>(fake.get()));
  EXPECT_EQ(services_made, 0);
  EXPECT_TRUE(loaded(*fake).user.empty());
  fake->save(u"demo@penlark.invalid", u"fixed-test-key");
  EXPECT_EQ(loaded(*fake).api_key, u"fixed-test-key");
  fake->clear();
  EXPECT_EQ(settings.values, before);
  EXPECT_TRUE(dynamic_cast<acc::settings_credential_store*>(
      acc::make_credential_store(false, settings, loop.queue, service).get()));
  EXPECT_EQ(services_made, 1);
}

// Polls until the silent service has received one more call: fewer polls than the patience of
// the stores below.
bool poll_until_called(virtual_event_loop& loop, const silent_secret_service& service) {
  const int calls = service.calls();
  return poll_until(
      loop, [&] { return service.calls() > calls; }, [&] { service.wait_for_a_call(); }, 150);
}

// A Secret Service that never answers (a locked keyring waiting for its prompt, a hung
// service) holds nobody: a save returns at once and, once the service has had its time, the
// key is in the key file as when no service exists; the stored marker yields no key after
// that time; a sign-out clears what is held here at once, and a save it outran writes
// nothing afterwards; a program that ends while a save waits keeps the key in the file.
TEST(libsecret_store, a_service_that_never_answers_holds_nobody) {
  silent_secret_service service;
  if (!service.running()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
  // The calls of a blocking store would each wait for the bus's time-out, 25 s.
  ::alarm(20);
  char pattern[] = "/tmp/penlark-silent-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path key_path = dir / "penlark-desktop.key";
  constexpr auto patience = std::chrono::milliseconds(2000);
  virtual_event_loop loop;
  memory_settings_storage settings;
  auto make_store_waiting = [&](std::chrono::milliseconds wait) {
    std::vector<std::unique_ptr<acc::secret_store>> stores;
    stores.push_back(std::make_unique<acc::libsecret_store>(loop.queue, "penlark-tests", wait));
    stores.push_back(std::make_unique<acc::file_secret_store>(key_path));
    return std::make_unique<acc::settings_credential_store>(settings, std::move(stores));
  };
  auto make_store = [&] { return make_store_waiting(patience); };
  auto file_key = [&] { return key_in(acc::file_secret_store(key_path)); };

  {
    SCOPED_TRACE("a save");
    auto store = make_store();
    store->save(u"ada@example.org", u"k-1");
    EXPECT_EQ(settings.values.at("user"), "ada@example.org");
    EXPECT_EQ(settings.values.at("api_key"), "") << "no store has the key yet";
    ASSERT_TRUE(poll_until_called(loop, service));
    EXPECT_FALSE(file_key());
    loop.advance(patience);
    EXPECT_EQ(settings.values.at("api_key"), "<key-file>");
    EXPECT_EQ(file_key(), u"k-1");
    // The service has had its chance in this run: the next save goes to the file at once.
    store->save(u"ada@example.org", u"k-2");
    EXPECT_EQ(file_key(), u"k-2");
    EXPECT_EQ(loaded(*store).api_key, u"k-2");
    store->clear();
    EXPECT_FALSE(fs::exists(key_path));
  }
  {
    SCOPED_TRACE("a sign-out while a save waits for the service");
    auto store = make_store();
    store->save(u"ada@example.org", u"k-3");
    ASSERT_TRUE(poll_until_called(loop, service));
    store->clear();
    EXPECT_EQ(settings.values.at("user"), "");
    EXPECT_EQ(settings.values.at("api_key"), "");
    loop.advance(patience * 2);
    EXPECT_FALSE(fs::exists(key_path)) << "the outrun save wrote the key after the sign-out";
    EXPECT_EQ(settings.values.at("api_key"), "");
  }
  {
    SCOPED_TRACE("a start with the key in the service");
    auto store = make_store();
    settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
    std::optional<acc::stored_credentials> answer;
    auto handle = store->load([&](const acc::stored_credentials& c) { answer = c; });
    ASSERT_TRUE(poll_until_called(loop, service));
    EXPECT_FALSE(answer);
    loop.advance(patience);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->user, u"ada@example.org");
    EXPECT_TRUE(answer->api_key.empty());
  }
  {
    SCOPED_TRACE("the program ends while a save waits for the service");
    ASSERT_TRUE(kept(acc::file_secret_store(key_path), u"k-older"));
    settings.values = {{"user", "old@example.org"}, {"api_key", "<key-file>"}};
    auto store = make_store_waiting(std::chrono::milliseconds(200));
    store->save(u"ada@example.org", u"k-4");
    // The end waits out the service's patience in real time, then the key file takes the key.
    store.reset();
    EXPECT_EQ(file_key(), u"k-4");
    EXPECT_EQ(settings.values.at("user"), "ada@example.org");
    EXPECT_EQ(settings.values.at("api_key"), "<key-file>");
  }
  {
    SCOPED_TRACE("the program ends while a start's lookup waits for the service");
    settings.values = {{"user", "ada@example.org"}, {"api_key", "<secret-service>"}};
    auto store = make_store_waiting(std::chrono::hours(10));
    auto handle = store->load([](const acc::stored_credentials&) {});
    ASSERT_TRUE(poll_until_called(loop, service));
    // Nobody reads the answer: the end does not wait for it (the alarm would end the test).
    store.reset();
    EXPECT_EQ(settings.values.at("api_key"), "<secret-service>");
  }
  ::alarm(0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varnex::test
