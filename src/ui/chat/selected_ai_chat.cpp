#include "ui/chat/selected_ai_chat.h"

#include "documents/ai_document.h"
#include "documents/document_kind.h"
#include "documents/document_manager.h"
#include "documents/loadable_ai_document.h"
#include "documents/loadable_document.h"

namespace varnex::ui {

selected_ai_chat::selected_ai_chat(document_manager& manager) : manager_(manager) {
  selection_changing_ =
      manager_.before_document_selected.connect([this] { on_before_document_selected(); });
  selection_changed_ =
      manager_.after_document_selected.connect([this] { on_after_document_selected(); });
  on_after_document_selected();
}

selected_ai_chat::~selected_ai_chat() = default;

ai::agent* selected_ai_chat::chat() const {
  ai_document* doc = chat_document(manager_.selected_document());
  return doc ? doc->chat() : nullptr;
}

const std::vector<net::cloud_client::chat_message>* selected_ai_chat::messages() const {
  ai_document* doc = chat_document(manager_.selected_document());
  return doc ? &doc->messages() : nullptr;
}

void selected_ai_chat::reset_chat() {
  loadable_ai_document* placeholder = as_chat_placeholder(manager_.selected_document());
  if (!placeholder) return;
  before_chat_changed();
  // The chat-reset connection made when the placeholder was selected brings the listeners
  // back, to the new agent or, after a failure, to the old one.
  placeholder->reset_chat();
}

void selected_ai_chat::on_before_document_selected() {
  before_chat_changed();
}

void selected_ai_chat::on_after_document_selected() {
  loaded_.disconnect();
  chat_reset_.disconnect();
  awaited_ = nullptr;

  document* selected = manager_.selected_document();
  loadable_document* placeholder = as_placeholder(selected);
  if (!placeholder) {
    after_chat_changed();
    return;
  }
  if (loadable_ai_document* ai_placeholder = as_chat_placeholder(selected))
    chat_reset_ = ai_placeholder->chat_reset_finished.connect([this] { after_chat_changed(); });
  if (chat_document(placeholder->document())) {
    after_chat_changed();
    return;
  }
  // The listeners stay detached until the document has loaded.
  awaited_ = placeholder;
  loaded_ = placeholder->loaded.connect([this](document* d) { on_loadable_document_loaded(d); });
}

void selected_ai_chat::on_loadable_document_loaded(document* loaded) {
  if (awaited_ && chat_document(loaded)) after_chat_changed();
}

}  // namespace varnex::ui
