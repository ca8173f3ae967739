/*
 * Checks the sizes, painting and icons that ui_style gives, in part against a plain Fusion style
 * used as the reference. The bar tests fill in a style option by hand, then ask the style for
 * rectangles or let it paint into a transparent image and read single pixels. One test shows a
 * real scroll area to see how the bars are laid out in it. The icon tests compare what the style
 * hands out with the same glyph drawn straight from the resources. Each test builds its own style,
 * so they share no state and can run in any order.
 */
#include "ui/ui_style.h"

#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ui/standard_glyphs.h"

namespace {

using varnex::ui::ui_style;

std::unique_ptr<ui_style> make_style() {
  return std::make_unique<ui_style>(QStyleFactory::create("Fusion"));
}

// Allows a difference of one per channel, because a premultiplied image rounds its colours. Red
// 138 at alpha 88 is stored as 138 * 88 / 255 = 48 and reads back as 48 * 255 / 88 = 139.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
         std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

TEST(ui_style_test, pixel_metrics) {
  const auto style = make_style();
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarSliderMin), 24);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonMargin),
            fusion->pixelMetric(QStyle::PM_ButtonMargin));
}

// Describes a bar 200 long and 10 across. The direction is given twice, as the orientation and as
// a state flag, and the position is also the value, as in a bar that is not being dragged.
QStyleOptionSlider scroll_bar(Qt::Orientation orientation, int min, int max, int page, int pos) {
  QStyleOptionSlider o;
  o.orientation = orientation;
  o.rect = orientation == Qt::Vertical ? QRect(0, 0, 10, 200) : QRect(0, 0, 200, 10);
  o.minimum = min;
  o.maximum = max;
  o.pageStep = page;
  o.sliderPosition = o.sliderValue = pos;
  o.state = QStyle::State_Enabled;
  if (orientation == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
  return o;
}

TEST(ui_style_test, scroll_bar_geometry) {
  const auto style = make_style();
  // The slider's share of the groove is page / (max - min + page), so 196 * 100 / 200 = 98, and
  // the other 98 are its travel: position 50 of 100 puts it at 2 + 49 = 51. A page of 10 in a
  // range of 1000 would give about 2 pixels, so the minimum of 24 applies and leaves 196 - 24 =
  // 172 for the page area after it.
  const struct {
    const char* what;
    QStyleOptionSlider bar;
    QRect slider, sub_page, add_page;
  } cases[] = {
      // Groove 196 long; a page as large as the range gives half of it.
      {"top", scroll_bar(Qt::Vertical, 0, 100, 100, 0), {0, 2, 10, 98}, {}, {0, 100, 10, 98}},
      {"bottom", scroll_bar(Qt::Vertical, 0, 100, 100, 100), {0, 100, 10, 98}, {0, 2, 10, 98}, {}},
      {"middle",
       scroll_bar(Qt::Vertical, 0, 100, 100, 50),
       {0, 51, 10, 98},
       {0, 2, 10, 49},
       {0, 149, 10, 49}},
      {"short page",
       scroll_bar(Qt::Vertical, 0, 1000, 10, 0),
       {0, 2, 10, 24},
       {},
       {0, 26, 10, 172}},
      {"no page step",
       scroll_bar(Qt::Vertical, 0, 100, 0, 0),
       {0, 2, 10, 24},
       {},
       {0, 26, 10, 172}},
      {"horizontal",
       scroll_bar(Qt::Horizontal, 0, 100, 100, 100),
       {100, 0, 98, 10},
       {2, 0, 98, 10},
       {}},
      {"empty range", scroll_bar(Qt::Vertical, 5, 5, 10, 5), {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rect = [&](QStyle::SubControl sc) {
      return style->subControlRect(QStyle::CC_ScrollBar, &c.bar, sc);
    };
    // Empty rectangles can differ in their corners and so compare unequal; where no page area is
    // expected, any empty one will do. The slider is compared exactly, so for an empty range it
    // must be a default QRect.
    const auto same = [](QRect actual, QRect expected) {
      return expected.isEmpty() ? actual.isEmpty() : actual == expected;
    };
    EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), c.slider);
    EXPECT_TRUE(same(rect(QStyle::SC_ScrollBarSubPage), c.sub_page));
    EXPECT_TRUE(same(rect(QStyle::SC_ScrollBarAddPage), c.add_page));
    // The groove leaves 2 pixels free at each end, 200 - 4 = 196, and keeps that size even when
    // the range is empty and there is no slider.
    EXPECT_EQ(rect(QStyle::SC_ScrollBarGroove),
              c.bar.orientation == Qt::Vertical ? QRect(0, 2, 10, 196) : QRect(2, 0, 196, 10));
    // The bar has no arrow buttons, so these parts take no room from the groove.
    for (auto button : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                        QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
      EXPECT_TRUE(rect(button).isEmpty());
  }
  // Upside down, the slider at the minimum sits at the far end.
  QStyleOptionSlider flipped = scroll_bar(Qt::Vertical, 0, 100, 100, 0);
  // The far end is the start of the travel here: 2 + 98 = 100, the same place as the maximum has
  // in a bar that is not flipped.
  flipped.upsideDown = true;
  EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &flipped, QStyle::SC_ScrollBarSlider),
            QRect(0, 100, 10, 98));
}

