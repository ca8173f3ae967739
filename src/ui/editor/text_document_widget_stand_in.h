#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>

#include "documents/ai_text_document.h"
#include "ui/font_model.h"

class QTextEdit;

namespace varnex::ui {

// Stands in for the editor widget of a text document until the editor view arrives: the
// document's text in the text model's own Qt binding, in the editor font, without popups,
// context menu or find panel.
class text_document_widget_stand_in : public QWidget {
 public:
  text_document_widget_stand_in(ai_text_document& doc, font_model& font);
  ~text_document_widget_stand_in() override;

  QTextEdit* editor() const { return editor_; }

 private:
  QTextEdit* editor_;
  boost::signals2::scoped_connection font_changed_;
};

}  // namespace varnex::ui
