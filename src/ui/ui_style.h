#pragma once

#include <QBrush>
#include <QColor>
#include <QProxyStyle>
#include <QToolBar>

namespace varnex::ui {

// The one flat tool bar of dock title bars and dock tab bars, fixed in place with 16 px icons.
// ui_style draws it without a panel or a frame and with no margin around its items, one pixel
// apart, and gives its tool buttons a pixel of padding inside their frame.
class flat_toolbar : public QToolBar {
 public:
  explicit flat_toolbar(QWidget* parent = nullptr);
};

// A panel with rounded corners: the fill within an outline `border_width` pixels wide (0 or
// 1), antialiased, each corner drawn as two eighths of a circle with its edges. The radius is
// at least 1 and at most half of the shorter side.
void paint_rounded_panel(QPainter& painter, const QRect& rect, int radius, const QBrush& fill,
                         const QColor& border, int border_width);

// The application's look over a base style: thin overlay scroll bars whose thumb opacity the
// auto-hiding controller animates, thin rounded progress bars, wider layout spacing, and the
// program's own line glyphs for the standard icons that menus, message boxes, dialog buttons and
// Qt's own widgets ask for; and the flat tool bars.
class ui_style : public QProxyStyle {
 public:
  // The proxy owns the base style, as QProxyStyle does.
  explicit ui_style(QStyle* base);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub_control, const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* return_data = nullptr) const override;
  // Every standard pixmap with a glyph of the project's family (standard_glyphs.h) is drawn
  // with that glyph, at any size asked; the rest come from the base style.
  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  // At the size the base style gives: the message box's for its icons, the small icon size
  // for the others.
  QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                         const QWidget* widget = nullptr) const override;
  // A glyph of one colour on a selected row is drawn in the selection's text colour, so that
  // it stands out from the selection; a picture of several colours keeps the base style's.
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                              const QStyleOption* option) const override;
};

}  // namespace varnex::ui
