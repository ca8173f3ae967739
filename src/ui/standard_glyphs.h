#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>
#include <optional>

namespace varnex::ui {

// The name of the drawing (":/images/<name>.svg") that stands for a standard pixmap of the
// style, so that Qt's own widgets and the program's standard icons draw the project's line
// glyphs instead of the base style's colour images. Pixmaps that point along the reading
// direction (back, forward, the tool bar's overflow) point the other way right to left. Empty
// for a pixmap with no drawing.
QString standard_glyph_name(QStyle::StandardPixmap pixmap,
                            Qt::LayoutDirection direction = Qt::LeftToRight);

// The glyph of a standard pixmap as an icon drawn at any size, read when first drawn; none
// where there is no drawing.
std::optional<QIcon> standard_glyph(QStyle::StandardPixmap pixmap,
                                    Qt::LayoutDirection direction = Qt::LeftToRight);

}  // namespace varnex::ui
