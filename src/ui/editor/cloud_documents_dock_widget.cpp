/*
 * Puts the cloud documents panel into a dock, with the application's document manager and list
 * model behind it, and answers the panel's request for a new document through that manager.
 */
#include "ui/editor/cloud_documents_dock_widget.h"

#include "documents/document_manager.h"
#include "ui/editor/cloud_documents_widget.h"
#include "ui/ui_application.h"

namespace varnex::ui {

cloud_documents_dock_widget::cloud_documents_dock_widget(ui_application& app, QWidget* parent)
    : dock_widget(QDockWidget::tr("Documents"), parent) {
  // The saved window layout finds the dock by this name.
  setObjectName(QStringLiteral("ui/cloud_documents_dock_widget"));
  // The manager and the list model must exist before the dock is built, as both are dereferenced
  // here.
  document_manager& manager = *app.doc_manager();
  panel_ = new cloud_documents_widget(manager, *app.document_list_model(), this);
  panel_->new_document_requested.connect([&manager] { manager.create_cloud_document(); });
  setWidget(panel_);
}

cloud_documents_dock_widget::~cloud_documents_dock_widget() = default;

void cloud_documents_dock_widget::setup_toolbar(QToolBar* toolbar) {
  panel_->add_title_bar_actions(toolbar);
}

}  // namespace varnex::ui
