#include "ui/editor/cloud_document_list_model.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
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
  service_rows_.clear();
  service_rows_.reserve(list_.items().size());
  for (const auto& it : list_.items())
    service_rows_.push_back(it.get());
  rows_ = service_rows_;
}

void cloud_document_list_model::connect_signals() {
  added_ = list_.item_added.connect([this](item* it) { on_document_added(it); });
  removed_ = list_.item_removed.connect([this](item* it) { on_document_removed(it); });
  changed_ = list_.item_changed.connect([this](item* it) { on_document_changed(it); });
}

QModelIndex cloud_document_list_model::index(int row, int column, const QModelIndex& parent) const {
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

bool cloud_document_list_model::setData(const QModelIndex& index, const QVariant& value, int role) {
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
  r.running = list_.update(
      it, std::move(name), it->chat_id,
      [this, it](const async::async_result<bool>& result) { on_rename_done(it, result); });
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

// In the name modes the other rows are always in order (only the changed row can be out of
// place), so the count is found by halving; the time stamps of mode none are counted.
namespace {

// Where an item goes among rows in mode none: after every newer one and the ties above it.
int newest_first_row(const std::vector<cloud_document_list_item*>& rows,
                     const cloud_document_list_item* it, int exclude_row) {
  int row = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (i == exclude_row) continue;
    const cloud_document_list_item* other = rows[static_cast<std::size_t>(i)];
    if (other->time > it->time || (i < exclude_row && !(it->time > other->time))) ++row;
  }
  return row;
}

}  // namespace

int cloud_document_list_model::sorted_insert_row(const item* it, int exclude_row) const {
  if (mode_ == sort_mode::none) return newest_first_row(rows_, it, exclude_row);
  const auto before = [this](const item* a, const item* b) { return less_than(a, b); };
  const auto split = exclude_row < 0 ? rows_.end() : rows_.begin() + exclude_row;
  // Before it: every row that sorts earlier, and the ties above its old row.
  const auto above = std::upper_bound(rows_.begin(), split, it, before) - rows_.begin();
  if (split == rows_.end()) return static_cast<int>(above);
  const auto below = std::lower_bound(split + 1, rows_.end(), it, before) - (split + 1);
  return static_cast<int>(above + below);
}

namespace {

// One row to sort by name: its text and the row it had.
struct sort_key {
  const char16_t* text;
  std::size_t size;
  std::size_t row;
};

// The bucket of a name at a depth counted in bytes of its UTF-16 units, high byte first:
// 0 past its end (so that a prefix sorts first), else the byte plus 1. Descending turns the
// order of the buckets round, which keeps equal names in their order.
std::size_t bucket_at(const sort_key& k, std::size_t depth, bool descending) {
  const std::size_t unit = depth / 2;
  std::size_t b = 0;
  if (unit < k.size) {
    const unsigned v = k.text[unit];
    b = 1 + (depth % 2 == 0 ? v >> 8 : v & 0xffu);
  }
  return descending ? 256 - b : b;
}

// A stable radix sort by bytes, so that the work grows with the names' length rather than
// with n log n comparisons of long common prefixes; small groups go to a stable comparison
// sort.
void radix_sort(std::span<sort_key> keys, std::span<sort_key> buffer, std::size_t depth,
                bool descending) {
  constexpr std::size_t small = 32;
  const std::size_t ended = descending ? 256 : 0;
  while (keys.size() > small) {
    // The units that every name shares from here are passed over in one read of each name.
    if (depth % 2 == 0) {
      const std::size_t unit = depth / 2;
      const auto rest = [unit](const sort_key& k) { return k.size > unit ? k.size - unit : 0; };
      std::size_t common = rest(keys[0]);
      for (const sort_key& k : keys.subspan(1)) {
        const std::size_t limit = std::min(common, rest(k));
        std::size_t n = 0;
        while (n < limit && k.text[unit + n] == keys[0].text[unit + n])
          ++n;
        if ((common = n) == 0) break;
      }
      depth += 2 * common;
    }
    std::array<std::size_t, 258> start{};
    for (const sort_key& k : keys)
      ++start[bucket_at(k, depth, descending) + 1];
    if (start[ended + 1] == keys.size()) return;  // equal names keep their order
    // One bucket for all: nothing differs at this depth.
    if (std::find(start.begin(), start.end(), keys.size()) != start.end()) {
      ++depth;
      continue;
    }
    for (std::size_t b = 1; b < start.size(); ++b)
      start[b] += start[b - 1];
    std::array<std::size_t, 258> next = start;
    for (const sort_key& k : keys)
      buffer[next[bucket_at(k, depth, descending)]++] = k;
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keys.size()),
              keys.begin());
    for (std::size_t b = 0; b < 257; ++b) {
      const std::size_t from = start[b], count = start[b + 1] - start[b];
      if (count > 1 && b != ended)
        radix_sort(keys.subspan(from, count), buffer.subspan(from, count), depth + 1, descending);
    }
    return;
  }
  std::stable_sort(keys.begin(), keys.end(), [descending](const sort_key& a, const sort_key& b) {
    const std::u16string_view x(a.text, a.size), y(b.text, b.size);
    return descending ? y < x : x < y;
  });
}

}  // namespace

