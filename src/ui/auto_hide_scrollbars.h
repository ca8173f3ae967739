#pragma once

class QAbstractScrollArea;

namespace varnex::ui {

// Shows the area's scroll bars only around activity: at once on a wheel step, a press, a move
// over a bar or a value change; kept while a slider is held; faded out 700 ms after the last
// activity over 180 ms. The application style draws the bars with the opacity this sets.
// Installing twice on one area, or on none, does nothing.
void install_auto_hide_scrollbars(QAbstractScrollArea* area);

}  // namespace varnex::ui
