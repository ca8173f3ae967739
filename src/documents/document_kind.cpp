/*
 * Answers what kind of document a pointer refers to. The placeholder questions and
 * loading_file_path cast the pointer itself; the others first go through loaded_document, which
 * swaps a placeholder for what it holds, and cast the result. Since dynamic_cast turns null into
 * null, a null pointer, a placeholder still loading and a wrong kind all give null.
 */
#include "documents/document_kind.h"

#include "documents/ai_text_document.h"
#include "documents/cloud_document.h"
#include "documents/file_document.h"
#include "documents/loadable_ai_document.h"
#include "documents/loadable_document.h"
#include "documents/loading_file.h"

namespace varnex {

namespace {

// The cast has to be dynamic: file_document has document as a virtual base, and static_cast cannot
// go down from one.
template <typename Kind>
Kind* loaded_as(document* doc) {
  return dynamic_cast<Kind*>(loaded_document(doc));
}

}  // namespace

loadable_document* as_placeholder(document* doc) {
  return dynamic_cast<loadable_document*>(doc);
}

const loadable_document* as_placeholder(const document* doc) {
  return dynamic_cast<const loadable_document*>(doc);
}

loadable_ai_document* as_chat_placeholder(document* doc) {
  return dynamic_cast<loadable_ai_document*>(doc);
}

document* loaded_document(document* doc) {
  if (const loadable_document* placeholder = as_placeholder(doc)) return placeholder->document();
  return doc;
}

const document* loaded_document(const document* doc) {
  if (const loadable_document* placeholder = as_placeholder(doc)) return placeholder->document();
  return doc;
}

ai_document* chat_document(document* doc) {
  return loaded_as<ai_document>(doc);
}

ai_text_document* assistant_text_document(document* doc) {
  return loaded_as<ai_text_document>(doc);
}

file_document* as_file_document(document* doc) {
  return loaded_as<file_document>(doc);
}

// Points into the document, so it must not outlive it.
const std::filesystem::path* file_path(document* doc) {
  const file_document* file = as_file_document(doc);
  return file ? &file->path() : nullptr;
}

const std::filesystem::path* loading_file_path(document* doc) {
  const auto* loading = dynamic_cast<const loading_file*>(doc);
  return loading ? &loading->loading_path() : nullptr;
}

cloud_document* as_cloud_document(document* doc) {
  return loaded_as<cloud_document>(doc);
}

}  // namespace varnex
