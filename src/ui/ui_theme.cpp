/*
 * Supplies the theme's default look: fonts stepped from the application's default font, fixed
 * colours, and hooks that do nothing unless a derived theme overrides them.
 */
#include "ui/ui_theme.h"

#include <QStyle>

#include "ui/form_widget_impl.h"
#include "ui/list_edit_layout_widget.h"

namespace varnex::ui {
namespace {

// A default font given in pixels has no point size to step from; it steps in pixels then.
QFont resized(QFont font, int point_delta) {
  // QFont reports -1 for the unit its size wasn't set in, so at most one branch applies. From a
  // default of 9 points, a step of 4 gives 13 and a step of -2 gives 7.
  if (font.pointSize() > 0)
    font.setPointSize(font.pointSize() + point_delta);
  else if (font.pixelSize() > 0)
    font.setPixelSize(font.pixelSize() + point_delta);
  return font;
}

}  // namespace

std::unique_ptr<ui_theme> ui_theme::theme_;

ui_theme::~ui_theme() = default;

bool ui_theme::is_web() const {
  return false;
}

// Unlike the other fonts, this one has a fixed size that doesn't follow the default font's.
QFont ui_theme::x_large_text_font() const {
  QFont font;
  font.setPixelSize(36);
  return font;
}

QFont ui_theme::large_header_text_font() const {
  QFont font = resized(QFont(), 4);
  font.setWeight(QFont::Bold);
  return font;
}

QFont ui_theme::large_text_font() const {
  return resized(QFont(), 4);
}
QFont ui_theme::small_text_font() const {
  return resized(QFont(), -2);
}
QFont ui_theme::panel_header_font() const {
  return resized(QFont(), -3);
}

QColor ui_theme::header_panel_color() const {
  return QColor("#f3f3f3");
}
QColor ui_theme::border_color() const {
  return QColor("#CCCCCC");
}
QColor ui_theme::section_header_color() const {
  return QColor("#888888");
}
QColor ui_theme::section_header_line_color() const {
  return QColor("#AAAAAA");
}
// An alpha of 85 out of 255 is one third, so what lies beneath shows through.
QColor ui_theme::find_match_color() const {
  return QColor(234, 92, 0, 85);
}

void ui_theme::set_tab_content_margins(QLayout*) {}

std::unique_ptr<QStyle> ui_theme::create_app_style() const {
  return nullptr;
}

void ui_theme::init_app(QApplication&) {}

}  // namespace varnex::ui
