#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/async/event_queue.h"
#include "core/openai_config.h"
#include "documents/ai_document.h"
#include "documents/ai_text_document.h"
#include "documents/loadable_document.h"
#include "net/cloud_client.h"

namespace varnex::ai {
class agent_impl;
}

namespace varnex {

// The loading sequence of every AI text document: the content (started by the concrete
// loader), then the chat session (a new OpenAI conversation, the stored cloud chat's log, or
// a new cloud chat whose id the loader stores), then the editor document and the agent, from
// which the loader builds the document that the placeholder then holds. One step runs at a
// time; destroying the loader cancels it.
class loadable_ai_document : public loadable_document {
 public:
  using bytes = std::vector<std::byte>;
  using bytes_result = async::async_result<bytes>;
  using stored_callback = std::function<void(const async::async_result<bool>&)>;

  // A chat reset has ended, whether it succeeded or failed.
  boost::signals2::signal<void()> chat_reset_finished;

  loadable_ai_document(const wstring& name, net::cloud_client& client, async::event_queue& queue,
                       const std::string& chat_id, const std::string& openai_conversation_id,
                       std::optional<openai_config> openai);
  ~loadable_ai_document() override;

  const std::string& chat_id() const { return chat_id_; }

  // Replaces the document's chat by a new, empty cloud chat.
  void reset_chat();

  // The content load's result; called by the concrete loader.
  void on_document_loaded(const bytes_result& result);

  // Builds the concrete document from its parts.
  virtual std::unique_ptr<ai_document> create_document(std::unique_ptr<text::text_document> doc,
                                                       std::unique_ptr<text::text_agent> agent,
                                                       chat_history history) = 0;
  // Stores a new cloud chat id for the document; the callback reports whether it was stored.
  virtual async::operation_handle update_chat_id(const wstring& chat_id,
                                                 const stored_callback& done) = 0;
  // Told the id of a newly opened OpenAI conversation.
  virtual void update_openai_chat_id(const std::string& /*conversation_id*/) {}

 protected:
  // The running step of the loading sequence; the loaders hold their content load here.
  async::operation_handle& load_operation() { return load_operation_; }

 private:
  void start_openai_chat();
  void start_existing_chat_load(const wstring& chat_id);
  void start_chat_create();
  void on_existing_chat_loaded(const wstring& chat_id,
                               const async::async_result<chat_history>& result);
  void on_chat_created(const async::async_result<wstring>& result);
  void on_document_chat_updated(const wstring& chat_id, const async::async_result<bool>& result);
  void finish_document_load(const wstring& chat_id, chat_history history);
  void finish_document_load(std::unique_ptr<ai::agent_impl> impl, chat_history history);
  void fail(wstring_view prefix, const wstring& error);

  async::operation_handle load_operation_;
  async::operation_handle reset_operation_;
  net::cloud_client& client_;
  async::event_queue& queue_;
  std::string chat_id_;
  std::string openai_conversation_id_;
  std::optional<openai_config> openai_;
  wstring content_;
};

}  // namespace varnex