// Paints the bar alone on a fully transparent image, so a pixel with alpha 0 is one the style left
// untouched. The widget is passed on because the style reads the bar's opacity from its property;
// without one the bar is drawn at full strength.
QImage draw_scroll_bar(const QStyle& style, const QStyleOptionSlider& bar,
                       const QWidget* widget = nullptr) {
  QImage image(bar.rect.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  style.drawComplexControl(QStyle::CC_ScrollBar, &bar, &painter, widget);
  painter.end();
  return image;
}

// Looks at alpha only, which is enough for an image that started out transparent.
bool is_blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() != 0) return false;
  return true;
}

TEST(ui_style_test, scroll_bar_thumb_colour_by_state) {
  const auto style = make_style();
  const QStyleOptionSlider rest = scroll_bar(Qt::Vertical, 0, 100, 100, 0);
  QStyleOptionSlider hover = rest;
  hover.activeSubControls = QStyle::SC_ScrollBarSlider;
  QStyleOptionSlider pressed = hover;
  pressed.state |= QStyle::State_Sunken;
  // The press is on the page area and not on the slider, yet the thumb is expected in its pressed
  // colour, so the pressed state counts wherever the mouse is on the bar.
  QStyleOptionSlider pressed_elsewhere = rest;
  pressed_elsewhere.activeSubControls = QStyle::SC_ScrollBarAddPage;
  pressed_elsewhere.state |= QStyle::State_Sunken;
  QWidget half;
  half.setProperty("varnex-scrollbar-opacity", 0.5);
  QWidget over;
  over.setProperty("varnex-scrollbar-opacity", 3.0);
  // An unset property gives an invalid variant, which converts to 0. The style has to tell that
  // from a real 0, or each bar whose opacity was never set would be invisible.
  QWidget unset;

  // The opacity scales the thumb's alpha and is capped at one: 176 * 0.5 = 88, while 3.0 leaves
  // 176 as it is.
  const struct {
    const char* what;
    const QStyleOptionSlider& bar;
    const QWidget* widget;
    QColor thumb;
  } cases[] = {
      {"rest", rest, nullptr, QColor(138, 138, 138, 176)},
      {"hover", hover, nullptr, QColor(111, 111, 111, 204)},
      {"pressed", pressed, nullptr, QColor(85, 85, 85, 221)},
      {"pressed on a page", pressed_elsewhere, nullptr, QColor(85, 85, 85, 221)},
      {"half faded", rest, &half, QColor(138, 138, 138, 88)},
      {"opacity above one", rest, &over, QColor(138, 138, 138, 176)},
      {"widget without opacity", rest, &unset, QColor(138, 138, 138, 176)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage image = draw_scroll_bar(*style, c.bar, c.widget);
    // The thumb: 6 pixels wide, centred across the 10-pixel bar, over the slider (2 to 100).
    EXPECT_TRUE(near(image.pixelColor(5, 50), c.thumb))
        << image.pixelColor(5, 50).name(QColor::HexArgb).toStdString();
    // The thumb covers columns 2 to 7, so column 3 is just inside it and columns 1 and 8 are
    // outside. Row 150 lies below the slider and row 0 above the groove.
    EXPECT_TRUE(near(image.pixelColor(3, 50), c.thumb));
    EXPECT_EQ(image.pixelColor(1, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(8, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 150).alpha(), 0);  // no groove
    EXPECT_EQ(image.pixelColor(5, 0).alpha(), 0);    // no arrow
  }

  // An opacity of 0 and a range with nothing to scroll must both leave the image untouched, not
  // merely faint.
  QWidget hidden;
  hidden.setProperty("varnex-scrollbar-opacity", 0.0);
  EXPECT_TRUE(is_blank(draw_scroll_bar(*style, rest, &hidden)));
  EXPECT_TRUE(is_blank(draw_scroll_bar(*style, scroll_bar(Qt::Vertical, 5, 5, 10, 5))));
}

QStyleOptionProgressBar progress_bar(int min, int max, int progress, bool text = false) {
  QStyleOptionProgressBar o;
  o.rect = QRect(0, 0, 100, 20);
  o.minimum = min;
  o.maximum = max;
  o.progress = progress;
  o.textVisible = text;
  o.state = QStyle::State_Enabled | QStyle::State_Horizontal;
  return o;
}

// Only a horizontal bar without text gets the thin height of 8, whatever height the contents ask
// for. With text, or upright, the size must be the one Fusion gives.
TEST(ui_style_test, progress_bar_size_hint) {
  const auto style = make_style();
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  const QSize contents(40, 20);
  QStyleOptionProgressBar thin = progress_bar(0, 100, 50);
  QStyleOptionProgressBar text = progress_bar(0, 100, 50, true);
  QStyleOptionProgressBar vertical = thin;
  // The style option has no other mark for an upright bar than the missing horizontal flag.
  vertical.state &= ~QStyle::State_Horizontal;
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_ProgressBar, &thin, contents), QSize(150, 8));
  for (const auto* base : {&text, &vertical})
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ProgressBar, base, contents),
              fusion->sizeFromContents(QStyle::CT_ProgressBar, base, contents));

  // A widget does not own the style set on it. Declared after the style, this one is destroyed
  // first and never holds a dangling pointer.
  QProgressBar widget;
  widget.setStyle(style.get());
  widget.setTextVisible(false);
  EXPECT_EQ(widget.sizeHint(), QSize(150, 8));
}

