#pragma once

#include <QAbstractItemModel>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <unordered_map>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/wide_string.h"
#include "documents/cloud_document_list.h"

namespace varnex::ui {

// The user's cloud documents as a flat one-column model, one row per item of the list with
// the document's name, in the service's order (the list's, with each document placed newest
// first as it comes or changes) or sorted by name. It follows the list's
// changes row by row, so views keep their current row and open editor on the same document.
//
// A rename waits for the one already on its way for the same document and then goes with the
// latest name asked for: the service may have stored the first name already, and only its
// answer tells the list so.
class cloud_document_list_model : public QAbstractItemModel {
 public:
  using item = cloud_document_list_item;

  enum class sort_mode { none = 0, name_ascending = 1, name_descending = 2 };

  // The service refused a rename; the error text as it came. The row keeps its old name.
  boost::signals2::signal<void(const wstring&)> rename_failed;

  explicit cloud_document_list_model(cloud_document_list& list);
  ~cloud_document_list_model() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Starts a rename; the row shows the new name once the service has stored it.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  item* document_at_row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  sort_mode current_sort_mode() const { return mode_; }
  void set_sort_mode(sort_mode mode);
  // none, A to Z, Z to A, none again.
  void set_next_sort_mode();
  int row_for_document_ptr(const item* it) const;

  // Whether a comes before b in the current mode; names by UTF-16 code unit.
  bool less_than(const item* a, const item* b) const;
  // Where the item belongs among the other rows: those before it, and the ties above it.
  int sorted_insert_row(const item* it, int exclude_row) const;

 private:
  // One rename on its way for a document, and the name asked for since, if any.
  struct rename {
    async::operation_handle running;
    wstring next;
    bool waiting = false;
  };

  void sync_documents_from_list();
  void connect_signals();
  void apply_sort();
  void on_document_added(item* it);
  void on_document_removed(item* it);
  void on_document_changed(item* it);
  void send_rename(item* it, wstring name);
  void on_rename_done(item* it, const async::async_result<bool>& result);

  cloud_document_list& list_;
  std::vector<item*> rows_;
  // The order of mode none, kept in every mode by that mode's placements, so that a full
  // sort back to it shows the rows as they stood before the name modes.
  std::vector<item*> service_rows_;
  boost::signals2::scoped_connection added_;
  boost::signals2::scoped_connection removed_;
  boost::signals2::scoped_connection changed_;
  sort_mode mode_ = sort_mode::none;
  std::unordered_map<const item*, rename> renames_;
};

}  // namespace varnex::ui
