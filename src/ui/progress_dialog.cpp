/*
 * Builds the dialog's body, a row with the spinner and the centred caption, and hands it to the
 * base dialog; later caption changes touch only the label.
 */
#include "ui/progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "ui/circular_spinner_widget.h"

namespace varnex::ui {

progress_dialog::progress_dialog(QWidget* parent) : dialog(dialog::buttons::none, parent, true) {
  auto* body = new QWidget;
  // The layout belongs to the body, so the widgets added to it become the body's children.
  auto* layout = new QHBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new circular_spinner_widget);
  caption_ = new QLabel;
  caption_->setTextFormat(Qt::PlainText);
  caption_->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption_);
  set_body_widget(body);
}

progress_dialog::~progress_dialog() = default;

void progress_dialog::set_caption(const QString& text) {
  caption_->setText(text);
}

}  // namespace varnex::ui
