#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <boost/signals2/signal.hpp>
#include <functional>

class QListWidget;

namespace varnex::ui {

// The on-screen arrangement of a list editor, made by the theme: the list, the item editor
// and the toolbar whose buttons it reports.
class list_edit_layout_widget : public QWidget {
 public:
  using QWidget::QWidget;

  virtual QListWidget* list() = 0;
  // Enables the actions that act on the selected item.
  virtual void set_item_actions_enabled(bool on) = 0;
  virtual void add_extra_action(const QIcon& icon, const QString& text,
                                std::function<void()> function) = 0;

  boost::signals2::signal<void()> add_clicked;
  boost::signals2::signal<void()> remove_clicked;
  boost::signals2::signal<void()> move_up_clicked;
  boost::signals2::signal<void()> move_down_clicked;
};

}  // namespace varnex::ui
