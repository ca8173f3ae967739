#pragma once

#include <QProxyStyle>

namespace varnex::ui {

// The application's look over a base style: thin overlay scroll bars whose thumb opacity the
// auto-hiding controller animates, thin rounded progress bars and wider layout spacing.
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
  // Read when first drawn: Qt's widgets ask for their title bar, extension and close icons as
  // they are made, and the base style reads every size of each at once.
  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace varnex::ui
