/*
 * Instantiates the text view here once for each of the two widgets; the header's matching extern
 * declarations stop including sources from instantiating them again, so both lists must agree.
 */
#include "tmvc_qt/document_view.h"

template class tmvc::qt::native::text_view_impl<QTextEdit, varnex::text::text_document,
                                                varnex::text::text_document,
                                                varnex::text::text_document>;
template class tmvc::qt::native::text_view_impl<QPlainTextEdit, varnex::text::text_document,
                                                varnex::text::text_document,
                                                varnex::text::text_document>;