// The fill is the bar's width times (progress - min) / (max - min): 150 in 100 to 300 gives 100 *
// 50 / 200 = 25. Progress above the maximum stops at the full 100, and any progress at all shows
// at least 8 pixels, where 1 of 1000 alone would be a tenth of a pixel.
TEST(ui_style_test, progress_bar_fill) {
  const auto style = make_style();
  const QColor chunk(0, 120, 212);
  const struct {
    const char* what;
    QStyleOptionProgressBar bar;
    int fill_width;  // 0: groove only
  } cases[] = {
      {"half", progress_bar(0, 100, 50), 50},
      {"offset range", progress_bar(100, 300, 150), 25},
      {"at the minimum", progress_bar(0, 100, 0), 0},
      {"one pixel's worth", progress_bar(0, 1000, 1), 8},  // as wide as the bar is high
      {"above the maximum", progress_bar(0, 100, 250), 100},
      {"empty range", progress_bar(10, 10, 10), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style->drawControl(QStyle::CE_ProgressBar, &c.bar, &painter);
    painter.end();
    // The bar is 8 high, centred: rows 6 to 13.
    EXPECT_EQ(image.pixelColor(50, 4).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 15).alpha(), 0);
    const QColor groove = c.bar.palette.color(QPalette::Midlight);
    // The samples stay 5 pixels away from the end of the fill, so the exact look of that edge does
    // not matter. A fill of 0 has no chunk to sample, and a full one has no groove left.
    if (c.fill_width > 0) {
      EXPECT_TRUE(near(image.pixelColor(c.fill_width / 2, 10), chunk));
      EXPECT_TRUE(near(image.pixelColor(c.fill_width - 5, 10), chunk));
    }
    if (c.fill_width < 100) {
      EXPECT_TRUE(near(image.pixelColor(c.fill_width + 5, 10), groove));
      EXPECT_TRUE(near(image.pixelColor(95, 10), groove));
    }
  }
}

