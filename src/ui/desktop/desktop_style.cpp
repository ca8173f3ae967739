/*
 * Wraps a base style and overrides four of its hooks, each of which picks out the few elements it
 * draws or measures itself and passes the rest on to ui_style. For tab bars outside a QTabWidget,
 * the size hook sets the tab's height, the control hook draws its text and underline, and the
 * primitive hook draws the line below the bar. The dock separator likewise needs two hooks, one
 * for its width and one for its colour.
 */
#include "ui/desktop/desktop_style.h"

#include <QPainter>
#include <QStyleOption>
#include <QTabWidget>
#include <QWidget>

namespace varnex::ui::desktop {

namespace {

const QColor tab_bar_base_line_color(204, 204, 204);

// Tab bars of the main window's docked panels: drawn with a widget that no QTabWidget holds.
bool is_dock_tab_bar(const QWidget* widget) {
  return widget && !qobject_cast<const QTabWidget*>(widget->parentWidget());
}

constexpr int separator_extent = 1;

// A separator between the main window's docks and its centre: a line filling its rectangle.
void draw_separator(const QRect& rect, const QColor& color, QPainter* painter) {
  painter->fillRect(rect, color);
}

}  // namespace

desktop_style::desktop_style(QStyle* base, const QColor& separator_color)
    : ui_style(base), separator_color_(separator_color) {}

void desktop_style::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameTabBarBase && is_dock_tab_bar(widget)) {
    const QRect& r = option->rect;
    painter->save();
    painter->setPen(QPen(tab_bar_base_line_color, 1));
    // QRect's bottom() is the last row inside the rectangle, so the line is not clipped away.
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
    return;
  }
  if (element == PE_IndicatorDockWidgetResizeHandle)
    return draw_separator(option->rect, separator_color_, painter);
  ui_style::drawPrimitive(element, option, painter, widget);
}

void desktop_style::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  // The cast also yields null when the option is of another type, and the base style then draws
  // the tab.
  auto* tab = element == CE_TabBarTab && is_dock_tab_bar(widget)
                  ? qstyleoption_cast<const QStyleOptionTab*>(option)
                  : nullptr;
  if (!tab) {
    ui_style::drawControl(element, option, painter, widget);
    return;
  }
  const QColor color = tab->palette.color(QPalette::ButtonText);
  painter->save();
  painter->setPen(color);
  painter->drawText(tab->rect, Qt::AlignCenter, tab->text);
  if (tab->state & State_Selected) {
    const QFontMetrics& fm = tab->fontMetrics;
    const qreal text_width = fm.horizontalAdvance(tab->text);
    const QRectF r(tab->rect);
    // The underline is 2 px wider than the text on each side. In a tab of 100 by 24 at the origin,
    // with text 40 wide and a font 16 high, it starts at x = 50 - 20 - 2 = 28 and y = 12 + 8 + 1 =
    // 21, and is 44 wide.
    const QRectF underline(r.center().x() - text_width / 2 - 2,
                           r.center().y() + fm.height() / 2.0 + 1, text_width + 4, 2);
    painter->setPen(Qt::NoPen);
    painter->fillRect(underline, color);
  }
  painter->restore();
}

int desktop_style::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
  if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing) return 10;
  if (metric == PM_DockWidgetSeparatorExtent) return separator_extent;
  return ui_style::pixelMetric(metric, option, widget);
}

QSize desktop_style::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& contents, const QWidget* widget) const {
  if (type == CT_TabBarTab && is_dock_tab_bar(widget)) {
    // As high as a toolbar button, so the tabs line up with the panel's toolbar.
    QStyleOptionToolButton button;
    // Asking through proxy() lets a style wrapped around this one have its say; only the height of
    // the answer is used.
    const int button_height =
        proxy()->sizeFromContents(CT_ToolButton, &button, QSize(16, 16), nullptr).height();
    // A button height of 22, an item margin of 2 and a frame of 1 would give 22 + 4 + 2 = 28.
    const int height = button_height + 2 * proxy()->pixelMetric(PM_ToolBarItemMargin) +
                       2 * proxy()->pixelMetric(PM_ToolBarFrameWidth);
    return QSize(contents.width(), height);
  }
  return ui_style::sizeFromContents(type, option, contents, widget);
}

}  // namespace varnex::ui::desktop
