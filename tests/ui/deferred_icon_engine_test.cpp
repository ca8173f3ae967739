#include "ui/deferred_icon_engine.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

using varnex::ui::deferred_icon;

QPixmap filled(QColor color, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(color);
  return pixmap;
}

QColor centre(const QIcon& icon, int side) {
  return icon.pixmap(side, side).toImage().pixelColor(side / 2, side / 2);
}

QIcon counted_icon(int& made, QColor color) {
  return deferred_icon([&made, color] {
    ++made;
    QIcon icon;
    icon.addPixmap(filled(color, 16));
    icon.addPixmap(filled(color, 32));
    return icon;
  });
}

TEST(deferred_icon_test, made_once_when_first_drawn_and_shared_by_copies) {
  int made = 0;
  const QIcon icon = counted_icon(made, Qt::red);
  const QIcon copy = icon;
  EXPECT_EQ(made, 0);

  EXPECT_EQ(centre(copy, 16), QColor(Qt::red));
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
  EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(32, 32));
  EXPECT_FALSE(icon.isNull());

  QImage painted(24, 24, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  QPainter painter(&painted);
  icon.paint(&painter, painted.rect());
  painter.end();
  EXPECT_EQ(painted.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(made, 1);
}

// A pixmap added to a copy changes the copy only, before and after the icon is made.
TEST(deferred_icon_test, changed_copy_leaves_the_original) {
  for (const bool made_first : {false, true}) {
    SCOPED_TRACE(made_first);
    int made = 0;
    const QIcon icon = counted_icon(made, Qt::red);
    if (made_first) centre(icon, 16);
    QIcon copy = icon;
    copy.addPixmap(filled(Qt::blue, 48));
    EXPECT_EQ(centre(copy, 48), QColor(Qt::blue));
    EXPECT_EQ(icon.availableSizes().size(), 2);
    EXPECT_EQ(centre(icon, 16), QColor(Qt::red));
    EXPECT_EQ(made, 1);
  }
}

// A widget asks whether its icon is null when it gets it: a sure answer spares making the icon,
// and only a sure one does.
TEST(deferred_icon_test, sure_to_draw_is_answered_without_making_the_icon) {
  for (const bool sure : {true, false}) {
    SCOPED_TRACE(sure);
    int made = 0;
    int asked = 0;
    const QIcon icon = deferred_icon(
        [&made] {
          ++made;
          return QIcon(filled(Qt::red, 16));
        },
        [&asked, sure] {
          ++asked;
          return sure;
        });
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(made, sure ? 0 : 1);
    EXPECT_EQ(centre(icon, 16), QColor(Qt::red));
    EXPECT_EQ(made, 1);
  }
  // Unsure of an icon that has nothing to draw: the made icon answers.
  EXPECT_TRUE(deferred_icon([] { return QIcon(); }, [] { return false; }).isNull());
}

TEST(deferred_icon_test, empty_made_icon_is_null) {
  EXPECT_TRUE(deferred_icon([] { return QIcon(); }).isNull());
  EXPECT_TRUE(deferred_icon([] { return QIcon(); }).pixmap(16, 16).isNull());
}

}  // namespace
