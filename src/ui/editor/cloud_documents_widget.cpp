/*
 * Joins the list view, the list model and the document manager. Download, delete, upload and open
 * go straight to the manager, while a new document is only asked for through a signal. Selection
 * runs both ways: a new current row in the view sets the manager's selected document, and the
 * manager's signal moves the view's current row to match.
 */
#include "ui/editor/cloud_documents_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QToolBar>
#include <QVBoxLayout>

#include "documents/document_manager.h"
#include "ui/editor/cloud_document_list_model.h"
#include "ui/editor/cloud_document_list_view.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

QString translated(const char* text) {
  return QCoreApplication::translate("QWidget", text);
}

}  // namespace

cloud_documents_widget::cloud_documents_widget(document_manager& manager,
                                               cloud_document_list_model& model, QWidget* parent)
    : QWidget(parent), manager_(manager), model_(model) {
  setObjectName("ui/main_page/left_panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  new_document_ = new QAction(load_icon("document-add-16"), translated("New Document"), this);
  new_document_->setToolTip(new_document_->text());
  connect(new_document_, &QAction::triggered, this, [this] { on_new_document_clicked(); });
  upload_document_ = new QAction(load_icon("upload-16"), translated("Upload Document"), this);
  upload_document_->setToolTip(upload_document_->text());
  connect(upload_document_, &QAction::triggered, this, [this] { on_upload_document_clicked(); });
  sort_ = new QAction(load_icon("swap-vert"), translated("Sort A to Z"), this);
  sort_->setToolTip(translated("Sort documents by name (A to Z)"));
  connect(sort_, &QAction::triggered, this, [this] { on_sort_clicked(); });

  // Made without a parent: adding it to the layout below makes it a child of this panel, which
  // then deletes it.
  view_ = new cloud_document_list_view();
  view_->setModel(&model_);
  download_ = view_->download_requested.connect(
      [this](const cloud_document_list_item* it) { manager_.download_cloud_document(it); });
  remove_ = view_->remove_requested.connect(
      [this](const cloud_document_list_item* it) { manager_.remove_cloud_document(it); });
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) manager_.open_cloud_document(model_.document_at_row(index.row()));
  });
  // Must come after setModel, which gives the view the selection model connected here.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // An invalid current index, as when the list has become empty, clears the manager's
            // selection.
            manager_.set_selected_cloud_document(
                current.isValid() ? model_.document_at_row(current.row()) : nullptr);
          });
  // The signal's document is ignored, because the sync asks the manager itself. That lets the
  // constructor use the same call for the starting state.
  selected_changed_ = manager_.selected_cloud_document_changed.connect(
      [this](cloud_document_list_item*) { sync_current_index_with_model(); });

  view_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  layout->addWidget(view_, 1);
  sync_current_index_with_model();
}

// The view goes with the base class; nothing it says while it goes reaches the manager.
cloud_documents_widget::~cloud_documents_widget() {
  // download_ and remove_ need no call here: as scoped connections they end with the members,
  // before the base class deletes the view.
  selected_changed_.disconnect();
  view_->selectionModel()->disconnect(this);
  view_->disconnect(this);
}

void cloud_documents_widget::add_title_bar_actions(QToolBar* toolbar) const {
  toolbar->addAction(sort_);
  toolbar->addAction(new_document_);
  toolbar->addAction(upload_document_);
}

void cloud_documents_widget::on_new_document_clicked() {
  new_document_requested();
}

void cloud_documents_widget::on_upload_document_clicked() {
  manager_.upload_cloud_document();
}

void cloud_documents_widget::on_sort_clicked() {
  // The model owns the sort mode, so it steps first and the action is then set from what the model
  // reports.
  model_.set_next_sort_mode();
  update_sort_action_state();
}

// The icon shows the present order and the tip tells what the next click does: unsorted leads to A
// to Z, then Z to A, then unsorted again.
void cloud_documents_widget::update_sort_action_state() {
  using mode = cloud_document_list_model::sort_mode;
  switch (model_.current_sort_mode()) {
    case mode::none:
      sort_->setIcon(load_icon("swap-vert"));
      sort_->setToolTip(translated("Sort documents by name (A to Z)"));
      break;
    case mode::name_ascending:
      sort_->setIcon(load_icon("up"));
      sort_->setToolTip(translated("Sorted A to Z — click to sort Z to A"));
      break;
    case mode::name_descending:
      sort_->setIcon(load_icon("down"));
      sort_->setToolTip(translated("Sorted Z to A — click to clear sort"));
      break;
  }
}

void cloud_documents_widget::sync_current_index_with_model() {
  cloud_document_list_item* selected = manager_.selected_cloud_document();
  if (!selected) {
    view_->clearSelection();
    return;
  }
  const int row = model_.row_for_document_ptr(selected);
  // A selected document that the model does not list leaves the current row as it is.
  if (row < 0) return;
  const QModelIndex index = model_.index(row, 0);
  // The test stops an echo: setCurrentIndex tells the manager through currentChanged, and the
  // manager's signal can lead back here.
  if (index != view_->currentIndex()) view_->setCurrentIndex(index);
}

}  // namespace varnex::ui
