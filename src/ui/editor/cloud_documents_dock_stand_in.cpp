/*
 * Fills a plain list widget from the document list and keeps it in step through the list's added,
 * removed and changed signals. Each row carries its document's pointer, by which a signal finds
 * its row and an activated row finds its document.
 */
#include "ui/editor/cloud_documents_dock_stand_in.h"

#include <QListWidget>

#include "ui/auto_hide_scrollbars.h"

namespace varnex::ui {
namespace {

using item = cloud_document_list_item;

QListWidgetItem* make_row(item* it) {
  // A list item shows its text as it is: a name is never read as markup.
  auto* row = new QListWidgetItem(QString::fromStdU16String(it->name));
  // Stored as void*, so item_of must cast back to exactly this type.
  row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(it)));
  return row;
}

item* item_of(const QListWidgetItem* row) {
  return static_cast<item*>(row->data(Qt::UserRole).value<void*>());
}

}  // namespace

cloud_documents_dock_stand_in::cloud_documents_dock_stand_in(document_manager& manager,
                                                             cloud_document_list& list,
                                                             QWidget* parent)
    : dock_widget(QDockWidget::tr("Documents"), parent), view_(new QListWidget) {
  setObjectName(QStringLiteral("ui/cloud_documents_dock_widget"));
  view_->setFrameShape(QFrame::NoFrame);
  view_->setMinimumWidth(200);
  install_auto_hide_scrollbars(view_);
  for (const auto& it : list.items())
    view_->addItem(make_row(it.get()));
  setWidget(view_);
  added_ = list.item_added.connect([this](item* it) { view_->addItem(make_row(it)); });
  removed_ = list.item_removed.connect([this](item* it) {
    // takeItem only unlinks the row and hands over its ownership, so it is deleted here.
    if (const int row = row_of(it); row >= 0) delete view_->takeItem(row);
  });
  changed_ = list.item_changed.connect([this](item* it) {
    if (const int row = row_of(it); row >= 0)
      view_->item(row)->setText(QString::fromStdU16String(it->name));
  });
  // The manager is captured by reference and must outlive this connection.
  QObject::connect(view_, &QListWidget::itemActivated, this,
                   [&manager](QListWidgetItem* row) { manager.open_cloud_document(item_of(row)); });
}

cloud_documents_dock_stand_in::~cloud_documents_dock_stand_in() = default;

// Compares pointers, not names, so two documents with the same name stay apart. Gives -1 when no
// row holds the document.
int cloud_documents_dock_stand_in::row_of(const item* it) const {
  for (int row = 0; row < view_->count(); ++row)
    if (item_of(view_->item(row)) == it) return row;
  return -1;
}

}  // namespace varnex::ui
