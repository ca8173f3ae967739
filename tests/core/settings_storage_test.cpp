/*
 * Checks that a settings read uses the caller's default only for a key that was never stored, and
 * how two shared value types compare. A storage backed by two maps supplies the typed read and
 * write primitives, and the read template under test comes from the base class and works through
 * them.
 */
#include "core/settings_storage.h"

#include <gtest/gtest.h>

#include <map>

#include "core/app_icon.h"
#include "core/ui_settings.h"

namespace {

class memory_storage : public varnex::settings_storage {
 public:
  bool try_read_string(const std::string& key, std::string& value) const override {
    auto it = bytes_.find(key);
    if (it == bytes_.end()) return false;
    value = it->second;
    return true;
  }
  void write_string(const std::string& key, const std::string& value) override {
    bytes_[key] = value;
  }
  bool try_read_wstring(const std::string& key, varnex::wstring& value) const override {
    auto it = wide_.find(key);
    if (it == wide_.end()) return false;
    value = it->second;
    return true;
  }
  void write_wstring(const std::string& key, const varnex::wstring& value) override {
    wide_[key] = value;
  }

 private:
  // Narrow and wide text are kept apart, so the test can store both kinds under "user" without one
  // hiding the other.
  std::map<std::string, std::string> bytes_;
  std::map<std::string, varnex::wstring> wide_;
};

}  // namespace

TEST(settings_storage_test, read_falls_back_only_when_nothing_is_stored) {
  memory_storage s;
  EXPECT_EQ(s.read<std::string>("user", "fallback"), "fallback");
  EXPECT_EQ(s.read<varnex::wstring>("user", u"fallback"), u"fallback");
  // An empty string counts as stored, so the same key must now give empty text instead of
  // "fallback".
  s.write_string("user", "");
  s.write_wstring("user", u"");
  EXPECT_EQ(s.read<std::string>("user", "fallback"), "");
  EXPECT_EQ(s.read<varnex::wstring>("user", u"fallback"), u"");
}

TEST(shared_values_test, icons_compare_both_fields_and_ui_settings_always_equal) {
  EXPECT_EQ(varnex::app_icon("AAA", "png"), varnex::app_icon("AAA", "png"));
  EXPECT_NE(varnex::app_icon("AAA", "png"), varnex::app_icon("AAA", "svg"));
  EXPECT_NE(varnex::app_icon("AAA", "png"), varnex::app_icon("AAB", "png"));
  EXPECT_TRUE(varnex::ui::settings() == varnex::ui::settings());
}
