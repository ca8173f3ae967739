/*
 * Checks the list of text actions built by default_action_infos() position by position, so the
 * order of the list is tested along with its values. The icons are decoded and compared with the
 * SVG files in the Qt resources, which must be linked into the test program. A second test changes
 * one returned list and checks that another one keeps its values.
 */
#include "ui/editor/default_action_infos.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>

namespace {

using varnex::action_type;
using varnex::text_action_access_mode;

TEST(default_action_infos_test, three_rewrites_for_the_toolbar_with_their_embedded_icons) {
  const auto infos = varnex::ui::default_action_infos();
  // Stops here on a wrong count, because the loop below runs to infos.size() and a fourth entry
  // would read past the end of rows.
  ASSERT_EQ(infos.size(), 3u);
  struct row {
    const char16_t* name;
    const char16_t* prompt;
    const char* image;
    const char16_t* shortcut;
  };
  const row rows[] = {
      {u"Check Grammar", u"Check grammar/spelling in text", "spell-check-blue", u"Ctrl+G"},
      {u"Improve Text", u"Improve text", "edit-arrow-up-blue", u"Ctrl+I"},
      {u"Enrich Text", u"Enrich text", "auto-awesome-blue", u"Ctrl+E"},
  };
  for (std::size_t i = 0; i < infos.size(); ++i) {
    SCOPED_TRACE(rows[i].image);
    EXPECT_EQ(infos[i].name, rows[i].name);
    EXPECT_EQ(infos[i].prompt, rows[i].prompt);
    EXPECT_EQ(infos[i].shortcut, rows[i].shortcut);
    EXPECT_TRUE(infos[i].display_in_toolbar);
    EXPECT_EQ(infos[i].type, action_type::rewrite);
    EXPECT_EQ(infos[i].access_mode, text_action_access_mode::none);
    ASSERT_TRUE(infos[i].icon);
    EXPECT_EQ(infos[i].icon->format(), "svg");
    // Padded base64 comes in groups of four: 4 bytes give 8 characters, not 6.
    EXPECT_EQ(infos[i].icon->base64().size() % 4, 0u);
    QFile file(QStringLiteral(":/images/%1.svg").arg(rows[i].image));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(infos[i].icon->base64())),
              file.readAll());
  }
}

TEST(default_action_infos_test, every_call_builds_an_independent_list) {
  auto first = varnex::ui::default_action_infos();
  const auto second = varnex::ui::default_action_infos();
  EXPECT_EQ(first, second);
  first[0].name = u"changed";
  EXPECT_EQ(second[0].name, u"Check Grammar");
  EXPECT_EQ(varnex::ui::default_action_infos(), second);
}

}  // namespace
