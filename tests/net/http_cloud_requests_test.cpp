// The REST client's request pattern and completions: over the recording back end for
// exact outcomes, and over real HTTP against the suite's server for what goes on the wire.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "event_wait.h"
#include "http/qt_http_client_impl.h"
#include "http_test_server.h"
#include "net/http_cloud_framing.h"
#include "recording_http_client_impl.h"

namespace rest = varnex::net::rest;
using nlohmann::json;
using varnex::wstring;
using varnex::async::async_result;
using varnex::async::operation_handle;
using varnex::net::http_client;
using varnex::net::http_request_type;
using varnex::net::http_response;
using varnex::test::http_test_reply;
using varnex::test::http_test_server;
using varnex::test::process_events_until;

namespace {

using http_result = async_result<http_response>;

// success() here means that a response arrived, whatever its status. A 500 built this way is a
// transport success, and the completion under test has to turn it into an error.
http_result reply(int status, std::string body) {
  return http_result::success(http_response{status, {}, std::move(body)});
}

// What a callback received: the value as text, or "error: " and the error text.
template <typename T>
std::string described(const async_result<T>& r) {
  // The error text may be empty, so the prefix is what marks a failure: an empty error reads
  // "error: ", while an empty value reads "".
  if (!r.ok()) return "error: " + rest::to_utf8(r.error());
  // Has to be if constexpr, because to_utf8 is meant for text and the other branch must not be
  // compiled for a bool.
  if constexpr (std::is_same_v<T, bool>) {
    return r.value() ? "true" : "false";
  } else {
    return rest::to_utf8(r.value());
  }
}

// Reads "answer" as a wide string: a reader like the operations'.
rest::read_result<wstring> read_answer(const json& value) {
  auto answer = rest::get_string(value, "answer");
  // The error is wrapped again because the two results hold different value types, a narrow string
  // and a wide one. The text itself is passed on unchanged.
  if (!answer) return std::unexpected(answer.error());
  return rest::from_utf8(*answer);
}

}  // namespace

TEST(http_cloud_completion_test, generic_completion) {
  const std::pair<http_result, std::string> rows[] = {
      {http_result::failure(u"Connection refused"), "error: Connection refused"},
      {reply(500, R"({"code":"INTERNAL_ERROR","message":"boom"})"), "error: Internal server error"},
      {reply(401, R"({"code":"UNAUTHORIZED"})"), "error: Unauthorized"},
      {reply(300, ""), "error: Server responded with HTTP error 300"},
      {reply(200, ""), "error: malformed JSON"},
      {reply(200, R"({"answer":"hi"} trailing)"), "error: malformed JSON"},
      {reply(200, R"({"answer":5})"), R"(error: field "answer" must be a string)"},
      {reply(200, R"([{"answer":"hi"}])"), R"(error: missing field: "answer")"},
      {reply(200, R"({"answer":"Gr\u00fc\u00dfe"})"), "Grüße"},
      {reply(299, R"({"answer":"edge of success"})"), "edge of success"},
  };
  for (const auto& [result, expected] : rows) {
    SCOPED_TRACE(expected);
    // Stays empty if the callback is not called, which the comparison below reports as a mismatch.
    // A plain string could not tell that from an empty answer.
    std::optional<std::string> got;
    const auto completion = rest::json_completion<wstring>(
        [&got](const async_result<wstring>& r) { got = described(r); }, read_answer);
    // The callback runs before this call returns. That lets the lambda capture got by reference
    // and the next line check it without waiting.
    completion(result);
    EXPECT_EQ(got, expected);
  }
}

TEST(http_cloud_completion_test, bool_completion_reads_no_body) {
  // A 2xx status alone decides success, so an empty body or text that is not JSON gives true. A
  // failed status still has its body read for the error: without a code, the message is used as it
  // stands, even when it is empty.
  const std::pair<http_result, std::string> rows[] = {
      {reply(200, ""), "true"},
      {reply(204, ""), "true"},
      {reply(200, "not json at all"), "true"},
      {reply(404, R"({"code":"NOT_FOUND"})"), "error: Not found"},
      {reply(401, R"({"message":""})"), "error: "},  // an empty message is still a failure
      {http_result::failure(u"Operation canceled"), "error: Operation canceled"},
  };
  for (const auto& [result, expected] : rows) {
    SCOPED_TRACE(expected);
    std::optional<async_result<bool>> got;
    rest::bool_completion([&got](const async_result<bool>& r) { got = r; })(result);
    // Guards the dereferences that follow if the callback did not run.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(described(*got), expected);
    // Checks ok() apart from the text, because an implementation that took an empty error text for
    // success would go wrong on the 401 row.
    EXPECT_EQ(got->ok(), expected == "true");
  }
}