// The bars lie over the content, as overlay bars do: the viewport takes the whole area, and
// where no thumb is drawn (the corner, the bar's length beside its thumb) the content shows.
TEST(ui_style_test, scroll_bars_lie_over_the_content) {
  const auto style = make_style();
  const QColor content_colour(200, 230, 255);
  QScrollArea area;
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, content_colour);
  content->setPalette(palette);
  // Larger than the area both ways, so both bars are needed. The scroll area owns the content once
  // it is set.
  content->resize(1000, 1000);
  area.setWidget(content);
  // A style set on a widget does not reach its children, so each bar is given it as well as the
  // area.
  area.verticalScrollBar()->setStyle(style.get());
  area.horizontalScrollBar()->setStyle(style.get());
  area.setStyle(style.get());
  area.resize(200, 200);
  area.show();
  ASSERT_TRUE(area.verticalScrollBar()->isVisibleTo(&area));
  ASSERT_TRUE(area.horizontalScrollBar()->isVisibleTo(&area));

  const QRect inside = area.contentsRect();
  EXPECT_EQ(area.viewport()->geometry(), inside);
  // A bar sits in a container inside the scroll area, and geometry is relative to the parent. The
  // container's rectangle is therefore the one that can be compared with the area's contents.
  const QRect vertical = area.verticalScrollBar()->parentWidget()->geometry();
  const QRect horizontal = area.horizontalScrollBar()->parentWidget()->geometry();
  EXPECT_EQ(vertical.right(), inside.right());
  EXPECT_EQ(vertical.width(), 10);
  EXPECT_EQ(horizontal.bottom(), inside.bottom());
  EXPECT_EQ(horizontal.height(), 10);

  const QImage image = area.grab().toImage();
  // The first point is where the two bars would cross. The second is inside the vertical bar's 10
  // columns but near its lower end, while the unscrolled thumb is at the top.
  const QPoint corner = inside.bottomRight() - QPoint(3, 3);
  const QPoint beside_thumb(inside.right() - 5, inside.bottom() - 40);
  for (const QPoint& p : {corner, beside_thumb}) {
    SCOPED_TRACE(p.x());
    EXPECT_EQ(image.pixelColor(p), content_colour);
  }
}

}  // namespace

namespace {

// Draws the glyph straight from the resources without the style, as the reference for the icon
// tests.
QImage glyph_image(const QString& name, int size) {
  return QIcon(QStringLiteral(":/images/") + name + QStringLiteral(".svg"))
      .pixmap(size, size)
      .toImage();
}

// Every standard pixmap that the base style has an image for, and those without one that a
// button box can still ask for, is one of our glyphs at each size asked, drawn at that size,
// and never the base style's image; the icons still draw after the style is gone.
TEST(ui_style_test, standard_icons_are_our_glyphs) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  auto style = make_style();
  const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
  std::vector<std::pair<QIcon, QString>> icons;
  for (int i = 0; i < pixmaps.keyCount(); ++i) {
    const auto pixmap = QStyle::StandardPixmap(pixmaps.value(i));
    const QString name = varnex::ui::standard_glyph_name(pixmap);
    const QIcon base = fusion->standardIcon(pixmap);
    // Values that neither side has a picture for are skipped. One that only the base style knows
    // goes on and fails at the name check, which is how a standard icon without a glyph is
    // noticed.
    if (base.isNull() && name.isEmpty()) continue;
    SCOPED_TRACE(pixmaps.key(i));
    ASSERT_FALSE(name.isEmpty());
    const QIcon icon = style->standardIcon(pixmap);
    for (const int size : {16, 24, 32, 64}) {
      SCOPED_TRACE(size);
      const QImage image = icon.pixmap(size, size).toImage();
      EXPECT_EQ(image.size(), QSize(size, size));
      EXPECT_EQ(image, glyph_image(name, size));
      if (!base.isNull()) {
        EXPECT_NE(image, base.pixmap(size, size).toImage());
      }
    }
    // Relies on the four message box values being consecutive in Qt's enum. These pixmaps are
    // expected at 48 pixels and the others at 16.
    const bool message_box = pixmap >= QStyle::SP_MessageBoxInformation &&
                             pixmap <= QStyle::SP_MessageBoxQuestion;
    EXPECT_EQ(style->standardPixmap(pixmap, nullptr).toImage(), glyph_image(name, message_box ? 48 : 16));
    icons.emplace_back(icon, name);
  }
  // Keeps the test from passing because the loop skipped nearly everything.
  EXPECT_GT(icons.size(), 70u);
  // Icons can outlive the style that made them, so drawing them now shows that they do not reach
  // back into it.
  style.reset();
  for (const auto& [icon, name] : icons)
    EXPECT_EQ(icon.pixmap(24, 24).toImage(), glyph_image(name, 24)) << qPrintable(name);
}

