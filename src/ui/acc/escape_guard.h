#pragma once

class QWidget;

namespace varnex::ui::acc {

// Keeps a dialog open when Escape is pressed in it. Escape rejects a dialog, and rejecting the
// only window ends the program: a busy dialog that must not close takes the key away.
void keep_open_on_escape(QWidget* window);

}  // namespace varnex::ui::acc
