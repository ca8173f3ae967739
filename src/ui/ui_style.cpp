/*
 * Draws scroll bars and horizontal progress bars itself, answers the size, metric and hint queries
 * that go with them, and hands whatever it doesn't handle to the base style. One layout function
 * computes the scroll bar's groove and slider for both painting and hit testing, so the thumb on
 * screen and the area the mouse can grab stay in step. Standard icons are looked up among the
 * glyphs first and come from the base style when there is none. Metrics needed while drawing are
 * asked through proxy(), so that a style wrapped around this one can still change them. The
 * rounded panel painter needs no style object.
 */
#include "ui/ui_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "ui/standard_glyphs.h"

namespace varnex::ui {

namespace {

// Lengths in pixels. A thumb 6 thick, centred in a bar 10 wide, leaves 2 free on each side, as
// much as groove_inset leaves at each end.
constexpr int scroll_bar_extent = 10;
constexpr int scroll_bar_slider_min = 24;
constexpr int layout_spacing = 10;
constexpr int groove_inset = 2;
constexpr qreal thumb_thickness = 6;
constexpr qreal thumb_radius = 3;
constexpr int progress_bar_height = 8;

const QColor progress_chunk_color(0, 120, 212);
// The alpha is that of a fully shown bar. drawComplexControl multiplies it by the bar's opacity,
// so at 0.5 the resting thumb is drawn with alpha 88 instead of 176.
const QColor thumb_rest_color(138, 138, 138, 176);
const QColor thumb_hover_color(111, 111, 111, 204);
const QColor thumb_pressed_color(85, 85, 85, 221);

// The opacity the auto-hiding controller has set on the bar; a bar without it is opaque.
qreal scroll_bar_opacity(const QWidget* widget) {
  if (!widget) return 1.0;
  const QVariant value = widget->property("varnex-scrollbar-opacity");
  if (!value.isValid()) return 1.0;
  // The clamp keeps the scaled alpha within the range QColor accepts. A value that can't be
  // converted to a number reads as 0 and hides the thumb.
  return std::clamp(value.toDouble(), 0.0, 1.0);
}

// The slider stays a null rectangle when there is nothing to scroll; both users of the layout test
// for that with isEmpty().
struct scroll_bar_geometry {
  QRect groove;
  QRect slider;
};

// Splits the bar's rectangle into groove and slider, the slider's share of the groove being the
// page's share of the whole content. Example: a vertical bar of 10 x 204 with range 0 to 800, page
// step 200 and position 400 has a groove 200 long from y = 2; the slider is 200 * 200 / (200 +
// 800) = 40 long, and half of the remaining 160 puts it at y = 82.
scroll_bar_geometry scroll_bar_layout(const QStyleOptionSlider& bar, int slider_min) {
  const bool horizontal = bar.orientation == Qt::Horizontal;
  scroll_bar_geometry g;
  g.groove = horizontal ? bar.rect.adjusted(groove_inset, 0, -groove_inset, 0)
                        : bar.rect.adjusted(0, groove_inset, 0, -groove_inset);
  const int length = horizontal ? g.groove.width() : g.groove.height();
  // Past this point the range is at least 1, which keeps the divisor below positive.
  if (length <= 0 || bar.maximum <= bar.minimum) return g;

  // 64 bits, because the difference of two int limits and the product of page and length can both
  // exceed an int.
  const qint64 page = std::max(bar.pageStep, 1);
  const qint64 range = qint64(bar.maximum) - bar.minimum;
  const qint64 proportional = page * length / (page + range);
  // The minimum is applied first and the groove's length last. In a groove of 15 pixels the slider
  // is therefore 15 long, not 24, and the free length passed on below can't be negative.
  const int slider_length =
      int(std::min<qint64>(std::max<qint64>(slider_min, proportional), length));
  const int offset = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                     length - slider_length, bar.upsideDown);
  // Across the bar the slider takes the full thickness, so the mouse can grab it beside the
  // thinner painted thumb.
  g.slider = horizontal
                 ? QRect(g.groove.x() + offset, bar.rect.y(), slider_length, bar.rect.height())
                 : QRect(bar.rect.x(), g.groove.y() + offset, bar.rect.width(), slider_length);
  return g;
}

// Null for a vertical bar, a missing option or one of another type; callers then fall back on the
// base style.
const QStyleOptionProgressBar* horizontal_progress_bar(const QStyleOption* option) {
  auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
  return bar && (bar->state & QStyle::State_Horizontal) ? bar : nullptr;
}

// The visible bar: at most 8 pixels high, centred vertically in the option's rectangle.
QRectF progress_bar_rect(const QRect& rect) {
  const int height = std::min(rect.height(), progress_bar_height);
  return QRectF(rect.x(), rect.y() + (rect.height() - height) / 2.0, rect.width(), height);
}

// Without a pen the shape covers just the given rectangle, with no outline widening it. Save and
// restore keep the pen, brush and render hint from reaching what the caller draws next.
void fill_rounded(QPainter* painter, const QRectF& rect, qreal radius, const QColor& color) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  painter->drawRoundedRect(rect, radius, radius);
  painter->restore();
}

