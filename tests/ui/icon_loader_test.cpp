#include "ui/icon_loader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <thread>
#include <utility>

#include "icon_table.h"

namespace {

using varnex::app_icon;
using varnex::ui::load_app_icon;
using varnex::ui::load_icon;

int drawn_pixels(const QIcon& icon, int side) {
  const QImage image = icon.pixmap(side, side).toImage();
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      drawn += image.pixelColor(x, y).alpha() > 0;
  return drawn;
}

QByteArray resource_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string png_base64(QColor color, int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(color);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data().toBase64().toStdString();
}

const QList<QSize> four_sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}};

TEST(load_icon_test, every_named_icon_renders_at_menu_and_toolbar_sizes) {
  for (const auto& entry : varnex::test::icon_table()) {
    SCOPED_TRACE(entry.name.toStdString());
    const QIcon icon = load_icon(entry.name);
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 24, 32, 48})
      EXPECT_GT(drawn_pixels(icon, side), side / 2) << side;
  }
}

// The drawings are rendered as Qt's own SVG icon engine renders them, in every mode.
TEST(load_icon_test, draws_as_qts_svg_engine_in_every_mode) {
  for (const auto& entry : varnex::test::icon_table()) {
    SCOPED_TRACE(entry.name.toStdString());
    const QIcon ours = load_icon(entry.name);
    const QIcon qts(":/images/" + entry.name + ".svg");
    for (const int side : {16, 24})
      for (const QIcon::Mode mode :
           {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        SCOPED_TRACE(side * 10 + int(mode));
        EXPECT_EQ(ours.actualSize(QSize(side, side), mode),
                  qts.actualSize(QSize(side, side), mode));
        EXPECT_EQ(ours.pixmap(side, mode).toImage(), qts.pixmap(side, mode).toImage());
      }
  }
}

TEST(load_icon_test, name_without_file_draws_nothing) {
  const QIcon icon = load_icon("no-such-icon");
  EXPECT_EQ(drawn_pixels(icon, 24), 0);
}

TEST(load_icon_test, text_action_icon_from_svg_and_png) {
  const std::optional<app_icon> svg = load_app_icon("spell-check-blue");
  ASSERT_TRUE(svg);
  const struct {
    const char* what;
    app_icon icon;
  } cases[] = {{"svg", *svg},
               {"SVG upper case", app_icon(svg->base64(), "SVG")},
               {"png", app_icon(png_base64(Qt::red, 64), "png")},
               {"non-square png", app_icon(png_base64(Qt::blue, 10), "PNG")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QIcon icon = load_icon(c.icon);
    EXPECT_EQ(icon.availableSizes(), four_sizes);
    for (const int side : {16, 24, 32, 48})
      EXPECT_GT(drawn_pixels(icon, side), side / 2);
  }
}

// A text action's drawing is drawn as Qt's SVG image reader draws it at each of its sizes.
TEST(load_icon_test, text_action_drawing_draws_as_qts_svg_image_reader) {
  for (const auto& entry : varnex::test::icon_table()) {
    SCOPED_TRACE(entry.name.toStdString());
    const std::optional<app_icon> drawing = load_app_icon(entry.name);
    ASSERT_TRUE(drawing);
    const QIcon icon = load_icon(*drawing);
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(drawing->base64()));
    for (const int side : {16, 24, 32, 48}) {
      SCOPED_TRACE(side);
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, "svg");
      reader.setScaledSize(QSize(side, side));
      EXPECT_EQ(icon.pixmap(side).toImage(), QPixmap::fromImage(reader.read()).toImage());
    }
  }
}

TEST(load_icon_test, unreadable_text_action_icon_is_empty) {
  const app_icon cases[] = {
      app_icon("", "svg"), app_icon("bm90IGFuIGltYWdl", "png"),  // "not an image"
      app_icon("!!!***", "svg"),
      app_icon(png_base64(Qt::red, 16), "svg"),  // PNG bytes told to be SVG
  };
  for (const auto& icon : cases) {
    SCOPED_TRACE(icon.base64());
    EXPECT_TRUE(load_icon(icon).isNull());
  }
}

TEST(load_app_icon_test, round_trips_an_embedded_drawing) {
  const std::optional<app_icon> icon = load_app_icon("spell-check-blue");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->format(), "svg");
  const QByteArray text = QByteArray::fromStdString(icon->base64());
  EXPECT_FALSE(text.contains('\n'));
  EXPECT_EQ(QByteArray::fromBase64(text, QByteArray::AbortOnBase64DecodingErrors),
            resource_bytes(":/images/spell-check-blue.svg"));
  EXPECT_EQ(load_icon(*icon).availableSizes(), four_sizes);

  EXPECT_FALSE(load_app_icon("no-such-icon"));
}

