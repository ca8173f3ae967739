/*
 * Ties the loading of a document with its chat to one item of the cloud list. Construction hands
 * the item's name and chat id to the base and asks the list for the content, which arrives in the
 * inherited on_document_loaded; create_document wraps text, agent and history in a document
 * working on the same list and item.
 */
#include "documents/loadable_cloud_ai_text_document.h"

#include "agent/text_agent.h"
#include "core/utf8.h"
#include "documents/cloud_ai_text_document.h"
#include "text/text_document.h"

namespace varnex {

loadable_cloud_ai_text_document::loadable_cloud_ai_text_document(
    net::cloud_client& client, async::event_queue& queue, cloud_document_list& list,
    cloud_document_list_item* item, std::optional<openai_config> openai)
    : loadable_ai_document(item->name, client, queue, item->chat_id, std::string(),
                           std::move(openai)),
      queue_(queue),
      list_(list),
      item_(item) {
  // Comes in the body because the load reads list_ and item_, which are set only after the base is
  // built.
  start_document_load();
}

loadable_cloud_ai_text_document::~loadable_cloud_ai_text_document() = default;

void loadable_cloud_ai_text_document::start_document_load() {
  load_operation() =
      list_.load(item_, [this](const bytes_result& result) { on_document_loaded(result); });
}

std::unique_ptr<ai_document> loadable_cloud_ai_text_document::create_document(
    std::unique_ptr<text::text_document> doc, std::unique_ptr<text::text_agent> agent,
    chat_history history) {
  return std::make_unique<cloud_ai_text_document>(list_, item_, queue_, std::move(doc),
                                                  std::move(agent), std::move(history));
}

async::operation_handle loadable_cloud_ai_text_document::update_chat_id(
    const wstring& chat_id, const stored_callback& done) {
  return list_.update(item_, item_->name, to_utf8(chat_id), done);
}

}  // namespace varnex
