#pragma once

#include <boost/signals2/connection.hpp>

#include "documents/document_manager.h"
#include "ui/dock_widget.h"

class QListWidget;

namespace varnex::ui {

// Stands in for the cloud documents panel until it arrives: the "Documents" dock with the
// user's cloud documents by name, kept in line with the list; activating one opens it.
class cloud_documents_dock_stand_in : public dock_widget {
 public:
  cloud_documents_dock_stand_in(document_manager& manager, cloud_document_list& list,
                                QWidget* parent);
  ~cloud_documents_dock_stand_in() override;

  QListWidget* list_widget() const { return view_; }

 private:
  int row_of(const cloud_document_list_item* it) const;

  QListWidget* view_;
  boost::signals2::scoped_connection added_;
  boost::signals2::scoped_connection removed_;
  boost::signals2::scoped_connection changed_;
};

}  // namespace varnex::ui
