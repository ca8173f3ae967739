#pragma once

#include "ui/list_edit_layout_widget.h"

class QAction;
class QToolBar;

namespace varnex::ui {
class list_widget;
}

namespace varnex::ui::desktop {

// The list on the left with a centred toolbar under it, the item editor on the right, split
// by a movable handle.
class desktop_list_edit_layout_widget : public list_edit_layout_widget {
 public:
  explicit desktop_list_edit_layout_widget(QWidget* editor);

  QListWidget* list() override;
  // Remove only: Add and the moves stay enabled.
  void set_item_actions_enabled(bool on) override;
  // Extra actions follow Move Down, after one separator, in the order they were added.
  void add_extra_action(const QIcon& icon, const QString& text,
                        std::function<void()> function) override;

 private:
  list_widget* list_;
  QToolBar* toolbar_;
  QAction* remove_action_;
  QAction* move_up_action_;
  QAction* move_down_action_;
  QAction* trailing_spacer_;
  bool extra_separator_added_ = false;
};

}  // namespace varnex::ui::desktop
