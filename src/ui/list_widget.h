#pragma once

#include <QListWidget>

namespace varnex::ui {

// The list of a list editor. Its drag moves refuse the drops that would leave the order as
// it is.
class list_widget : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void dragMoveEvent(QDragMoveEvent* event) override;
};

}  // namespace varnex::ui
