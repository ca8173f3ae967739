#pragma once

#include <QListView>
#include <QPoint>
#include <boost/signals2/signal.hpp>
#include <memory>

#include "documents/cloud_document_list.h"

class QMenu;

namespace varnex::ui {

class cloud_document_list_model;
class document_list_delegate;

// The documents panel's list: while the pointer is over a row, rename, download and delete
// buttons at its right end; the same commands in the row's context menu. Rename edits the
// name in place (the model's setData); download and delete go out through the signals. A
// press on a button never selects the row.
class cloud_document_list_view : public QListView {
 public:
  boost::signals2::signal<void(const cloud_document_list_item*)> download_requested;
  boost::signals2::signal<void(const cloud_document_list_item*)> remove_requested;

  cloud_document_list_view();
  ~cloud_document_list_view() override;

  void setModel(QAbstractItemModel* model) override;

  document_list_delegate* delegate() const { return delegate_.get(); }

  // The row's context menu for a point in the viewport; null below the last row or without
  // a cloud document list model. Its actions act only on a document still listed.
  std::unique_ptr<QMenu> make_context_menu(const QPoint& viewport_pos);

  void on_edit_icon_clicked(int row);
  void on_download_icon_clicked(int row);
  void on_remove_icon_clicked(int row);

 protected:
  bool viewportEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QModelIndex item_index_at(const QPoint& pos) const;
  bool on_mouse_move(const QPoint& pos);
  bool on_mouse_press(const QPoint& pos);
  bool on_mouse_release(const QPoint& pos);
  void clear_pressed();

  cloud_document_list_model* model_ = nullptr;
  std::unique_ptr<document_list_delegate> delegate_;
};

}  // namespace varnex::ui