// How far apart two images of one size are: their alpha differences added up.
int alpha_distance(const QImage& a, const QImage& b) {
  // Colour is ignored, and the second image must be at least as large as the first. At 24 by 24
  // the sum is at most 576 * 255 = 146880, well within an int.
  int sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
  return sum;
}

// The glyphs that point along the reading direction point the other way right to left, as the
// option says; a tool bar asks for its overflow button's with a plain one. (A mirrored drawing
// is smoothed a little differently, so it is compared as nearly the same.)
TEST(ui_style_test, standard_icons_follow_the_reading_direction) {
  auto style = make_style();
  const auto image = [&](QStyle::StandardPixmap pixmap, Qt::LayoutDirection direction) {
    QStyleOption option;
    option.direction = direction;
    return style->standardIcon(pixmap, &option).pixmap(24, 24).toImage();
  };
  for (const auto pixmap : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack,
                            QStyle::SP_ArrowForward, QStyle::SP_FileDialogBack,
                            QStyle::SP_MediaPlay, QStyle::SP_MediaSeekForward}) {
    SCOPED_TRACE(pixmap);
    const QImage ltr = image(pixmap, Qt::LeftToRight);
    const QImage rtl = image(pixmap, Qt::RightToLeft);
    // The right to left glyph must be more than twenty times closer to the mirrored one than to
    // the plain one: if it is 10000 away from the plain one, it must be less than 500 from the
    // mirror. A symmetric glyph would fail, since both distances would be 0.
    EXPECT_LT(alpha_distance(rtl, ltr.mirrored(true, false)) * 20, alpha_distance(rtl, ltr));
  }
  // A plain left arrow names a side and not a reading direction, so it must not turn. Without an
  // option the back arrow is the left to right one.
  EXPECT_EQ(image(QStyle::SP_ArrowLeft, Qt::RightToLeft),
            image(QStyle::SP_ArrowLeft, Qt::LeftToRight));
  EXPECT_EQ(image(QStyle::SP_ArrowBack, Qt::LeftToRight),
            style->standardIcon(QStyle::SP_ArrowBack).pixmap(24, 24).toImage());
}

// On a selected row a glyph of one colour takes the selection's text colour and keeps its
// shape; a picture of two colours, and every other mode, look as the base style makes them.
TEST(ui_style_test, selected_glyphs_take_the_selection_text_colour) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  auto style = make_style();
  QStyleOption option;
  option.palette.setColor(QPalette::HighlightedText, QColor(250, 240, 10));
  const QPixmap glyph = QPixmap::fromImage(glyph_image(QStringLiteral("spell-check-blue"), 24));
  // A null glyph has no pixels, so the loops below would pass without checking anything.
  ASSERT_FALSE(glyph.isNull());
  QImage two(24, 24, QImage::Format_ARGB32);
  two.fill(QColor(0, 122, 204));
  // The lower half gets a second colour, so the picture must not be taken for a glyph of one
  // colour.
  for (int y = 12; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      two.setPixelColor(x, y, QColor(220, 40, 40));
  const QPixmap picture = QPixmap::fromImage(two);

  // Both images are brought to one format without premultiplied colours, so their pixels can be
  // compared directly.
  const QImage selected =
      style->generatedIconPixmap(QIcon::Selected, glyph, &option).toImage().convertToFormat(
          QImage::Format_ARGB32);
  const QImage shape = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < shape.height(); ++y)
    for (int x = 0; x < shape.width(); ++x) {
      ASSERT_EQ(qAlpha(selected.pixel(x, y)), qAlpha(shape.pixel(x, y))) << x << "," << y;
      // Alpha has to match everywhere, but the colour is compared only where the glyph is opaque,
      // since rounding changes it in the smoothed edge pixels.
      if (qAlpha(shape.pixel(x, y)) == 255) {
        ASSERT_EQ(selected.pixelColor(x, y), QColor(250, 240, 10)) << x << "," << y;
      }
    }

  const struct {
    const char* what;
    QIcon::Mode mode;
    const QPixmap& pixmap;
  } as_base[] = {{"two colours", QIcon::Selected, picture},
                 {"disabled", QIcon::Disabled, glyph},
                 {"active", QIcon::Active, glyph}};
  for (const auto& c : as_base) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(style->generatedIconPixmap(c.mode, c.pixmap, &option).toImage(),
              fusion->generatedIconPixmap(c.mode, c.pixmap, &option).toImage());
  }
}

}  // namespace
