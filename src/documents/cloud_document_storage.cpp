/*
 * Carries out document operations by translating between the document list's types and the cloud
 * client's. Operations on an existing document first turn its text id into an integer; if that
 * fails, the client is never called and the queue delivers a failure instead. Otherwise the
 * request goes straight to the client, and a small callback converts the answer's bytes, records
 * or bare success on the way back. Nothing is remembered between calls, so they need no particular
 * order here.
 */
#include "documents/cloud_document_storage.h"

#include <string>
#include <utility>

#include "core/utf8.h"

namespace varnex {

namespace {

using cloud = net::cloud_client;

// Copies the content byte for byte, since the two sides use different byte types; no character
// conversion takes place.
cloud::bytes to_cloud(const document_storage::bytes& content) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(content.data());
  return cloud::bytes(first, first + content.size());
}

document_storage::bytes from_cloud(const cloud::bytes& content) {
  const auto* first = reinterpret_cast<const std::byte*>(content.data());
  return document_storage::bytes(first, first + content.size());
}

// The time is not taken from the record, so it keeps its default. A record without a chat session
// leaves the chat id empty, which `update` later reads as no chat id to send.
document_storage_item item_of(const cloud::document& record) {
  document_storage_item item;
  item.id = cloud_document_storage::text_id(record.id);
  item.name = record.name;
  if (record.associated_chat_session_id) item.chat_id = to_utf8(*record.associated_chat_session_id);
  return item;
}

// The callback of a storage operation that reports only whether the cloud call succeeded.
template <typename T>
cloud::callback<T> as_bool(const document_storage::callback<bool>& done) {
  // The callback is captured by copy because the answer may come after the caller's reference has
  // gone. The value of a successful result is not read: having one is enough to report true.
  return [done](const async::async_result<T>& result) {
    if (result) return done(true);
    done(async::async_result<bool>::failure(result.error()));
  };
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
constexpr bool is_blank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

constexpr bool is_digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

cloud_document_storage::cloud_document_storage(net::cloud_client& client, async::event_queue& queue)
    : client_(client), queue_(queue) {}

// For example, u" -12abc" skips the blank, notes the sign, reads 12, stops at the letter and gives
// -12; u"-" and u"abc" give nothing.
std::optional<std::int32_t> cloud_document_storage::integer_id(wstring_view id) {
  std::size_t i = 0;
  while (i < id.size() && is_blank(id[i]))
    ++i;
  bool negative = false;
  if (i < id.size() && (id[i] == u'+' || id[i] == u'-')) negative = id[i++] == u'-';
  if (i == id.size() || !is_digit(id[i])) return std::nullopt;
  // Beyond this the number cannot fit, whichever its sign; stop there rather than overflow.
  constexpr std::int64_t limit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (; i < id.size() && is_digit(id[i]); ++i) {
    // Before this step the value is at most 2^31, so ten times it plus a digit stays well within
    // 64 bits.
    value = value * 10 + (id[i] - u'0');
    if (value > limit) return std::nullopt;
  }
  if (negative) value = -value;
  // The loop lets 2147483648 through, as it equals the limit. With a minus sign it is exactly
  // INT32_MIN and is accepted; without one it is rejected here.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

wstring cloud_document_storage::text_id(std::int32_t id) {
  return widen_bytes(std::to_string(id));
}

template <typename T>
document_storage::handle cloud_document_storage::refuse(const wstring& id,
                                                        const callback<T>& done) {
  // The message is built now and the callback copied, so the queued action holds no reference to
  // the arguments.
  return queue_.post_action([done, error = u"Invalid document id: " + id] {
    done(async::async_result<T>::failure(error));
  });
}

document_storage::handle cloud_document_storage::save(const wstring& id, const wstring& name,
                                                      const bytes& content,
                                                      const callback<bool>& done) {
  const auto n = integer_id(id);
  if (!n) return refuse(id, done);
  return client_.save_document(*n, name, to_cloud(content), "text/plain",
                               as_bool<cloud::document>(done));
}

document_storage::handle cloud_document_storage::delete_document(const wstring& id,
                                                                 const callback<bool>& done) {
  const auto n = integer_id(id);
  if (!n) return refuse(id, done);
  return client_.delete_document(*n, as_bool<bool>(done));
}

document_storage::handle cloud_document_storage::load(const wstring& id,
                                                      const callback<bytes>& done) {
  const auto n = integer_id(id);
  if (!n) return refuse(id, done);
  return client_.load_document(*n, [done](const async::async_result<cloud::bytes>& result) {
    if (!result) return done(async::async_result<bytes>::failure(result.error()));
    done(from_cloud(result.value()));
  });
}

document_storage::handle cloud_document_storage::get_list(
    const callback<std::vector<document_storage_item>>& done) {
  return client_.get_documents(
      [done](const async::async_result<std::vector<cloud::document>>& result) {
        if (!result)
          return done(
              async::async_result<std::vector<document_storage_item>>::failure(result.error()));
        std::vector<document_storage_item> items;
        items.reserve(result.value().size());
        // Records keep the service's order, and none are dropped or merged; an empty answer is
        // still a success, with an empty list.
        for (const cloud::document& record : result.value())
          items.push_back(item_of(record));
        done(std::move(items));
      });
}

document_storage::handle cloud_document_storage::create(
    wstring name, const bytes& content, const callback<document_storage_item>& done) {
  return client_.create_document(
      name, to_cloud(content), "text/plain",
      [done](const async::async_result<cloud::document>& result) {
        if (!result)
          return done(async::async_result<document_storage_item>::failure(result.error()));
        // The item is built from the record in the answer, so the caller learns the new document's
        // id from it.
        done(item_of(result.value()));
      });
}

// The name always goes; the chat id only when there is one, so the service keeps its own.
document_storage::handle cloud_document_storage::update(const document_storage_item& item,
                                                        const callback<bool>& done) {
  const auto n = integer_id(item.id);
  if (!n) return refuse(item.id, done);
  std::optional<wstring> chat_id;
  if (!item.chat_id.empty()) chat_id = from_utf8(item.chat_id);
  return client_.update_document(*n, item.name, std::move(chat_id), as_bool<cloud::document>(done));
}

}  // namespace varnex
