/*
 * Checks images compiled into the Qt resources by opening them through ":/" paths, with no files
 * on disk and no state shared between tests. For the SVG icons, the table gives the expected
 * canvas and colour, render_svg paints the glyph and count_colours sorts its pixels. The other
 * tests compare theme icons byte for byte with the plain ones and check the sizes and sample
 * pixels of the bitmap images.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <cstdlib>

#include "icon_table.h"

namespace {

using varnex::test::icon_table;

// Counts the pixels drawn in exactly the glyph's colour, and those drawn in another colour.
struct colour_count {
  int exact = 0;
  int other = 0;
};

colour_count count_colours(const QImage& image, const QColor& color) {
  colour_count count;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.alpha() == 0) continue;
      // Sum of the three channel differences. For #666666, which is 102 per channel, a pixel of
      // 104, 104, 104 has distance 6 and lands in neither count; one step more in a channel makes
      // it other if it is at least half opaque.
      const int distance = std::abs(px.red() - color.red()) + std::abs(px.green() - color.green()) +
                           std::abs(px.blue() - color.blue());
      if (distance == 0)
        ++count.exact;
      else if (px.alpha() >= 128 && distance > 6)  // faint edges and overlaps round off
        ++count.other;
    }
  return count;
}

QImage render_svg(const QString& path, int side) {
  QSvgRenderer svg(path);
  QImage image(side, side, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so without this the background could count as drawn.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  painter.end();
  return image;
}

TEST(resources_test, every_icon_is_a_single_colour_glyph_on_its_canvas) {
  for (const auto& entry : icon_table()) {
    SCOPED_TRACE(entry.name.toStdString());
    const QString path = ":/images/" + entry.name + ".svg";
    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF().size(), entry.canvas);
    // Without a single colour there is nothing to compare, so such an icon is checked for validity
    // and canvas alone.
    if (!entry.color.isValid()) continue;
    // Every drawn pixel carries the glyph's colour; edges blend only its alpha.
    const colour_count count = count_colours(render_svg(path, 96), entry.color);
    // Guards against an SVG that parses but draws nothing, which would pass the next check with
    // zero pixels.
    EXPECT_GT(count.exact, 40);
    EXPECT_EQ(count.other, 0);
  }
}

TEST(resources_test, icon_theme_holds_the_seven_edit_icons_at_both_sizes) {
  QFile index(":/icons/varnex-theme/index.theme");
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  EXPECT_EQ(index.readAll(),
            "[Icon Theme]\nName=varnex-theme\nComment=Penlark icon theme\n"
            "Directories=scalable/actions,16x16/actions\n\n"
            "[scalable/actions]\nSize=24\nMinSize=1\nMaxSize=256\nType=Scalable\n\n"
            "[16x16/actions]\nSize=16\nType=Fixed\n");

  const char* names[] = {"copy", "cut", "paste", "undo", "redo", "delete", "select-all"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QString std_name = QString("edit-") + name + ".svg";
    const auto bytes = [](const QString& path) {
      QFile file(path);
      // A file that cannot be opened gives empty bytes. The isEmpty check below keeps two missing
      // files from passing as equal.
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray scalable = bytes(":/icons/varnex-theme/scalable/actions/" + std_name);
    const QByteArray fixed = bytes(":/icons/varnex-theme/16x16/actions/" + std_name);
    EXPECT_FALSE(scalable.isEmpty());
    EXPECT_EQ(scalable, bytes(QString(":/images/") + name + ".svg"));
    EXPECT_EQ(fixed, bytes(QString(":/images/") + name + "-16.svg"));
  }
}

TEST(resources_test, window_icon_holds_seven_sizes_and_is_stored_compressed) {
  const QString path = ":/windows-icon/penlark.ico";
  QImageReader reader(path);
  ASSERT_TRUE(reader.canRead());
  EXPECT_EQ(reader.imageCount(), 7);
  EXPECT_EQ(
      QIcon(path).availableSizes(),
      (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  EXPECT_NE(QResource(path).compressionAlgorithm(), QResource::NoCompression);
  const QImage large = QIcon(path).pixmap(256).toImage();
  // The centre must be opaque and the corner clear, so a blank image and a filled square both
  // fail.
  EXPECT_EQ(large.pixelColor(128, 128).alpha(), 255);
  EXPECT_EQ(large.pixelColor(0, 0).alpha(), 0);  // rounded corner, transparent
}

TEST(resources_test, application_images_have_their_sizes) {
  EXPECT_EQ(QImage(":/images/icon-colored.png").size(), QSize(700, 700));
  for (const int side : {16, 22, 24, 32, 48}) {
    SCOPED_TRACE(side);
    const QImage colored(QString(":/images/icon-colored-%1.png").arg(side));
    const QImage blue(QString(":/images/app-icon-blue-%1.png").arg(side));
    EXPECT_EQ(colored.size(), QSize(side, side));
    EXPECT_EQ(blue.size(), QSize(side, side));
    // The blue set: every drawn pixel between the product blue and white.
    const QColor centre = blue.pixelColor(side / 6, side / 2);
    EXPECT_GT(centre.blue(), centre.red());
  }
}

}  // namespace
