#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "acc/file_secret_store.h"
#include "acc/libsecret_store.h"
#include "acc/settings_credential_store.h"
#include "account_test_support.h"

namespace varnex::test {
namespace {

namespace fs = std::filesystem;

// The key store against a real Secret Service: these run only on the private bus of
// scripts/with-secret-service.sh (CTest runs each on a bus and keyring of its own), never on
// the user's; there a service that does not answer is a failure, not a skip.
class secret_service_test : public ::testing::Test {
 protected:
  static constexpr const char* application = "penlark-tests";
  // Virtual time runs far ahead of the bus, which answers in real time.
  static constexpr std::chrono::hours patience{10};

  void SetUp() override {
    const char* service = std::getenv("PENLARK_SECRET_SERVICE");
    if (!service || std::string_view(service) != "private")
      GTEST_SKIP() << "runs only under scripts/with-secret-service.sh";
    char pattern[] = "/tmp/penlark-keyring-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    key_path = dir / "penlark-desktop.key";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  template <typename Condition>
  bool until(Condition ready) {
    return poll_until(
        loop, ready, [] { std::this_thread::yield(); }, 2'000'000);
  }

  // The credentials as the program keeps them: the service first, then the key file.
  std::unique_ptr<acc::settings_credential_store> make_store() {
    std::vector<std::unique_ptr<acc::secret_store>> stores;
    stores.push_back(std::make_unique<acc::libsecret_store>(loop.queue, application, patience));
    stores.push_back(std::make_unique<acc::file_secret_store>(key_path));
    return std::make_unique<acc::settings_credential_store>(settings, std::move(stores));
  }

  // What the service holds under the tests' entry, asked through a store of its own.
  std::optional<wstring> in_service() {
    acc::libsecret_store store(loop.queue, application, patience);
    std::optional<std::optional<wstring>> key;
    store.load([&](const std::optional<wstring>& k) { key = k; });
    EXPECT_TRUE(until([&] { return key.has_value(); })) << "the service answers";
    return key.value_or(std::nullopt);
  }

  std::optional<wstring> in_file() { return key_in(acc::file_secret_store(key_path)); }

  virtual_event_loop loop;
  memory_settings_storage settings;
  fs::path dir;
  fs::path key_path;
};

TEST_F(secret_service_test, round_trip) {
  acc::libsecret_store store(loop.queue, application, patience);
  std::optional<bool> stored;
  store.store(u"penlark-test-key", [&](bool ok) { stored = ok; });
  ASSERT_TRUE(until([&] { return stored.has_value(); }));
  ASSERT_TRUE(*stored) << "the service took the key";
  std::optional<std::optional<wstring>> key;
  store.load([&](const std::optional<wstring>& k) { key = k; });
  ASSERT_TRUE(until([&] { return key.has_value(); }));
  EXPECT_EQ(*key, u"penlark-test-key");
  store.erase();
  key.reset();
  store.load([&](const std::optional<wstring>& k) { key = k; });
  ASSERT_TRUE(until([&] { return key.has_value(); }));
  EXPECT_FALSE(*key);
}

// The program ends with its credential store, at once after a sign-in or a sign-out: the key
// still reaches the service, the older key file goes, and a sign-out's erase still empties it.
TEST_F(secret_service_test, the_end_right_after_a_save_or_a_clear_lets_the_service_finish) {
  ASSERT_TRUE(kept(acc::file_secret_store(key_path), u"k-older"));
  settings.values = {{"user", "old@example.org"}, {"api_key", "<key-file>"}};
  make_store()->save(u"ada@example.org", u"k-new");
  EXPECT_EQ(in_service(), u"k-new");
  EXPECT_FALSE(fs::exists(key_path)) << "the older key was left behind";
  EXPECT_EQ(settings.values.at("api_key"), "<secret-service>");

  auto store = make_store();
  std::optional<acc::stored_credentials> answer;
  auto handle = store->load([&](const acc::stored_credentials& c) { answer = c; });
  ASSERT_TRUE(until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->user, u"ada@example.org");
  EXPECT_EQ(answer->api_key, u"k-new");
  store->clear();
  store.reset();
  EXPECT_FALSE(in_service()) << "the sign-out left the key in the service";
  EXPECT_EQ(settings.values.at("api_key"), "");
}

// Locks the keyring's collection, as a desktop does when it locks the screen.
void lock_the_keyring() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_TRUE(bus) << error->message;
  const char* collections[] = {"/org/freedesktop/secrets/collection/login", nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "Lock", g_variant_new("(^ao)", collections), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      &error);
  g_object_unref(bus);
  ASSERT_TRUE(reply) << error->message;
  g_variant_unref(reply);
}

// A keyring locked before the sign-in takes no key: it goes to the key file, as where no
// service answers, and a new start reads it from there.
TEST_F(secret_service_test, a_locked_keyring_leaves_the_key_to_the_key_file) {
  lock_the_keyring();
  auto store = make_store();
  store->save(u"ada@example.org", u"k-locked");
  ASSERT_TRUE(until([&] { return settings.values.at("api_key") != ""; }));
  EXPECT_EQ(settings.values.at("api_key"), "<key-file>");
  EXPECT_EQ(in_file(), u"k-locked");
  store.reset();
  EXPECT_EQ(loaded(*make_store()).api_key, u"k-locked");
}

}  // namespace
}  // namespace varnex::test
