#pragma once

#include <QPlainTextEdit>
#include <QTextEdit>

#include "text/text_document.h"
#include "tmvc_qt/text_view_impl.h"

namespace tmvc::qt {

// The binding with an editor document in all three roles, over either widget. The plain form
// lays out only what changed, which long documents need.
using document_view_impl =
    native::text_view_impl<QTextEdit, varnex::text::text_document, varnex::text::text_document,
                           varnex::text::text_document>;
using plain_document_view_impl =
    native::text_view_impl<QPlainTextEdit, varnex::text::text_document, varnex::text::text_document,
                           varnex::text::text_document>;

}  // namespace tmvc::qt

extern template class tmvc::qt::native::text_view_impl<QTextEdit, varnex::text::text_document,
                                                       varnex::text::text_document,
                                                       varnex::text::text_document>;
extern template class tmvc::qt::native::text_view_impl<QPlainTextEdit, varnex::text::text_document,
                                                       varnex::text::text_document,
                                                       varnex::text::text_document>;
