/*
 * Shows a text label until a document has loaded, then hides it and puts the widget the
 * application makes into the same layout, at most once; a failed load only changes the label's
 * text.
 */
#include "ui/editor/loadable_document_widget_stand_in.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/ui_application.h"

namespace varnex::ui {

loadable_document_widget_stand_in::loadable_document_widget_stand_in(ui_application& app,
                                                                     loadable_document& doc,
                                                                     QWidget* parent)
    : QWidget(parent),
      app_(app),
      layout_(new QVBoxLayout(this)),
      label_(new QLabel(QWidget::tr("Loading..."))) {
  layout_->setContentsMargins(0, 0, 0, 0);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  layout_->addWidget(label_);
  loaded_ = doc.loaded.connect([this](document* loaded) { show_document(loaded); });
  load_error_ = doc.load_error.connect([this](const wstring& error) {
    label_->setText(QWidget::tr("Can't load document: %1").arg(QString::fromStdU16String(error)));
  });
  // The document may have loaded before the connection above was made, and that signal would have
  // been missed.
  if (doc.document()) show_document(doc.document());
}

loadable_document_widget_stand_in::~loadable_document_widget_stand_in() = default;

void loadable_document_widget_stand_in::show_document(document* doc) {
  if (!doc || content_) return;
  content_ = app_.create_document_widget(*doc);
  if (!content_) return;
  label_->hide();
  layout_->addWidget(content_);
  setFocusProxy(content_);
  // A load that ends in a hidden tab must not pull the focus; the proxy hands it on later.
  if (isVisible()) content_->setFocus(Qt::OtherFocusReason);
}

}  // namespace varnex::ui
