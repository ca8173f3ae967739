#include "ui/list_widget.h"

#include <QDragMoveEvent>

namespace varnex::ui {

void list_widget::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint position = event->position().toPoint();
  const int row = indexAt(position).row();
  const int current = currentRow();
  // The list allows single selection, so the dragged item is the current one: dropping it just
  // below itself, or the last item below the end, would move nothing.
  const bool below_itself = current >= 0 && row == current + 1;
  const bool last_below_end = current >= 0 && current == count() - 1 && row < 0 &&
                              position.y() > visualItemRect(item(current)).bottom();
  if (below_itself || last_below_end) {
    event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

}  // namespace varnex::ui
