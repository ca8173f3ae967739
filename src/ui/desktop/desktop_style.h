#pragma once

#include "ui/ui_style.h"

namespace varnex::ui::desktop {

// The desktop's application style: the shared look plus the tab bars of docked panels, drawn as
// plain text with an underline under the current tab. Tab bars of a QTabWidget keep the base look.
class desktop_style : public ui_style {
 public:
  explicit desktop_style(QStyle* base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;
};

}  // namespace varnex::ui::desktop
