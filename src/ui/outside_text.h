#pragma once

#include <QString>

namespace varnex::ui {

// Outside text (a file or an action name) as the text of a QAction: an ampersand is a
// character, never a mnemonic.
QString menu_text(const QString& text);

// Outside text (a path, an action name) as a tooltip, shown as written even where it looks
// like markup: Qt renders a tooltip as rich text when `Qt::mightBeRichText` takes it for such.
QString plain_tooltip(const QString& text);

}  // namespace varnex::ui
