/*
 * Saves an AI text document to disk by turning its text into UTF-8 and writing it within the call,
 * then reporting through the event queue. Both save and save_as end in save_file.
 */
#include "documents/file_ai_text_document.h"

#include "agent/text_agent.h"
#include "core/utf8.h"
#include "documents/local_text_file.h"
#include "text/text_document.h"

namespace varnex {

file_ai_text_document::file_ai_text_document(std::filesystem::path path, wstring name,
                                             async::event_queue& queue,
                                             std::unique_ptr<text::text_document> doc,
                                             std::unique_ptr<text::text_agent> agent,
                                             chat_history history, bool byte_order_mark)
    : ai_text_document(std::move(doc), std::move(agent), std::move(history)),
      file_document(std::move(path), std::move(name)),
      queue_(queue),
      byte_order_mark_(byte_order_mark) {}

file_ai_text_document::~file_ai_text_document() = default;

async::operation_handle file_ai_text_document::save(const save_callback& done) {
  return save_file(path(), done);
}

async::operation_handle file_ai_text_document::save_file(const std::filesystem::path& path,
                                                         const save_callback& done) {
  std::string bytes = to_utf8(text_doc().plain_text());
  if (byte_order_mark_) bytes.insert(0, utf8_byte_order_mark);
  save_result result = write_local_file(path, bytes);
  // Cleared now and not in the posted report, so an edit made between the write and the report
  // still counts as unsaved.
  if (result.ok()) text_doc().set_modified(false);
  // The action holds copies of done and the result and does not use the document.
  return queue_.post_action([done, result = std::move(result)] {
    if (done) done(result);
  });
}

}  // namespace varnex