TEST(http_cloud_completion_test, start_request_sets_the_handler_before_returning) {
  // Shared, because the back end moves into the client below while the test still needs the log to
  // inspect calls and to answer them.
  auto log = std::make_shared<varnex::test::recorded_http_log>();
  http_client client(std::make_unique<varnex::test::recording_http_client_impl>(log));
  std::optional<std::string> got;
  // The handle has to be kept. Discarding the return value would drop the operation, and the
  // callback with it, as the second half of the test shows.
  operation_handle handle = rest::start_request(
      client, http_request_type::post, "https://cloud.example/api/chat/7/message",
      rest::post_headers(u"ann", u"key"), rest::request_body(json{{"text", "hi"}}),
      rest::json_completion<wstring>([&](const async_result<wstring>& r) { got = described(r); },
                                     read_answer));
  // An ASSERT, since respond(0) needs a recorded call. The next line shows that starting a request
  // does not run the callback; respond() does, and has finished with it when it returns.
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_FALSE(got.has_value());
  log->respond(0, {200, {}, R"({"answer":"hello"})"});
  EXPECT_EQ(got, "hello");

  // Dropping the handle first: the callback never runs.
  got.reset();
  // Clearing got first matters: with "hello" still in it, the final check would fail even though
  // no callback ran.
  handle = rest::start_request(
      client, http_request_type::get, "https://cloud.example/api/chat/7/log", {}, "",
      rest::json_completion<wstring>([&](const async_result<wstring>& r) { got = described(r); },
                                     read_answer));
  handle.reset();
  // The index is that of the second recorded call. The back end still answers after the handle is
  // gone, and the answer must end there without reaching the callback.
  log->respond(1, {200, {}, R"({"answer":"late"})"});
  EXPECT_FALSE(got.has_value());
}

namespace {

// Representative requests over the Qt back end against the suite's server.
class http_cloud_wire_test : public ::testing::Test {
 protected:
  // Sends one request through the framing and waits (bounded) for its callback.
  std::string send(http_request_type method, const wstring& server_url, const wstring& path,
                   const varnex::net::http_headers& headers, const std::string& body) {
    // Declared before the handle and so destroyed after it: the operation is dropped while the
    // variable its callback writes to still exists, even if the wait runs out of time.
    std::optional<std::string> got;
    operation_handle handle = rest::start_request(
        client_, method, rest::request_url(server_url, path), headers, body,
        rest::json_completion<wstring>(
            [&got](const async_result<wstring>& r) { got = described(r); }, read_answer));
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which does not
    // compile in a function that returns a string. A timeout therefore goes on to return "no
    // callback".
    EXPECT_TRUE(process_events_until([&] { return got.has_value(); }));
    return got.value_or("no callback");
  }

  wstring server_url(const std::string& path) const { return rest::from_utf8(server_.url(path)); }

  // Declared before client_, so the client and its back end are destroyed first and the server
  // outlives them.
  http_test_server server_;
  http_client client_{std::make_unique<varnex::net::qt_http_client_impl>()};
};

}  // namespace

TEST_F(http_cloud_wire_test, identity_get_below_a_server_url_with_a_path) {
  // Queued before sending, so the reply is ready when the request arrives.
  server_.enqueue(http_test_reply::json(200, R"({"answer":"me"})"));
  EXPECT_EQ(send(http_request_type::get, server_url("/api"), u"api/me",
                 rest::identity_headers(u"", u""), ""),
            "me");
  const auto& got = server_.requests().at(0);
  EXPECT_EQ(got.method, "GET");
  // The first "/api" comes from the server URL and the second from the request path. The URL's own
  // path is kept and not replaced, as resolving a relative link could do.
  EXPECT_EQ(got.target, "/api/api/me");
  // Both identity headers go even when empty; nothing else of ours.
  EXPECT_EQ(got.header("X-User-Login"), "");
  // header() gives a result that can be absent, so comparing with "" also proves that the header
  // was sent.
  EXPECT_EQ(got.header("X-User-Key"), "");
  EXPECT_FALSE(got.has_header("Request-Id"));
  EXPECT_FALSE(got.has_header("Content-Type"));
  EXPECT_EQ(got.body, "");

  // A trailing slash on the server URL is kept: two slashes before the path.
  send(http_request_type::get, server_url("/api/"), u"api/me", rest::identity_headers(u"", u""),
       "");
  // The second send has no reply queued and its text is ignored. It still requires that a callback
  // arrives, but what matters here is the target the server received.
  EXPECT_EQ(server_.requests().at(1).target, "/api//api/me");
}

