#pragma once

#include <filesystem>
#include <memory>

#include "core/async/event_queue.h"
#include "documents/ai_text_document.h"
#include "documents/file_document.h"

namespace varnex {

// The AI text document of a local file, or of an untitled document with an empty path. The
// file holds the text as UTF-8, lines ended by line feeds, none after the last line; it starts
// with a byte-order mark only when the file it was opened from had one.
class file_ai_text_document : public virtual ai_text_document, public virtual file_document {
 public:
  file_ai_text_document(std::filesystem::path path, wstring name, async::event_queue& queue,
                        std::unique_ptr<text::text_document> doc,
                        std::unique_ptr<text::text_agent> agent, chat_history history,
                        bool byte_order_mark = false);
  ~file_ai_text_document() override;

  // Writes to the document's own path.
  async::operation_handle save(const save_callback& done) override;
  // Written at once; the report comes on a later turn. A failure leaves the old file whole
  // and the document modified.
  async::operation_handle save_file(const std::filesystem::path& path,
                                    const save_callback& done) override;

 private:
  async::event_queue& queue_;
  bool byte_order_mark_;
};

}  // namespace varnex
