/*
 * Turns loaded bytes into an open document with a chat agent, as a chain of asynchronous steps.
 * on_document_loaded checks and decodes the bytes into content_, then picks one of three chat
 * routes: OpenAI, a stored cloud chat or a new one. The routes meet in finish_document_load, which
 * hands the built document to the base class; a failed step goes to fail and ends the chain.
 * reset_chat runs apart from this, with its own handle, and swaps the agent of a loaded document.
 */
#include "documents/loadable_ai_document.h"

#include <string>
#include <string_view>
#include <utility>

#include "agent/text_agent.h"
#include "ai/cloud_agent_impl.h"
#include "ai/openai/openai_agent_impl.h"
#include "core/utf8.h"
#include "documents/document_kind.h"
#include "text/text_document.h"

namespace varnex {

namespace {

constexpr wstring_view content_failed = u"Failed to load document content: ";
constexpr wstring_view session_load_failed = u"Can't load AI assistant session: ";
constexpr wstring_view session_create_failed = u"Can't create AI assistant session: ";
constexpr wstring_view session_store_failed = u"Can't update AI assistant session for document: ";

// Decoding would turn such bytes into U+FFFD, and the next save would then write that over
// the original: the document is not opened instead.
constexpr wstring_view not_utf8 =
    u"The content is not valid UTF-8 text; it was not opened so that it is not changed.";

// The service's own address unless the configuration moved it (to the test suite's
// loopback stand-in).
std::string openai_address(const openai_config& config) {
  return config.address().empty() ? std::string(ai::openai::service_address) : config.address();
}

}  // namespace

loadable_ai_document::loadable_ai_document(const wstring& name, net::cloud_client& client,
                                           async::event_queue& queue, const std::string& chat_id,
                                           const std::string& openai_conversation_id,
                                           std::optional<openai_config> openai)
    : loadable_document(name, queue),
      client_(client),
      queue_(queue),
      chat_id_(chat_id),
      openai_conversation_id_(openai_conversation_id),
      openai_(std::move(openai)) {}

// The handles are declared before the strings and content_, so by themselves they would be
// destroyed after them. Resetting them here cancels the callbacks, which use this object, while
// its members still exist.
loadable_ai_document::~loadable_ai_document() {
  load_operation_.reset();
  reset_operation_.reset();
}

// The prefix names the step that failed and the error follows it, as in "Can't create AI assistant
// session: " plus the reason.
void loadable_ai_document::fail(wstring_view prefix, const wstring& error) {
  load_error(wstring(prefix) + error);
}

void loadable_ai_document::on_document_loaded(const bytes_result& result) {
  // The finished step's handle is cleared before the next step starts; clearing it afterwards
  // would cancel that next step. The later callbacks keep the same order.
  load_operation_.reset();
  if (!result.ok()) return fail(content_failed, result.error());
  const auto& bytes = result.value();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // For example, the bytes 41 FF are refused, because FF never occurs in UTF-8.
  if (!is_valid_utf8(text)) return fail(content_failed, wstring(not_utf8));
  content_ = from_utf8(text);
  // An OpenAI configuration takes precedence: a stored cloud chat id is then not looked at.
  if (openai_) return start_openai_chat();
  if (!chat_id_.empty()) return start_existing_chat_load(from_utf8(chat_id_));
  start_chat_create();
}

void loadable_ai_document::start_openai_chat() {
  const openai_config& config = *openai_;
  // A known conversation needs no request, so the load finishes within this call, with an empty
  // history.
  if (!openai_conversation_id_.empty()) {
    return finish_document_load(std::make_unique<ai::openai::openai_agent_impl>(
                                    config.http_client(), config.key(), config.model(),
                                    openai_conversation_id_, openai_address(config)),
                                {});
  }
  load_operation_ = ai::openai::openai_agent_impl::start_new_conversation(
      config.http_client(), config.key(), config.model(),
      [this](const ai::openai::openai_agent_impl::agent_result& result) {
        load_operation_.reset();
        if (!result.ok()) return fail(session_create_failed, result.error());
        // The result is const; the back end is taken out of it as the one owner it hands on.
        auto& impl = const_cast<std::unique_ptr<ai::openai::openai_agent_impl>&>(result.value());
        // The id is kept and passed to the loader before the document is built, so it is already
        // recorded when the document appears.
        openai_conversation_id_ = impl->conversation_id();
        update_openai_chat_id(openai_conversation_id_);
        finish_document_load(std::move(impl), {});
      },
      openai_address(config));
}

void loadable_ai_document::start_existing_chat_load(const wstring& chat_id) {
  load_operation_ = client_.get_chat_log(
      chat_id, [this, chat_id](const async::async_result<chat_history>& result) {
        on_existing_chat_loaded(chat_id, result);
      });
}

void loadable_ai_document::on_existing_chat_loaded(
    const wstring& chat_id, const async::async_result<chat_history>& result) {
  load_operation_.reset();
  if (!result.ok()) return fail(session_load_failed, result.error());
  finish_document_load(chat_id, result.value());
}

void loadable_ai_document::start_chat_create() {
  load_operation_ = client_.create_chat(
      [this](const async::async_result<wstring>& result) { on_chat_created(result); });
}

void loadable_ai_document::on_chat_created(const async::async_result<wstring>& result) {
  load_operation_.reset();
  if (!result.ok()) return fail(session_create_failed, result.error());
  const wstring chat_id = result.value();
  // The new chat is used only after its id has been stored. If storing fails, the load fails and
  // chat_id_ keeps its old value.
  load_operation_ = update_chat_id(chat_id, [this, chat_id](const async::async_result<bool>& r) {
    on_document_chat_updated(chat_id, r);
  });
}

void loadable_ai_document::on_document_chat_updated(const wstring& chat_id,
                                                    const async::async_result<bool>& result) {
  load_operation_.reset();
  if (!result.ok()) return fail(session_store_failed, result.error());
  chat_id_ = to_utf8(chat_id);
  finish_document_load(chat_id, {});
}

void loadable_ai_document::finish_document_load(const wstring& chat_id, chat_history history) {
  finish_document_load(std::make_unique<cloud_agent_impl>(client_, chat_id), std::move(history));
}

void loadable_ai_document::finish_document_load(std::unique_ptr<ai::agent_impl> impl,
                                                chat_history history) {
  auto doc = std::make_unique<text::text_document>();
  // The agent takes a reference to the text document. Moving the unique_ptr into create_document
  // below leaves the object where it is, so the reference stays good.
  auto agent = std::make_unique<text::text_agent>(std::move(impl), queue_, *doc,
                                                  text::doc_access_mode::read);
  // Taking the text out leaves content_ empty, so the placeholder does not keep a second copy.
  doc->set_plain_text(std::exchange(content_, {}));
  // Filling in the loaded text is not a user's edit, so the document starts out unmodified.
  doc->set_modified(false);
  std::unique_ptr<ai_document> built =
      create_document(std::move(doc), std::move(agent), std::move(history));
  set_loaded_document(std::move(built));
}

// Creates the chat, stores its id, then swaps the agent. Until the id is stored the old id and
// agent stay in use, so a failure at either step leaves the document with its former chat. Each
// outcome emits chat_reset_finished, which carries no error.
void loadable_ai_document::reset_chat() {
  reset_operation_ = client_.create_chat([this](const async::async_result<wstring>& result) {
    reset_operation_.reset();
    if (!result.ok()) return chat_reset_finished();
    const wstring chat_id = result.value();
    reset_operation_ =
        update_chat_id(chat_id, [this, chat_id](const async::async_result<bool>& stored) {
          reset_operation_.reset();
          if (!stored.ok()) return chat_reset_finished();
          chat_id_ = to_utf8(chat_id);
          // Null while nothing is loaded or when the document is of another kind; then only the
          // chat id changes.
          if (auto* doc = assistant_text_document(document())) {
            doc->replace_agent(std::make_unique<text::text_agent>(
                                   std::make_unique<cloud_agent_impl>(client_, chat_id), queue_,
                                   doc->text_doc(), text::doc_access_mode::read),
                               {});
          }
          chat_reset_finished();
        });
  });
}

}  // namespace varnex
