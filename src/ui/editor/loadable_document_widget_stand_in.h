#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>

#include "documents/loadable_document.h"

class QLabel;
class QVBoxLayout;

namespace varnex::ui {

class ui_application;

// Stands in for the placeholder of a loading document: "Loading..." until the document has
// loaded, then the widget that the application makes for it; a failed load shows its reason.
class loadable_document_widget_stand_in : public QWidget {
 public:
  loadable_document_widget_stand_in(ui_application& app, loadable_document& doc, QWidget* parent);
  ~loadable_document_widget_stand_in() override;

  QWidget* content() const { return content_; }

 private:
  void show_document(document* doc);

  ui_application& app_;
  QVBoxLayout* layout_;
  QLabel* label_;
  QWidget* content_ = nullptr;
  boost::signals2::scoped_connection loaded_;
  boost::signals2::scoped_connection load_error_;
};

}  // namespace varnex::ui