void cloud_document_list_model::apply_sort() {
  emit layoutAboutToBeChanged();
  const std::vector<item*> before = rows_;
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  if (mode_ == sort_mode::none) {
    rows_ = service_rows_;
    // Views hold few persistent indexes (the current row, an editor); many get one lookup.
    std::unordered_map<const item*, int> row_of;
    if (from.size() > 8) {
      row_of.reserve(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i)
        row_of.emplace(rows_[i], static_cast<int>(i));
    }
    for (const QModelIndex& old : from) {
      const item* it = before[static_cast<std::size_t>(old.row())];
      to.push_back(index(row_of.empty() ? row_for_document_ptr(it) : row_of.at(it), old.column()));
    }
  } else {
    std::vector<sort_key> keys;
    keys.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
      keys.push_back({rows_[i]->name.data(), rows_[i]->name.size(), i});
    std::vector<sort_key> buffer(keys.size());
    radix_sort(keys, buffer, 0, mode_ == sort_mode::name_descending);
    std::vector<int> new_row(rows_.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      rows_[i] = before[keys[i].row];
      new_row[keys[i].row] = static_cast<int>(i);
    }
    for (const QModelIndex& old : from)
      to.push_back(index(new_row[static_cast<std::size_t>(old.row())], old.column()));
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
  service_rows_.insert(service_rows_.begin(), it);
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, it);
  endInsertRows();
}

void cloud_document_list_model::on_document_removed(item* it) {
  // Its answer would come for an item that is gone.
  renames_.erase(it);
  std::erase(service_rows_, it);
  const int row = row_for_document_ptr(it);
  if (row < 0) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void cloud_document_list_model::on_document_changed(item* it) {
  const int from = row_for_document_ptr(it);
  if (from < 0) return;
  if (mode_ != sort_mode::none) {
    // Shown by name, it still takes its new place in the service's order.
    const auto at = std::find(service_rows_.begin(), service_rows_.end(), it);
    const int was = static_cast<int>(at - service_rows_.begin());
    const int now = newest_first_row(service_rows_, it, was);
    service_rows_.erase(at);
    service_rows_.insert(service_rows_.begin() + now, it);
  }
  const int to = sorted_insert_row(it, from);
  if (to != from) {
    beginMoveRows({}, from, from, {}, to < from ? to : to + 1);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, it);
    endMoveRows();
    if (mode_ == sort_mode::none) service_rows_ = rows_;
  }
  const QModelIndex changed = index(to, 0);
  emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace varnex::ui
