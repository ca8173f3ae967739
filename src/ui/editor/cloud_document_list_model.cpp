#include "ui/editor/cloud_document_list_model.h"

#include <algorithm>
#include <utility>

namespace varnex::ui {

namespace {

QString to_qstring(const wstring& s) {
  return QString::fromStdU16String(s);
}

}  // namespace

cloud_document_list_model::cloud_document_list_model(cloud_document_list& list) : list_(list) {
  sync_documents_from_list();
  connect_signals();
}

cloud_document_list_model::~cloud_document_list_model() = default;

void cloud_document_list_model::sync_documents_from_list() {
  rows_.clear();
  rows_.reserve(list_.items().size());
  for (const auto& it : list_.items())
    rows_.push_back(it.get());
}

void cloud_document_list_model::connect_signals() {
  added_ = list_.item_added.connect([this](item* it) { on_document_added(it); });
  removed_ = list_.item_removed.connect([this](item* it) { on_document_removed(it); });
  changed_ = list_.item_changed.connect([this](item* it) { on_document_changed(it); });
}

QModelIndex cloud_document_list_model::index(int row, int column,
                                             const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rowCount() || column != 0) return {};
  return createIndex(row, column);
}

QModelIndex cloud_document_list_model::parent(const QModelIndex&) const {
  return {};
}

int cloud_document_list_model::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int cloud_document_list_model::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant cloud_document_list_model::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.model() != this) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return to_qstring(document_at_row(index.row())->name);
}

// The root is no document.
Qt::ItemFlags cloud_document_list_model::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool cloud_document_list_model::setData(const QModelIndex& index, const QVariant& value,
                                        int role) {
  if (role != Qt::EditRole || !index.isValid() || index.model() != this) return false;
  item* it = document_at_row(index.row());
  wstring name = value.toString().trimmed().toStdU16String();
  if (name.empty()) return false;
  auto pending = renames_.find(it);
  if (pending != renames_.end()) {
    // Goes once the one on its way has answered; only the latest name asked for goes.
    pending->second.next = std::move(name);
    pending->second.waiting = true;
    return true;
  }
  if (name == it->name) return false;
  send_rename(it, std::move(name));
  return true;
}

void cloud_document_list_model::send_rename(item* it, wstring name) {
  rename& r = renames_[it];
  r.waiting = false;
  r.next.clear();
  r.running = list_.update(it, std::move(name), it->chat_id,
                           [this, it](const async::async_result<bool>& result) {
                             on_rename_done(it, result);
                           });
}

void cloud_document_list_model::on_rename_done(item* it, const async::async_result<bool>& result) {
  auto pending = renames_.find(it);
  if (pending == renames_.end()) return;
  // Released, not cancelled: this handle's operation is the one answering now.
  pending->second.running.release();
  const bool waiting = pending->second.waiting;
  wstring next = std::move(pending->second.next);
  renames_.erase(pending);
  if (!result) rename_failed(result.error());
  if (waiting && next != it->name) send_rename(it, std::move(next));
}

void cloud_document_list_model::set_sort_mode(sort_mode mode) {
  mode_ = mode;
  apply_sort();
}

void cloud_document_list_model::set_next_sort_mode() {
  switch (mode_) {
    case sort_mode::none:
      mode_ = sort_mode::name_ascending;
      break;
    case sort_mode::name_ascending:
      mode_ = sort_mode::name_descending;
      break;
    case sort_mode::name_descending:
      mode_ = sort_mode::none;
      break;
  }
  apply_sort();
}

int cloud_document_list_model::row_for_document_ptr(const item* it) const {
  const auto found = std::find(rows_.begin(), rows_.end(), it);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

// char16_t is unsigned, so the string's own order is the unit-by-unit one, a prefix first.
bool cloud_document_list_model::less_than(const item* a, const item* b) const {
  switch (mode_) {
    case sort_mode::none:
      return a->time > b->time;
    case sort_mode::name_ascending:
      return a->name < b->name;
    case sort_mode::name_descending:
      return a->name > b->name;
  }
  return false;
}

int cloud_document_list_model::sorted_insert_row(const item* it, int exclude_row) const {
  int row = 0;
  for (int i = 0; i < rowCount(); ++i) {
    if (i == exclude_row) continue;
    const item* other = document_at_row(i);
    if (less_than(other, it) || (i < exclude_row && !less_than(it, other))) ++row;
  }
  return row;
}

void cloud_document_list_model::apply_sort() {
  emit layoutAboutToBeChanged();
  const std::vector<item*> before = rows_;
  if (mode_ == sort_mode::none) {
    // The rows hold exactly the list's items, so sorting by list position is the list.
    sync_documents_from_list();
  } else {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const item* a, const item* b) { return less_than(a, b); });
  }
  std::unordered_map<const item*, int> row_of;
  row_of.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i)
    row_of.emplace(rows_[i], static_cast<int>(i));
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& old : from) {
    const auto found = row_of.find(before[static_cast<std::size_t>(old.row())]);
    to.push_back(found == row_of.end() ? QModelIndex() : index(found->second, old.column()));
  }
  changePersistentIndexList(from, to);
  emit layoutChanged();
}

void cloud_document_list_model::on_document_added(item* it) {
  int row = 0;
  if (mode_ != sort_mode::none) {
    // Before the documents of an equal name.
    const bool ascending = mode_ == sort_mode::name_ascending;
    const auto at =
        std::lower_bound(rows_.begin(), rows_.end(), it, [ascending](const item* a, const item* b) {
          return ascending ? a->name < b->name : a->name > b->name;
        });
    row = static_cast<int>(at - rows_.begin());
  }
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, it);
  endInsertRows();
}

void cloud_document_list_model::on_document_removed(item* it) {
  // Its answer would come for an item that is gone.
  renames_.erase(it);
  const int row = row_for_document_ptr(it);
  if (row < 0) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void cloud_document_list_model::on_document_changed(item* it) {
  const int from = row_for_document_ptr(it);
  if (from < 0) return;
  const int to = sorted_insert_row(it, from);
  if (to != from) {
    beginMoveRows({}, from, from, {}, to < from ? to : to + 1);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, it);
    endMoveRows();
  }
  const QModelIndex changed = index(to, 0);
  emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace varnex::ui