void draw_progress_groove(const QStyleOptionProgressBar& bar, QPainter* painter) {
  const QRectF r = progress_bar_rect(bar.rect);
  fill_rounded(painter, r, r.height() / 2, bar.palette.color(QPalette::Midlight));
}

void draw_progress_contents(const QStyleOptionProgressBar& bar, QPainter* painter) {
  const qint64 range = qint64(bar.maximum) - bar.minimum;
  // A busy bar, whose minimum and maximum are equal, and a bar that hasn't started show the groove
  // alone. The test also rules out a division by zero.
  if (range <= 0 || bar.progress <= bar.minimum) return;
  const QRectF r = progress_bar_rect(bar.rect);
  const double fraction = std::min(1.0, double(qint64(bar.progress) - bar.minimum) / double(range));
  // The chunk is at least as wide as it is high, so its ends stay round: at 1% of a bar 100 wide
  // and 8 high it is 8 wide, not 1. The outer limit keeps it inside a bar narrower than that.
  const qreal width =
      std::min(std::max<qreal>(qRound(fraction * r.width()), r.height()), r.width());
  fill_rounded(painter, QRectF(r.x(), r.y(), width, r.height()), r.height() / 2,
               progress_chunk_color);
}

// The reading direction a standard pixmap follows, as the base style takes it: the option's, or
// the application's when there is none.
Qt::LayoutDirection standard_pixmap_direction(const QStyleOption* option) {
  if (option) return option->direction;
  return QGuiApplication::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// Whether every solid enough pixel of the image has nearly the same colour, as a line glyph's
// do (its smoothed edges aside).
bool one_colour(const QImage& image) {
  // The first solid pixel is the reference for the others. If its red is 100, reds from 76 to 124
  // pass, and likewise for green and blue.
  constexpr int solid = 128;
  constexpr int tolerance = 24;
  std::optional<QRgb> first;
  for (int y = 0; y < image.height(); ++y) {
    // The cast needs 32-bit pixels with colours not multiplied by alpha, so the caller converts to
    // Format_ARGB32 first. Premultiplied colours would darken with falling alpha and make one
    // colour look like several.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) < solid) continue;
      if (!first) {
        first = line[x];
        continue;
      }
      if (std::abs(qRed(line[x]) - qRed(*first)) > tolerance ||
          std::abs(qGreen(line[x]) - qGreen(*first)) > tolerance ||
          std::abs(qBlue(line[x]) - qBlue(*first)) > tolerance)
        return false;
    }
  }
  // An image without a solid pixel counts as not of one colour, so it is left to the base style.
  return first.has_value();
}

// SourceIn keeps the alpha of the shape and replaces its colour, so smoothed edges stay smooth.
// The work is done on a converted image and leaves the argument as it was.
QPixmap in_colour(const QImage& shape, const QColor& colour) {
  QImage image = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  // The painter must let go of the image before it is moved into the pixmap.
  painter.end();
  return QPixmap::fromImage(std::move(image));
}

