#pragma once

#include <optional>

#include "documents/cloud_document_list.h"
#include "documents/loadable_ai_document.h"

namespace varnex {

// Opens an item of the cloud document list together with its chat: the content comes
// through the list, and a new chat's id is stored on the item through the list. The item
// must outlive the loader and its document.
class loadable_cloud_ai_text_document : public loadable_ai_document {
 public:
  loadable_cloud_ai_text_document(net::cloud_client& client, async::event_queue& queue,
                                  cloud_document_list& list, cloud_document_list_item* item,
                                  std::optional<openai_config> openai);
  ~loadable_cloud_ai_text_document() override;

  // Called by the constructor.
  void start_document_load();

  std::unique_ptr<ai_document> create_document(std::unique_ptr<text::text_document> doc,
                                               std::unique_ptr<text::text_agent> agent,
                                               chat_history history) override;
  // The list's update of the item with its current name and the new chat id.
  async::operation_handle update_chat_id(const wstring& chat_id,
                                         const stored_callback& done) override;

 private:
  async::event_queue& queue_;
  cloud_document_list& list_;
  cloud_document_list_item* item_;
};

}  // namespace varnex
