#pragma once

#include <QTextEdit>

#include "text/text_document.h"
#include "tmvc/qt/text_view_impl.h"

namespace tmvc::qt {

// The system's one form of the binding: an editor document in all three roles.
using document_view_impl =
    native::text_view_impl<QTextEdit, varnex::text::text_document, varnex::text::text_document,
                           varnex::text::text_document>;

}  // namespace tmvc::qt

extern template class tmvc::qt::native::text_view_impl<QTextEdit, varnex::text::text_document,
                                                       varnex::text::text_document,
                                                       varnex::text::text_document>;