// flat_toolbar declares no Q_OBJECT, which qobject_cast requires, hence dynamic_cast. A null
// widget gives false.
bool is_flat_toolbar(const QWidget* widget) {
  return dynamic_cast<const flat_toolbar*>(widget) != nullptr;
}

// The circles of a rounded panel's corners, half the border inside the rectangle.
struct panel_corners {
  QRectF top_left, top_right, bottom_left, bottom_right;
  panel_corners(const QRectF& r, int radius, int b) {
    // Shrinking the diameter by the border width puts the circle on the border's middle line. For
    // a panel 100 wide with radius 5 and border 1 the diameter is 9; the left circle starts at x =
    // 0.5 and the right one ends at 99.5.
    const qreal d = 2 * radius - b;
    top_left = QRectF(r.x() + b / 2.0, r.y() + b / 2.0, d, d);
    top_right = QRectF(r.right() - 2 * radius + b / 2.0, top_left.y(), d, d);
    bottom_left = QRectF(top_left.x(), r.bottom() - 2 * radius + b / 2.0, d, d);
    bottom_right = QRectF(top_right.x(), bottom_left.y(), d, d);
  }
};

// The fill's outline, along the middle of the border.
QPainterPath rounded_outline(const QRectF& r, int radius, int b, const panel_corners& c) {
  // Runs clockwise from the top edge. arcTo counts angles counter-clockwise from three o'clock, so
  // each corner has a sweep of -90 and starts where the straight line before it ends.
  QPainterPath path;
  path.moveTo(r.x() + radius, r.y() + b / 2.0);
  path.lineTo(r.right() - radius, r.y() + b / 2.0);
  path.arcTo(c.top_right, 90, -90);
  path.lineTo(r.right() - b / 2.0, r.bottom() - radius);
  path.arcTo(c.bottom_right, 0, -90);
  path.lineTo(r.x() + radius, r.bottom() - b / 2.0);
  path.arcTo(c.bottom_left, 270, -90);
  path.lineTo(r.x() + b / 2.0, r.y() + radius);
  path.arcTo(c.top_left, 180, -90);
  path.closeSubpath();
  return path;
}

}  // namespace

void paint_rounded_panel(QPainter& painter, const QRect& rect, int radius, const QBrush& fill,
                         const QColor& border, int border_width) {
  // The corner arithmetic relies on QRectF, whose right() and bottom() are x + width and y +
  // height; those of QRect are one less.
  const QRectF r(rect);
  const int b = border_width;
  const panel_corners c(r, radius, b);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The fill goes first, so that the border covers its smoothed edge.
  painter.fillPath(rounded_outline(r, radius, b, c), fill);
  if (b > 0) {
    struct arc {
      const QRectF& circle;
      int start;
      int span;
    };
    // Edge by edge, bottom, right, left, top: its straight part, then its halves of the two
    // corners at its ends. Overlapping smoothed pixels blend twice, so the order is the look.
    const struct {
      QRectF line;
      arc first, second;
    } edges[] = {
        {QRectF(r.x() + radius, r.bottom() - b, r.width() - 2 * radius, b),
         {c.bottom_left, -90, -45},
         {c.bottom_right, -90, 45}},
        {QRectF(r.right() - b, r.y() + radius, b, r.height() - 2 * radius),
         {c.top_right, 45, -45},
         {c.bottom_right, 315, 45}},
        {QRectF(r.x(), r.y() + radius, b, r.height() - 2 * radius),
         {c.top_left, 135, 45},
         {c.bottom_left, 180, 45}},
        {QRectF(r.x() + radius, r.y(), r.width() - 2 * radius, b),
         {c.top_left, 135, -45},
         {c.top_right, 45, 45}},
    };
    QPen pen(border, b, Qt::SolidLine, Qt::SquareCap);
    for (const auto& edge : edges) {
      // The straight parts are filled rectangles without a pen and so exactly as thick as the
      // border; the arcs are strokes centred on the corner circles, hence the change of pen and
      // brush for each edge.
      painter.setPen(Qt::NoPen);
      painter.setBrush(border);
      painter.drawRect(edge.line);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // drawArc takes sixteenths of a degree: half a corner, 45 degrees, is a span of 720.
      for (const arc& a : {edge.first, edge.second})
        painter.drawArc(a.circle, a.start * 16, a.span * 16);
    }
  }
  painter.restore();
}

