#pragma once

#include <QColor>

#include "ui/ui_style.h"

namespace varnex::ui::desktop {

// The desktop's application style: the shared look plus the tab bars of docked panels, drawn as
// plain text with an underline under the current tab. Tab bars of a QTabWidget keep the base look.
// The main window's separators are 1 px lines of the border colour, drawn here rather than by a
// style sheet, which would send every widget through Qt's style-sheet style.
class desktop_style : public ui_style {
 public:
  desktop_style(QStyle* base, const QColor& separator_color);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;

 private:
  QColor separator_color_;
};

}  // namespace varnex::ui::desktop
