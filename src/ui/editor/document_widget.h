#pragma once

#include <QWidget>

namespace varnex {
class document;
}

namespace varnex::ui {

// What every open document shows in its tab: a plain widget that knows its document. The
// document manager owns the document; the widget destroys nothing of it.
class document_widget : public QWidget {
 public:
  document_widget(document* doc, QWidget* parent);
  ~document_widget() override;

  document* doc() const { return document_; }

 private:
  document* document_;
};

}  // namespace varnex::ui
