#pragma once

#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <map>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace varnex::ui {

class list_edit_layout_widget;

// The master-detail editor of an ordered list of records: the records' names and icons in a
// list, the editor of the selected one beside it, and Add, Remove, Move Up and Move Down. A
// subclass says what a record (a QVariant) is. changed fires after the toolbar's Add, Remove,
// Move Up and Move Down only.
class list_edit_widget : public QWidget {
 public:
  list_edit_widget(QWidget* editor, QWidget* parent = nullptr);
  ~list_edit_widget() override;

  QListWidget* list();
  void add_list_action(const QIcon& icon, const QString& text, std::function<void()> function);
  void add_item(const QVariant& value);
  void update_current(const QVariant& value);
  // The records in the visible order, drag-and-drop reorders included.
  std::vector<QVariant> items() const;
  void clear_items();
  void set_item_data(QListWidgetItem* item, const QVariant& value);
  // An empty value for an item that has none.
  QVariant item_data(QListWidgetItem* item) const;

  boost::signals2::signal<void()> changed;

 protected:
  // The editor's content as a record, for the subclass's own use.
  virtual QVariant save_item() = 0;
  virtual void load_item(const QVariant& value) = 0;
  // Empties and disables the editor: nothing is selected.
  virtual void disable_edit() = 0;
  virtual QVariant create_new() = 0;
  virtual QString item_name(const QVariant& value) = 0;
  virtual QIcon item_icon(const QVariant& value);

 private:
  void set_item_actions_enabled(bool on);
  QListWidgetItem* first_selected() const;
  void move_selected(int offset);
  void on_selection_changed();
  void on_add_clicked();
  void on_remove_clicked();

  list_edit_layout_widget* layout_widget_;
  std::map<QListWidgetItem*, QVariant> values_;
};

}  // namespace varnex::ui