TEST_F(http_cloud_wire_test, post_with_request_id_and_pretty_body) {
  json action;
  action["name"] = "Kürzen";
  action["prompt"] = "Make it shorter";
  action["data"] = nullptr;
  // Two identical requests, so that the ids can be compared at the end. The id is generated inside
  // the loop; moved out of it, both requests would carry the same one.
  for (int i = 0; i < 2; ++i) {
    varnex::net::http_headers headers = rest::post_headers(u"ann@example.com", u"key-1");
    // post_headers brings no Request-Id, so the caller adds it. emplace leaves an existing entry
    // alone, which makes it unfit for replacing an id in headers that are reused.
    headers.emplace(rest::request_id_header, rest::generate_request_id());
    send(http_request_type::post, server_url("/api"), u"api/actions", headers,
         rest::request_body(action));
  }
  ASSERT_EQ(server_.request_count(), 2u);
  const auto& first = server_.requests()[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/api/api/actions");
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  EXPECT_EQ(first.header("X-User-Login"), "ann@example.com");
  EXPECT_EQ(first.header("X-User-Key"), "key-1");
  EXPECT_EQ(first.body,
            "{\n    \"data\": null,\n    \"name\": \"K\xc3\xbcrzen\",\n"
            "    \"prompt\": \"Make it shorter\"\n}");
  const auto id1 = first.header("Request-Id");
  const auto id2 = server_.requests()[1].header("Request-Id");
  // Both ids must be present before they are dereferenced below.
  ASSERT_TRUE(id1 && id2);
  EXPECT_EQ(id1->size(), 36u);
  EXPECT_NE(*id1, *id2);
}

TEST_F(http_cloud_wire_test, compact_put_and_empty_post_bodies) {
  send(http_request_type::put, server_url("/api"), u"api/me/settings", rest::post_headers(u"", u""),
       rest::compact_body(json::parse(R"({"version":1,"actions":[]})")));
  EXPECT_EQ(server_.requests().at(0).method, "PUT");
  EXPECT_EQ(server_.requests().at(0).body, R"({"actions":[],"version":1})");

  // A JSON content type over a body of zero bytes.
  send(http_request_type::post, server_url("/api"), u"api/auth/logout", rest::json_content_type(),
       "");
  const auto& logout = server_.requests().at(1);
  EXPECT_EQ(logout.body, "");
  // The length goes out explicitly as 0, so a POST without content is still a complete request to
  // the server.
  EXPECT_EQ(logout.header("Content-Length"), "0");
  EXPECT_EQ(logout.header("Content-Type"), "application/json");
  EXPECT_FALSE(logout.has_header("X-User-Login"));
  EXPECT_FALSE(logout.has_header("X-User-Key"));
}

TEST_F(http_cloud_wire_test, ids_from_outside_stay_one_path_segment_on_the_wire) {
  send(http_request_type::get, server_url("/api"),
       u"api/chat/" + rest::path_segment(u"../../auth/logout") + u"/log",
       rest::identity_headers(u"", u""), "");
  // Qt leaves %2F as it is. With plain slashes the path would be
  // /api/api/chat/../../auth/logout/log, which resolves to /api/auth/logout/log, a different
  // endpoint.
  EXPECT_EQ(server_.requests().at(0).target, "/api/api/chat/..%2F..%2Fauth%2Flogout/log");
  // A dot segment cannot travel as one (Qt resolves "%2E%2E" too): it is refused unsent.
  const std::string refused = send(http_request_type::get, server_url("/api"),
                                   u"api/chat/" + rest::path_segment(u"..") + u"/log",
                                   rest::identity_headers(u"", u""), "");
  // The refusal comes through the ordinary callback as a failure, so callers need no separate path
  // for it. The count below stays at 1 because nothing reached the server.
  EXPECT_EQ(refused, R"(error: Refused to send a request whose path holds a "." or ".." segment)");
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(http_cloud_wire_test, failed_status_and_transport_failure) {
  server_.enqueue(http_test_reply::json(404, R"({"code":"NOT_FOUND","message":"No chat"})"));
  // The code again wins over the message: "No chat" is not shown.
  EXPECT_EQ(send(http_request_type::get, server_url("/api"), u"api/chat/1/log", {}, ""),
            "error: Not found");
  // With no server answering there is no status to judge, and the text of the transport failure
  // passes through the completion unchanged.
  EXPECT_EQ(send(http_request_type::get, rest::from_utf8(http_test_server::refused_url("/api")),
                 u"api/me", {}, ""),
            "error: Connection refused");
}
