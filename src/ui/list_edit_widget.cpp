/*
 * Keeps a list of records in step with the editor of the selected one. Toolbar signals and
 * selection changes arrive through the connections made in the constructor; a selection change
 * hands the record to the subclass's load_item, or calls disable_edit when nothing is selected.
 * The records sit in values_, keyed by item pointer, so an entry has to come and go with its item.
 * Their order is held by the list alone.
 */
#include "ui/list_edit_widget.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "ui/auto_hide_scrollbars.h"
#include "ui/list_edit_layout_widget.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

list_edit_widget::list_edit_widget(QWidget* editor, QWidget* parent)
    : QWidget(parent), layout_widget_(ui_theme::theme_->make_list_edit_layout(editor).release()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Makes this widget the parent, and so the owner, of the pointer released above.
  layout->addWidget(layout_widget_);

  QListWidget* items = list();
  items->setSelectionMode(QAbstractItemView::SingleSelection);
  install_auto_hide_scrollbars(items);
  items->setDragEnabled(true);
  items->viewport()->setAcceptDrops(true);
  items->setDropIndicatorShown(true);
  items->setDragDropMode(QAbstractItemView::InternalMove);

  connect(items, &QListWidget::itemSelectionChanged, this, [this] { on_selection_changed(); });
  layout_widget_->add_clicked.connect([this] { on_add_clicked(); });
  layout_widget_->remove_clicked.connect([this] { on_remove_clicked(); });
  layout_widget_->move_up_clicked.connect([this] { move_selected(-1); });
  layout_widget_->move_down_clicked.connect([this] { move_selected(1); });
  // Nothing is selected yet. disable_edit cannot be called here as well: it is pure virtual until
  // the subclass is constructed.
  set_item_actions_enabled(false);
}

list_edit_widget::~list_edit_widget() {
  // The list's items go with the Qt children; the selection must not reach the subclass,
  // which is already gone.
  disconnect(list(), nullptr, this, nullptr);
}

QListWidget* list_edit_widget::list() {
  return layout_widget_->list();
}

void list_edit_widget::add_list_action(const QIcon& icon, const QString& text,
                                       std::function<void()> function) {
  layout_widget_->add_extra_action(icon, text, std::move(function));
}

void list_edit_widget::add_item(const QVariant& value) {
  auto* item = new QListWidgetItem(item_icon(value), item_name(value));
  list()->addItem(item);
  // Stored before the item can become current: selecting it runs on_selection_changed, which loads
  // the editor from values_.
  set_item_data(item, value);
  if (list()->count() == 1) list()->setCurrentItem(item);
}

void list_edit_widget::update_current(const QVariant& value) {
  QListWidgetItem* item = list()->currentItem();
  if (!item) return;
  set_item_data(item, value);
  item->setText(item_name(value));
  item->setIcon(item_icon(value));
}

std::vector<QVariant> list_edit_widget::items() const {
  const QListWidget* items = layout_widget_->list();
  std::vector<QVariant> result;
  result.reserve(static_cast<std::size_t>(items->count()));
  // Goes by rows, since values_ is sorted by item address and not by position.
  for (int row = 0; row < items->count(); ++row)
    result.push_back(item_data(items->item(row)));
  return result;
}

void list_edit_widget::clear_items() {
  list()->clear();
  // The keys now point to deleted items.
  values_.clear();
  disable_edit();
  set_item_actions_enabled(false);
}

QIcon list_edit_widget::item_icon(const QVariant&) {
  return QIcon();
}

void list_edit_widget::set_item_data(QListWidgetItem* item, const QVariant& value) {
  values_[item] = value;
}

QVariant list_edit_widget::item_data(QListWidgetItem* item) const {
  const auto found = values_.find(item);
  return found == values_.end() ? QVariant() : found->second;
}

void list_edit_widget::set_item_actions_enabled(bool on) {
  layout_widget_->set_item_actions_enabled(on);
}

QListWidgetItem* list_edit_widget::first_selected() const {
  const QList<QListWidgetItem*> selected = layout_widget_->list()->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

void list_edit_widget::on_selection_changed() {
  if (QListWidgetItem* item = first_selected()) {
    load_item(item_data(item));
    set_item_actions_enabled(true);
  } else {
    disable_edit();
    set_item_actions_enabled(false);
  }
}

void list_edit_widget::on_add_clicked() {
  add_item(create_new());
  list()->setCurrentItem(list()->item(list()->count() - 1));
  changed();
}

void list_edit_widget::on_remove_clicked() {
  QListWidgetItem* item = first_selected();
  if (!item) return;
  const int row = list()->row(item);
  values_.erase(item);
  // takeItem gives the item up without freeing it, so it is deleted here.
  delete list()->takeItem(row);
  changed();
}

void list_edit_widget::move_selected(int offset) {
  QListWidgetItem* item = first_selected();
  if (!item) return;
  const int row = list()->row(item);
  const int target = row + offset;
  // A move past either end does nothing and does not fire changed: row 0 with -1 gives -1, row 2
  // of 3 with +1 gives 3.
  if (target < 0 || target >= list()->count()) return;
  list()->takeItem(row);
  // With the item taken out, target is its final row: moving row 1 of 3 down leaves two rows and
  // inserts at 2, the end. The same pointer goes back in, so its entry in values_ still holds.
  list()->insertItem(target, item);
  list()->setCurrentItem(item);
  changed();
}

}  // namespace varnex::ui
