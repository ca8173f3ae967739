/*
 * Instantiates the view template for the document type, matching the header's extern template
 * declaration.
 */
#include "tmvc/qt/document_view.h"

template class tmvc::qt::native::text_view_impl<QTextEdit, varnex::text::text_document,
                                                varnex::text::text_document,
                                                varnex::text::text_document>;