flat_toolbar::flat_toolbar(QWidget* parent) : QToolBar(parent) {
  // The base took its margins and spacing from the style before this was a flat tool bar.
  QEvent restyle(QEvent::StyleChange);
  // While the base constructor ran, the object was still a plain QToolBar to dynamic_cast, and
  // pixelMetric gave it the base style's values. From here on is_flat_toolbar recognises it.
  QToolBar::changeEvent(&restyle);
  setFloatable(false);
  setMovable(false);
  setIconSize(QSize(16, 16));
}

ui_style::ui_style(QStyle* base) : QProxyStyle(base) {}

QIcon ui_style::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                             const QWidget* widget) const {
  if (auto glyph = standard_glyph(pixmap, standard_pixmap_direction(option)))
    return std::move(*glyph);
  return QProxyStyle::standardIcon(pixmap, option, widget);
}

QPixmap ui_style::standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                                 const QWidget* widget) const {
  auto glyph = standard_glyph(pixmap, standard_pixmap_direction(option));
  if (!glyph) return QProxyStyle::standardPixmap(pixmap, option, widget);
  const bool message_box = pixmap == SP_MessageBoxInformation || pixmap == SP_MessageBoxWarning ||
                           pixmap == SP_MessageBoxCritical || pixmap == SP_MessageBoxQuestion;
  const int extent =
      proxy()->pixelMetric(message_box ? PM_MessageBoxIconSize : PM_SmallIconSize, option, widget);
  // Without a widget the screen is unknown and the application's ratio serves instead. The size
  // stays in device-independent pixels; the ratio only adds detail.
  const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
  return glyph->pixmap(QSize(extent, extent), ratio);
}

QPixmap ui_style::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                      const QStyleOption* option) const {
  // The text colour comes from the option's palette, so without an option the base style does the
  // work.
  if (mode == QIcon::Selected && option) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (one_colour(image)) {
      QPixmap result =
          in_colour(image, option->palette.color(QPalette::Active, QPalette::HighlightedText));
      // The new pixmap must carry the source's ratio to be laid out at the same size on a
      // high-density screen.
      result.setDevicePixelRatio(pixmap.devicePixelRatio());
      return result;
    }
  }
  return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
}

