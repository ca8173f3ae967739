#include "core/string_converter.h"

#include <gtest/gtest.h>

namespace {

// Tags its output so the test can tell which converter answered.
class tagged_converter : public varnex::string_converter {
 public:
  explicit tagged_converter(char16_t tag) : tag_(tag) {}
  varnex::wstring string_from_utf8(const std::string&) const override { return {tag_}; }
  varnex::wstring string_from_locale(const std::string&) const override { return {tag_}; }
  std::string string_to_utf8(const varnex::wstring&) const override {
    return std::string(1, static_cast<char>(tag_));
  }

 private:
  char16_t tag_;
};

}  // namespace

TEST(string_converter_test, latest_live_converter_is_current_whatever_the_destruction_order) {
  EXPECT_EQ(varnex::string_converter::instance(), nullptr);
  {
    tagged_converter a(u'a');
    EXPECT_EQ(varnex::string_from_utf8("x"), u"a");
    {
      tagged_converter b(u'b');
      EXPECT_EQ(varnex::string_from_utf8("x"), u"b");
    }
    // The second converter is gone: the first serves again instead of a dangling pointer.
    EXPECT_EQ(varnex::string_converter::instance(), &a);
    EXPECT_EQ(varnex::string_to_utf8(u"x"), "a");

    auto* c = new tagged_converter(u'c');
    auto* d = new tagged_converter(u'd');
    delete c;  // out of order: d stays current, and after d goes, a is current
    EXPECT_EQ(varnex::string_converter::instance(), d);
    delete d;
    EXPECT_EQ(varnex::string_converter::instance(), &a);
  }
  EXPECT_EQ(varnex::string_converter::instance(), nullptr);
}
