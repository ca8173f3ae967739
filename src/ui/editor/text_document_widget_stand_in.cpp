/*
 * Shows a document's text in a frameless editor that fills the widget, hands keyboard focus on to
 * that editor, and follows the font model's changes.
 */
#include "ui/editor/text_document_widget_stand_in.h"

#include <QVBoxLayout>

#include "text/text_document.h"
#include "tmvc/qt/document_view.h"

namespace varnex::ui {

text_document_widget_stand_in::text_document_widget_stand_in(ai_text_document& doc,
                                                             font_model& font) {
  text::text_document& text = doc.text_doc();
  auto* view = new tmvc::qt::document_view_impl(&text, &text, &text);
  editor_ = view;
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setFont(font.font());
  // The scoped connection ends with this object, before the base class deletes the child editor,
  // so a later font change never reaches a deleted editor.
  font_changed_ = font.changed.connect([this, &font] { editor_->setFont(font.font()); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  setFocusProxy(editor_);
}

text_document_widget_stand_in::~text_document_widget_stand_in() = default;

}  // namespace varnex::ui
