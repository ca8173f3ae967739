/*
 * Builds the page base, which just stores the given document pointer.
 */
#include "ui/editor/document_widget.h"

namespace varnex::ui {

document_widget::document_widget(document* doc, QWidget* parent)
    : QWidget(parent), document_(doc) {}

document_widget::~document_widget() = default;

}  // namespace varnex::ui
