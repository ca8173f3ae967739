#pragma once

#include <filesystem>

namespace varnex {

class ai_document;
class ai_text_document;
class cloud_document;
class document;
class file_document;
class loadable_ai_document;
class loadable_document;

// The questions callers ask of an open document, each answered here once. Those after
// loaded_document look through a loading placeholder to the document it holds once loaded (no
// kind they ask about is ever a placeholder itself). Every one takes null and answers null.

// The loading placeholder, if the document is one.
loadable_document* as_placeholder(document* doc);
const loadable_document* as_placeholder(const document* doc);
// The placeholder of a document with a chat (it can start a new chat), if the document is one.
loadable_ai_document* as_chat_placeholder(document* doc);

// What the user works on: the document a placeholder holds (null while it loads or after a
// failed load), or else the document itself.
document* loaded_document(document* doc);
const document* loaded_document(const document* doc);

// The document with a chat with the assistant, if it has one.
ai_document* chat_document(document* doc);
// The text document with an assistant, if it is one.
ai_text_document* assistant_text_document(document* doc);
// The document bound to a local file (an untitled one too), if it is one.
file_document* as_file_document(document* doc);
// The path of its local file: null when it has none, empty while it is untitled.
const std::filesystem::path* file_path(document* doc);
// The document bound to an item of the cloud document list, if it is one.
cloud_document* as_cloud_document(document* doc);

// The local file a placeholder is loading, if it knows one; the placeholder itself is asked.
const std::filesystem::path* loading_file_path(document* doc);

}  // namespace varnex
