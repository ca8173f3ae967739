#pragma once

#include <functional>

#include <boost/signals2/connection.hpp>

#include "core/wide_string.h"
#include "ui/editor/document_widget.h"

class QVBoxLayout;

namespace varnex {
class loadable_document;
}

namespace varnex::ui {

// Makes the widget of a loaded document, or null for a kind that has none; the application
// object's document-widget factory.
using document_widget_factory = std::function<QWidget*(document&)>;

// Stands in a document's tab for the document's whole life: a spinner while it loads, the
// loaded document's own widget once it has loaded, or the reason when loading failed.
class loadable_document_widget : public document_widget {
 public:
  loadable_document_widget(document_widget_factory factory, loadable_document& doc,
                           QWidget* parent);
  ~loadable_document_widget() override;

  QWidget* content() const { return content_; }

 private:
  void set_content_widget(QWidget* widget);
  void on_loaded(document* doc);
  void on_load_error(const wstring& message);

  document_widget_factory factory_;
  loadable_document& loadable_;
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
  boost::signals2::scoped_connection loaded_;
  boost::signals2::scoped_connection load_error_;
};

// "Loading document <name>..." under a spinner.
class loadable_document_widget_placeholder : public QWidget {
 public:
  loadable_document_widget_placeholder(const wstring& name, QWidget* parent);
  ~loadable_document_widget_placeholder() override;
};

// "Failed to load document" and the reason, under the critical icon.
class loadable_document_widget_error : public QWidget {
 public:
  loadable_document_widget_error(const wstring& message, QWidget* parent);
  ~loadable_document_widget_error() override;
};

}  // namespace varnex::ui