void expect_edit_icons() {
  for (const char* name : {"edit-copy", "edit-cut", "edit-paste", "edit-undo", "edit-redo",
                           "edit-delete", "edit-select-all"}) {
    SCOPED_TRACE(name);
    const QIcon icon = QIcon::fromTheme(name);
    EXPECT_GT(drawn_pixels(icon, 16), 8);
    EXPECT_GT(drawn_pixels(icon, 24), 12);
  }
}

// The offscreen platform names no icon theme, as plain X11 does not; a desktop names one that
// may lack these icons, and ours stands behind it.
TEST(icon_theme_test, gives_qt_the_edit_icons_and_every_window_its_icon) {
  QIcon::setThemeName(QString());
  ASSERT_EQ(QIcon::themeName(), QString()) << "the platform names an icon theme";
  varnex::ui::install_icon_theme();
  ASSERT_FALSE(QIcon::themeSearchPaths().isEmpty());
  EXPECT_EQ(QIcon::themeSearchPaths().front(), ":/icons");
  EXPECT_EQ(QIcon::fallbackThemeName(), "varnex-theme");
  EXPECT_EQ(QIcon::themeName(), "varnex-theme");
  expect_edit_icons();
  EXPECT_EQ(QGuiApplication::windowIcon().availableSizes().size(), 7);

  QIcon::setThemeName("penlark-test-desktop-theme");
  varnex::ui::install_icon_theme();
  EXPECT_EQ(QIcon::themeSearchPaths().count(":/icons"), 1);
  EXPECT_EQ(QIcon::themeName(), "penlark-test-desktop-theme");
  expect_edit_icons();
}

// A window hands its icon to the window manager as non-premultiplied ARGB at each size: the
// icon holds its images in that format, so nothing is converted or decoded per window, and
// they are the very pixels the icon file gave the window manager.
TEST(icon_theme_test, window_icon_is_kept_as_the_window_manager_takes_it) {
  varnex::ui::install_icon_theme();
  const QIcon icon = QGuiApplication::windowIcon();
  const QIcon file(":/windows-icon/penlark.ico");
  ASSERT_EQ(icon.availableSizes(), file.availableSizes());
  // Twice, as a window hands it over; kept as at start, and kept with its sizes inflated ahead
  // on a thread of their own, as the start-up thread does.
  enum class made { when_asked, kept, kept_from_ahead };
  for (const made how : {made::when_asked, made::kept, made::kept_from_ahead}) {
    varnex::ui::keep_window_icon(false);
    if (how == made::kept_from_ahead) std::thread(varnex::ui::inflate_window_icon_ahead).join();
    varnex::ui::keep_window_icon(how != made::when_asked);
    for (const int pass : {1, 2})
      for (const QSize& size : icon.availableSizes()) {
        SCOPED_TRACE(int(how) * 10000 + pass * 1000 + size.width());
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(image, file.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
      }
  }
  varnex::ui::keep_window_icon(false);
}

// The sign-in window's image is the drawing at 128 px, as the window icon holds it, premultiplied
// as a pixmap keeps it.
TEST(icon_theme_test, sign_in_image_is_the_drawing_at_its_size) {
  const QImage image = varnex::ui::sign_in_image().toImage();
  EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(image, QIcon(":/windows-icon/penlark.ico")
                       .pixmap(128)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Between its sizes and above them the window icon answers as Qt's own icons do: the next larger
// size scaled down, never a pixmap larger than asked.
TEST(icon_theme_test, window_icon_between_its_sizes_is_never_larger_than_asked) {
  varnex::ui::install_icon_theme();
  const QIcon icon = QGuiApplication::windowIcon();
  for (const bool keep : {false, true}) {
    varnex::ui::keep_window_icon(keep);
    for (const auto& [asked, side] :
         {std::pair{16, 16}, {20, 20}, {24, 24}, {40, 40}, {48, 48}, {300, 256}}) {
      SCOPED_TRACE(keep * 1000 + asked);
      EXPECT_EQ(icon.pixmap(asked).size(), QSize(side, side));
      EXPECT_EQ(icon.actualSize(QSize(asked, asked)), QSize(side, side));
    }
  }
  varnex::ui::keep_window_icon(false);
}

}  // namespace
