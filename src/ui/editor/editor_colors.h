#pragma once

#include <QColor>

namespace varnex::ui {

// How the editor marks text that a rewrite brought in or took out.
inline const QColor inserted_text_color{Qt::darkGreen};
inline const QColor erased_text_color{Qt::red};

}  // namespace varnex::ui
