/*
 * Turns the cloud client's result types into short strings and drives a REST client over a back
 * end that records each request and is told what to answer. The text_of overloads build on one
 * another, so a user, a document or a vector of them comes out as one line, and described() adds
 * the failure form. In the fixture, answer() starts an operation through run(), checks that
 * exactly one request was made and no callback has come yet, then reports a result for that
 * request and returns the text the callback left. The fixture and the back end share the log,
 * which is how a test reaches a request made inside the client.
 */
#pragma once

// Shared by the cloud client's tests: results written out as text, so that tables of cases
// can name the outcome they expect, and a client over the recording back end.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "recording_http_client_impl.h"

namespace varnex::test {

using cloud = net::cloud_client;

inline std::string text_of(const wstring& value) {
  return net::rest::to_utf8(value);
}
inline std::string text_of(bool value) {
  return value ? "true" : "false";
}
inline std::string text_of(const std::optional<wstring>& value) {
  return value ? "key " + text_of(*value) : "no key";
}
inline std::string text_of(const nlohmann::json& value) {
  return value.dump();
}
inline std::string text_of(const cloud::bytes& value) {
  return std::string(value.begin(), value.end());
}
inline std::string text_of(const cloud::oauth_credentials& value) {
  return "login " + text_of(value.user_login) + " key " + text_of(value.user_key);
}
inline std::string text_of(const cloud::password_reset_result& value) {
  // The status value is the index, so the names must stand in the order of the enumerators and a
  // new status needs a name here too; a value past the third would read beyond the array.
  static const char* const names[] = {"ok", "invalid_code", "code_expired"};
  return std::string(names[static_cast<int>(value.status)]) + " login " +
         text_of(value.user_login) + " key " + text_of(value.user_key);
}
inline std::string text_of(cloud::time_point value) {
  return std::to_string(value.time_since_epoch().count());
}
inline std::string text_of(const cloud::usage_counter& value) {
  return std::to_string(value.used) + "/" + std::to_string(value.limit) + "/" +
         std::to_string(value.remaining);
}
inline std::string text_of(const cloud::user_info& value) {
  return "id " + std::to_string(value.id) + " email " + text_of(value.email) + " name " +
         text_of(value.name) + " provider " + text_of(value.provider) + " role " +
         text_of(value.role) + " verified " + text_of(value.email_verified) + " settings " +
         text_of(value.settings) + " from " + text_of(value.period_from) + " to " +
         text_of(value.period_to) + " ai " + text_of(value.ai_requests) + " tokens " +
         text_of(value.tokens) + " storage " + text_of(value.document_storage) + " plan " +
         value.plan;
}
inline std::string text_of(const cloud::try_get_me_result& value) {
  static const char* const names[] = {"ok", "not_authorized", "email_not_verified"};
  return std::string(names[static_cast<int>(value.status)]) + ": " + text_of(value.info);
}
inline std::string text_of(const cloud::chat_message& value) {
  return text_of(value.role) + ": " + text_of(value.text);
}
inline std::string text_of(const cloud::tools_message_response& value) {
  if (value.kind == cloud::tools_message_response::response_kind::message) {
    // A message must leave the tool fields unset, and a json null counts as empty. With the check
    // here, a table that prints such a response also shows that nothing came through from the
    // other kind.
    EXPECT_TRUE(value.tool_name.empty() && value.call_id.empty() && value.arguments.empty());
    return "message " + text_of(value.text);
  }
  EXPECT_TRUE(value.text.empty());
  return "tool_call " + text_of(value.tool_name) + " " + value.call_id + " " +
         text_of(value.arguments);
}
inline std::string text_of(const cloud::user_action& value) {
  return std::to_string(value.id) + " " + text_of(value.name) + " " + text_of(value.prompt) + " " +
         text_of(value.data);
}
inline std::string text_of(const cloud::document& value) {
  return std::to_string(value.id) + " " + text_of(value.name) + " " + value.content_type + " " +
         std::to_string(value.size_bytes) + " " + text_of(value.updated_at) + " " +
         (value.associated_chat_session_id ? text_of(*value.associated_chat_session_id)
                                           : std::string("no chat"));
}
template <typename T>
std::string text_of(const std::vector<T>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += " | ";
    out += text_of(values[i]);
  }
  return out + "]";
}

// The value as text, or "error: " and the error text.
template <typename T>
std::string described(const async::async_result<T>& result) {
  if (!result.ok()) return "error: " + text_of(result.error());
  return text_of(result.value());
}

inline bool is_uuid(const std::string& text) {
  // regex_match needs the whole string to fit, so extra text around an identifier fails, and so do
  // upper-case digits.
  static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  return std::regex_match(text, form);
}

// A REST client over the recording back end, with the requests it made.
class recorded_cloud_test : public ::testing::Test {
 protected:
  recorded_cloud_test() {
    cloud_.set_url(u"https://cloud.penlark.example/api");
    cloud_.set_user(u"j\u00f6rg@example.com");
    cloud_.set_api_key(u"key-1");
  }

  // Starts an operation through start(callback) and keeps its handle; the outcome lands in
  // the returned slot when the test reports a result for the last request.
  template <typename T, typename Start>
  std::shared_ptr<std::optional<std::string>> run(Start start) {
    // The slot is shared because the callback writes it after run() has returned. It stays empty
    // until then, which lets answer() tell a missing callback from a result.
    auto slot = std::make_shared<std::optional<std::string>>();
    // The handle must be kept: dropping it cancels the request, and the callback would not come.
    handles_.push_back(
        start([slot](const async::async_result<T>& result) { *slot = described(result); }));
    return slot;
  }

  // Starts the operation, answers its request with the result and returns the outcome.
  template <typename T, typename Start>
  std::string answer(Start start, const async::async_result<net::http_response>& result) {
    // The count before the start is also the index of the request about to be made: with 3 calls
    // logged, the new one is calls[3].
    const std::size_t before = log_->calls.size();
    auto slot = run<T>(start);
    EXPECT_EQ(log_->calls.size(), before + 1) << "one request per call";
    if (log_->calls.size() != before + 1) return "no request";
    EXPECT_FALSE(slot->has_value()) << "called back inside the call";
    log_->report(before, result);
    return slot->value_or("no callback");
  }

  template <typename T, typename Start>
  std::string answer(Start start, int status, std::string body) {
    return answer<T>(start, async::async_result<net::http_response>::success(
                                net::http_response{status, {}, std::move(body)}));
  }

  // Members are built in this order: the back end takes log_ and the cloud client takes http_, so
  // neither may move above what it uses.
  std::shared_ptr<recorded_http_log> log_ = std::make_shared<recorded_http_log>();
  net::http_client http_{std::make_unique<recording_http_client_impl>(log_)};
  net::http_cloud_client cloud_{http_};
  // Dropped first: every handle goes before the client that owns its request.
  std::vector<async::operation_handle> handles_;
};

}  // namespace varnex::test
