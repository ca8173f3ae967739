/*
 * Loads a local file, or empty content for an untitled document, and links it to the chat id kept
 * in the settings. The id is looked up while the base is constructed; the file is then read
 * synchronously, but its result, good or bad, is delivered through the queue.
 */
#include "documents/loadable_file_ai_text_document.h"

#include <memory>

#include "agent/text_agent.h"
#include "core/utf8.h"
#include "documents/file_ai_text_document.h"
#include "documents/local_text_file.h"
#include "text/text_document.h"

namespace varnex {

namespace {

wstring placeholder_name(const std::filesystem::path& path, const wstring& name) {
  return path.empty() ? name : from_utf8(path.filename().native());
}

std::string stored_chat_id(const settings_storage& settings, const std::filesystem::path& path) {
  return path.empty() ? std::string() : settings.read(chat_id_settings_key(path), std::string());
}

}  // namespace

// Example: the path a/50%.txt gives file_documents/a%2F50%25.txt/chat_id. Ids already stored are
// found only while this encoding stays the same.
std::string chat_id_settings_key(const std::filesystem::path& path) {
  constexpr char hex[] = "0123456789ABCDEF";
  const std::string& bytes = path.native();
  const bool utf8 = is_valid_utf8(bytes);
  std::string key = "file_documents/";
  key.reserve(key.size() + bytes.size() + 8);
  for (const char c : bytes) {
    // A plain char may be signed; a byte such as 0xE9 would then be negative, fail the 0x80 test
    // and index outside hex. Unsigned, it gives E and 9.
    const auto b = static_cast<unsigned char>(c);
    if (c == '%' || c == '/' || c == '\\' || (!utf8 && b >= 0x80)) {
      key += '%';
      key += hex[b >> 4];
      key += hex[b & 0xF];
    } else {
      key += c;
    }
  }
  key += "/chat_id";
  return key;
}

// The base arguments read path and name before the members below move them away, since bases are
// initialized first.
loadable_file_ai_text_document::loadable_file_ai_text_document(
    std::filesystem::path path, wstring name, net::cloud_client& client, async::event_queue& queue,
    settings_storage& settings, std::optional<openai_config> openai)
    : loadable_ai_document(placeholder_name(path, name), client, queue,
                           stored_chat_id(settings, path), std::string(), std::move(openai)),
      queue_(queue),
      settings_(settings),
      path_(std::move(path)),
      name_(std::move(name)) {
  start_document_load();
}

loadable_file_ai_text_document::~loadable_file_ai_text_document() = default;

void loadable_file_ai_text_document::start_document_load() {
  bytes_result read = path_.empty() ? bytes_result::success({}) : read_local_text_file(path_);
  // Has to happen before the result is moved into shared storage: the mark is cut from the bytes
  // and only this flag remembers it for create_document.
  if (read) byte_order_mark_ = take_byte_order_mark(read.value());
  // Shared, so that the posted action does not copy the whole file.
  auto result = std::make_shared<const bytes_result>(std::move(read));
  load_operation() = queue_.post_action([this, result] { on_document_loaded(*result); });
}

std::unique_ptr<ai_document> loadable_file_ai_text_document::create_document(
    std::unique_ptr<text::text_document> doc, std::unique_ptr<text::text_agent> agent,
    chat_history history) {
  return std::make_unique<file_ai_text_document>(
      path_, name_, queue_, std::move(doc), std::move(agent), std::move(history), byte_order_mark_);
}

async::operation_handle loadable_file_ai_text_document::update_chat_id(
    const wstring& chat_id, const stored_callback& done) {
  if (!path_.empty()) settings_.write_string(chat_id_settings_key(path_), to_utf8(chat_id));
  // The callback is copied into the action, because the caller's reference may be gone by the time
  // it runs.
  return queue_.post_action([done] {
    if (done) done(async::async_result<bool>::success(true));
  });
}

}  // namespace varnex
