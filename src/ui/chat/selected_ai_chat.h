#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <vector>

#include "net/cloud_client.h"

namespace varnex {
class document;
class document_manager;
class loadable_document;
}  // namespace varnex

namespace varnex::ai {
class agent;
}

namespace varnex::ui {

// The chat of the selected document: follows the document manager's selection, finds the AI
// document behind it (the document itself, or the one its loading placeholder holds once
// loaded), and tells its listeners before and after the chat they show changes. The manager
// must outlive it. GUI thread only.
class selected_ai_chat {
 public:
  boost::signals2::signal<void()> before_chat_changed;
  // The new chat is in place, or it is clear there is none.
  boost::signals2::signal<void()> after_chat_changed;

  explicit selected_ai_chat(document_manager& manager);
  selected_ai_chat(const selected_ai_chat&) = delete;
  selected_ai_chat& operator=(const selected_ai_chat&) = delete;
  ~selected_ai_chat();

  // Null with nothing selected, with a document without chat, or while it still loads.
  ai::agent* chat() const;
  const std::vector<net::cloud_client::chat_message>* messages() const;
  // Starts a new chat for the selected AI document; nothing for any other selection.
  void reset_chat();

  void on_before_document_selected();
  void on_after_document_selected();
  void on_loadable_document_loaded(document* loaded);

 private:
  document_manager& manager_;
  boost::signals2::scoped_connection selection_changing_;
  boost::signals2::scoped_connection selection_changed_;
  boost::signals2::scoped_connection loaded_;
  boost::signals2::scoped_connection chat_reset_;
  loadable_document* awaited_ = nullptr;
};

}  // namespace varnex::ui