void ui_style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  if (element == CE_ProgressBar || element == CE_ProgressBarGroove ||
      element == CE_ProgressBarContents) {
    if (auto* bar = horizontal_progress_bar(option)) {
      // CE_ProgressBar asks for the whole bar and the other two for one part each, so each test
      // excludes only the opposite part. The label comes last, over both, and is the base style's.
      if (element != CE_ProgressBarContents) draw_progress_groove(*bar, painter);
      if (element != CE_ProgressBarGroove) draw_progress_contents(*bar, painter);
      if (element == CE_ProgressBar && bar->textVisible)
        QProxyStyle::drawControl(CE_ProgressBarLabel, bar, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void ui_style::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  auto* bar =
      control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
  if (!bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const qreal opacity = scroll_bar_opacity(widget);
  // Only the painting stops here. subControlRect doesn't look at the opacity, so the geometry
  // stays the same while the bar is hidden.
  if (opacity <= 0) return;
  const QRect slider =
      scroll_bar_layout(*bar, proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget)).slider;
  if (slider.isEmpty()) return;

  // Narrows the slider's rectangle to the visible thumb, centred across the bar: for a vertical
  // slider 10 wide at x = 0, the thumb runs from 2 to 8.
  QRectF thumb(slider);
  if (bar->orientation == Qt::Horizontal)
    thumb = QRectF(thumb.x(), thumb.y() + (thumb.height() - thumb_thickness) / 2, thumb.width(),
                   thumb_thickness);
  else
    thumb = QRectF(thumb.x() + (thumb.width() - thumb_thickness) / 2, thumb.y(), thumb_thickness,
                   thumb.height());

  QColor color = thumb_rest_color;
  // Pressed is tested before hover, since a slider held down is both sunken and active.
  if (bar->state & State_Sunken)
    color = thumb_pressed_color;
  else if (bar->activeSubControls & SC_ScrollBarSlider)
    color = thumb_hover_color;
  color.setAlpha(qRound(color.alpha() * opacity));
  fill_rounded(painter, thumb, thumb_radius, color);
}

QRect ui_style::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl sub_control, const QWidget* widget) const {
  auto* bar =
      control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
  if (!bar) return QProxyStyle::subControlRect(control, option, sub_control, widget);

  const scroll_bar_geometry g =
      scroll_bar_layout(*bar, proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget));
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const QRect& s = g.slider;
  // Slider and page areas fill the groove without gap or overlap. With a groove from y = 2 to 201
  // and a slider from 82 to 121, the page areas are 2 to 81 and 122 to 201. QRect's right() and
  // bottom() are the last pixels inside, hence the steps of one.
  switch (sub_control) {
    case SC_ScrollBarSlider:
      return s;
    case SC_ScrollBarGroove:
      return g.groove;
    case SC_ScrollBarAddPage:
      // Without a slider nothing divides the groove, and the edges of a null rectangle would give
      // a meaningless area.
      if (s.isEmpty()) return {};
      return horizontal ? QRect(QPoint(s.right() + 1, bar->rect.top()),
                                QPoint(g.groove.right(), bar->rect.bottom()))
                        : QRect(QPoint(bar->rect.left(), s.bottom() + 1),
                                QPoint(bar->rect.right(), g.groove.bottom()));
    case SC_ScrollBarSubPage:
      if (s.isEmpty()) return {};
      return horizontal ? QRect(QPoint(g.groove.left(), bar->rect.top()),
                                QPoint(s.left() - 1, bar->rect.bottom()))
                        : QRect(QPoint(bar->rect.left(), g.groove.top()),
                                QPoint(bar->rect.right(), s.top() - 1));
    default:
      return {};  // no arrow buttons and nothing else
  }
}

int ui_style::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      return scroll_bar_extent;
    case PM_ScrollBarSliderMin:
      return scroll_bar_slider_min;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
      return layout_spacing;
    // For another tool bar, or no widget at all, these cases leave the switch and end at the base
    // style's value.
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemMargin:
      if (is_flat_toolbar(widget)) return 0;
      break;
    case PM_ToolBarItemSpacing:
      if (is_flat_toolbar(widget)) return 1;
      break;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ui_style::sizeFromContents(ContentsType type, const QStyleOption* option,
                                 const QSize& contents, const QWidget* widget) const {
  if (type == CT_ProgressBar) {
    auto* bar = horizontal_progress_bar(option);
    // Without text the bar needs only its drawn height. One with text goes on to the base style,
    // which leaves room for the label.
    if (bar && !bar->textVisible) return QSize(150, progress_bar_height);
  }
  if (type == CT_ToolButton && widget && is_flat_toolbar(widget->parentWidget())) {
    // A pixel of padding and the button's frame on each side, and three pixels more.
    const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    // With a frame of 1 this adds 3 + 2 * 2 = 7 in each direction, so contents of 16 x 16 give a
    // button of 23 x 23.
    return contents + QSize(3 + 2 * (1 + frame), 3 + 2 * (1 + frame));
  }
  return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int ui_style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* return_data) const {
  // Transient bars lie over the content (the overlap metric follows this hint), so a hidden
  // bar takes no room from it.
  if (hint == SH_ScrollBar_Transient) return 1;
  return QProxyStyle::styleHint(hint, option, widget, return_data);
}

}  // namespace varnex::ui
