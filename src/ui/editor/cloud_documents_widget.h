#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

class QAction;
class QToolBar;

namespace varnex {
class document_manager;
}

namespace varnex::ui {

class cloud_document_list_model;
class cloud_document_list_view;

// The documents panel: the list of cloud documents with New Document, Upload Document and
// Sort for its dock's title bar. It keeps no document state: the document manager decides,
// the model shows, and the current row follows the manager's selected cloud document both
// ways.
class cloud_documents_widget : public QWidget {
 public:
  // The owner creates the document (the dock, through the document manager).
  boost::signals2::signal<void()> new_document_requested;

  cloud_documents_widget(document_manager& manager, cloud_document_list_model& model,
                         QWidget* parent);
  ~cloud_documents_widget() override;

  cloud_document_list_view* view() const { return view_; }
  QAction* new_document_action() const { return new_document_; }
  QAction* upload_document_action() const { return upload_document_; }
  QAction* sort_action() const { return sort_; }
  // Sort, New Document, Upload Document: the title bar's order. The actions stay the panel's.
  void add_title_bar_actions(QToolBar* toolbar) const;

  void on_new_document_clicked();
  void on_upload_document_clicked();
  void on_sort_clicked();
  void update_sort_action_state();
  void sync_current_index_with_model();

 private:
  document_manager& manager_;
  cloud_document_list_model& model_;
  cloud_document_list_view* view_;
  QAction* new_document_;
  QAction* upload_document_;
  QAction* sort_;
  boost::signals2::scoped_connection selected_changed_;
  boost::signals2::scoped_connection download_;
  boost::signals2::scoped_connection remove_;
};

}  // namespace varnex::ui
