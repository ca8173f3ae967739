#include "http/qt_http_client_impl.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "event_wait.h"
#include "http/http_client.h"
#include "http_test_server.h"
#include "log_capture.h"

using ::testing::HasSubstr;
using varnex::wstring;
using varnex::async::async_result;
using varnex::async::operation_handle;
using varnex::net::http_client;
using varnex::net::http_headers;
using varnex::net::http_request;
using varnex::net::http_request_type;
using varnex::net::http_response;
using varnex::net::qt_http_client_impl;
using varnex::test::http_test_reply;
using varnex::test::http_test_server;
using varnex::test::process_events_until;

namespace {

using result_type = async_result<http_response>;

// The facade over the Qt back end, against the suite's server.
class qt_http_test : public ::testing::Test {
 protected:
  // Starts a request whose handler stores its result in `out`.
  operation_handle start(http_request_type method, const std::string& url,
                         std::optional<result_type>& out, const http_headers& headers = {},
                         const std::string& body = {}) {
    operation_handle handle = client_->request(method, url, headers, body);
    static_cast<http_request*>(handle.get())->set_completion_handler([&out](const result_type& r) {
      out = r;
    });
    return handle;
  }

  // Sends one request and waits (bounded) for its result.
  result_type run(http_request_type method, const std::string& url,
                  const http_headers& headers = {}, const std::string& body = {}) {
    std::optional<result_type> out;
    operation_handle handle = start(method, url, out, headers, body);
    EXPECT_FALSE(out.has_value()) << "never inside the call";
    EXPECT_TRUE(process_events_until([&] { return out.has_value(); }));
    return out ? *out : result_type::failure(u"no result");
  }

  http_test_server server_;
  std::unique_ptr<http_client> client_ =
      std::make_unique<http_client>(std::make_unique<qt_http_client_impl>());
};

}  // namespace

TEST_F(qt_http_test, every_method_sends_its_verb_headers_and_body) {
  struct row {
    http_request_type method;
    const char* verb;
    std::string body;
    std::string sent;  // what the server must receive
  };
  const row rows[] = {
      {http_request_type::get, "GET", "ignored", ""},  // a GET never sends its body
      {http_request_type::post, "POST", R"({"email":"a@b.example"})", R"({"email":"a@b.example"})"},
      {http_request_type::put, "PUT", "put body", "put body"},
      {http_request_type::patch, "PATCH", "patch body", "patch body"},
      {http_request_type::delete_, "DELETE", "delete body", "delete body"},
      {static_cast<http_request_type>(9), "GET", "x", ""},  // unknown methods are GET
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.verb);
    server_.enqueue(http_test_reply::json(201, R"({"ok":true})"));
    const result_type result =
        run(r.method, server_.url("/api/documents/7?x=1"),
            {{"X-User-Login", "ann@example.com"}, {"X-Custom", "a:b c"}}, r.body);
    ASSERT_TRUE(result.ok()) << std::string(result.error().begin(), result.error().end());
    EXPECT_EQ(result.value().status, 201);
    EXPECT_EQ(result.value().body, R"({"ok":true})");
    EXPECT_EQ(result.value().headers.at("Content-Type"), "application/json");

    const auto& got = server_.requests().at(i);
    EXPECT_EQ(got.method, r.verb);
    EXPECT_EQ(got.target, "/api/documents/7?x=1");
    EXPECT_EQ(got.body, r.sent);
    EXPECT_EQ(got.header("X-User-Login"), "ann@example.com");
    EXPECT_EQ(got.header("X-Custom"), "a:b c");
  }
}

TEST_F(qt_http_test, empty_header_values_are_sent) {
  run(http_request_type::get, server_.url("/api/me"), {{"X-User-Login", ""}, {"X-User-Key", ""}});
  const auto& got = server_.requests().at(0);
  EXPECT_EQ(got.header("X-User-Login"), "");
  EXPECT_EQ(got.header("X-User-Key"), "");
}

TEST_F(qt_http_test, error_status_with_json_body_is_a_response) {
  server_.enqueue(http_test_reply::json(404, R"({"code":"NOT_FOUND","message":"gone"})"));
  const result_type result = run(http_request_type::get, server_.url("/api/documents/3"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().status, 404);
  EXPECT_EQ(result.value().headers.at("Content-Type"), "application/json");
  EXPECT_EQ(result.value().body, R"({"code":"NOT_FOUND","message":"gone"})");

  for (int status : {400, 401, 403, 407, 409, 410, 418, 422, 500, 501, 502, 503, 599}) {
    SCOPED_TRACE(status);
    server_.enqueue(http_test_reply::text(status, "body " + std::to_string(status)));
    const result_type r = run(http_request_type::post, server_.url("/x"), {}, "{}");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().status, status);
    EXPECT_EQ(r.value().body, "body " + std::to_string(status));
  }
}

TEST_F(qt_http_test, repeated_response_headers_arrive_once) {
  http_test_reply reply = http_test_reply::with_status(200, "x");
  reply.headers = {{"X-Dup", "first"}, {"X-Dup", "second"}, {"X-Case", "v"}};
  server_.enqueue(reply);
  const result_type result = run(http_request_type::get, server_.url("/"));
  ASSERT_TRUE(result.ok());
  // Qt joins repeated header lines into one entry itself, so one value per name arrives.
  EXPECT_EQ(result.value().headers.count("X-Dup"), 1u);
  EXPECT_EQ(result.value().headers.at("X-Dup"), "first, second");
  EXPECT_EQ(result.value().headers.count("X-Case"), 1u);
  EXPECT_EQ(result.value().headers.count("x-case"), 0u) << "names as the server sent them";
}

TEST_F(qt_http_test, header_values_arrive_whole_past_a_zero_byte) {
  http_test_reply reply = http_test_reply::with_status(200, "x");
  reply.headers = {{"X-Zero", std::string("before\0after", 12)}, {"X-Plain", "v"}};
  server_.enqueue(reply);
  const result_type result = run(http_request_type::get, server_.url("/"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().headers.at("X-Zero"), std::string("before\0after", 12));
  EXPECT_EQ(result.value().headers.at("X-Plain"), "v");
}

TEST_F(qt_http_test, unreachable_server_is_a_failure) {
  const result_type result = run(http_request_type::get, http_test_server::refused_url("/api/me"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), u"Connection refused");
}

TEST_F(qt_http_test, failures_are_logged_without_the_user_name_or_password) {
  varnex::test::log_capture capture("http");
  const std::string plain = http_test_server::refused_url("/api/me");  // http://127.0.0.1:...
  std::string url = plain;
  url.insert(std::string("http://").size(), "ann:hunter2@");
  EXPECT_FALSE(run(http_request_type::get, url).ok());
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "error response error " + plain + ": Connection refused\n");
}

TEST_F(qt_http_test, transfer_cut_after_the_status_is_a_failure_not_a_short_body) {
  using cut = http_test_reply::cut_point;
  const std::pair<int, cut> rows[] = {
      {200, cut::after_status_line}, {200, cut::after_headers}, {200, cut::mid_body},
      {404, cut::mid_body},          {500, cut::after_headers},
  };
  for (const auto& [status, point] : rows) {
    SCOPED_TRACE(std::to_string(status) + " cut " + std::to_string(static_cast<int>(point)));
    http_test_reply reply = http_test_reply::json(status, R"({"name":"a long document body"})");
    reply.cut = point;
    // Every attempt gets the same cut: Qt sends a request once more when the connection
    // closes before any of the reply arrived.
    server_.set_handler([reply](const auto&) { return reply; });
    const result_type result = run(http_request_type::post, server_.url("/api/documents/1"));
    ASSERT_FALSE(result.ok()) << "a cut body must never pass for a whole one";
    EXPECT_EQ(result.error(), u"Connection closed");
  }
  server_.set_handler({});
  // A reply without Content-Length that ends with the connection is whole.
  http_test_reply until_close = http_test_reply::with_status(200, "body until close");
  until_close.content_length = false;
  until_close.close = true;
  server_.enqueue(until_close);
  const result_type whole = run(http_request_type::get, server_.url("/"));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().body, "body until close");
}

TEST_F(qt_http_test, a_body_is_sent_once_when_the_connection_closes_unanswered) {
  using cut = http_test_reply::cut_point;
  const struct {
    http_request_type method;
    std::string body;
  } rows[] = {
      {http_request_type::post, R"({"message":"hello"})"},
      {http_request_type::post, ""},
      {http_request_type::patch, R"({"name":"b"})"},
      {http_request_type::put, "put body"},
      {http_request_type::delete_, "delete body"},
      {http_request_type::post, std::string(300000, 'b')},  // read in many pieces
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.method));
    SCOPED_TRACE(r.body.substr(0, 40));
    const std::size_t before = server_.request_count();
    const std::size_t connections = server_.connection_count();
    // The first request leaves the connection open; the server closes it after reading the
    // second one without answering. Sent again, the second would get "200 OK".
    server_.enqueue(http_test_reply::text(200, "first"));
    http_test_reply unanswered;
    unanswered.cut = cut::before_reply;
    server_.enqueue(unanswered);

    const result_type first = run(r.method, server_.url("/api/chat"), {}, r.body);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().body, "first");
    const result_type second = run(r.method, server_.url("/api/chat"), {}, r.body);
    ASSERT_FALSE(second.ok()) << "sent again: " << second.value().status;
    EXPECT_EQ(second.error(), u"Connection closed");
    varnex::test::process_pending_events();
    ASSERT_EQ(server_.request_count(), before + 2);
    EXPECT_EQ(server_.requests().back().body, r.body);
    EXPECT_EQ(server_.connection_count(), connections + 1) << "both went on one connection";
  }
  // The client goes on, on a new connection.
  const result_type next = run(http_request_type::post, server_.url("/api/chat"), {}, "again");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(server_.requests().back().body, "again");

  // A redirect that keeps the method would send the body again: the caller gets its status.
  http_test_reply keep_method = http_test_reply::with_status(307);
  keep_method.headers = {{"Location", server_.url("/moved")}};
  server_.enqueue(keep_method);
  const std::size_t before = server_.request_count();
  const result_type redirected = run(http_request_type::post, server_.url("/api/chat"), {}, "x");
  ASSERT_TRUE(redirected.ok());
  EXPECT_EQ(redirected.value().status, 307);
  varnex::test::process_pending_events();
  EXPECT_EQ(server_.request_count(), before + 1);
}

TEST_F(qt_http_test, a_body_shorter_than_its_content_length_is_a_failure) {
  // Qt itself delivers this one as whole: the chunks end early, the length says more.
  http_test_reply chunked = http_test_reply::with_status(200, "3\r\nabc\r\n0\r\n\r\n");
  chunked.headers = {{"Transfer-Encoding", "chunked"}, {"Content-Length", "10"}};
  server_.enqueue(chunked);
  const result_type cut = run(http_request_type::post, server_.url("/api/chat"), {}, "{}");
  ASSERT_FALSE(cut.ok()) << cut.value().body;
  EXPECT_EQ(cut.error(), u"The reply ended after 3 of its 10 bytes");

  // The whole body, or a length that cannot be judged, passes.
  chunked.headers = {{"Transfer-Encoding", "chunked"}, {"Content-Length", "3"}};
  server_.enqueue(chunked);
  const result_type whole = run(http_request_type::get, server_.url("/"));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().body, "abc");
}

// Decided on the response as it arrived (a short body under load is a race in Qt).
TEST(qt_http_short_body_test, the_length_against_the_body) {
  const struct {
    int status;
    http_headers headers;
    std::string body;
    bool refused;
  } rows[] = {
      {200, {{"Content-Length", "10"}}, "abc", true},
      {404, {{"content-length", " 10 "}}, "", true},
      {200, {{"Content-Length", "3"}}, "abc", false},
      {200, {}, "abc", false},
      {200, {{"Content-Length", "x10"}}, "abc", false},
      {200, {{"Content-Length", "99999999999999999999999"}}, "abc", false},
      // Qt unpacks an encoded body; the length counts the bytes on the wire.
      {200, {{"Content-Length", "10"}, {"Content-Encoding", "gzip"}}, "abc", false},
      {200, {{"Content-Length", "10"}, {"Content-Encoding", "identity"}}, "abc", true},
      // No body belongs to these, whatever the length says.
      {204, {{"Content-Length", "10"}}, "", false},
      {304, {{"Content-Length", "10"}}, "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.status);
    SCOPED_TRACE(r.headers.empty() ? "" : r.headers.begin()->second);
    http_response response{r.status, r.headers, r.body};
    EXPECT_EQ(varnex::net::short_body_refusal(response).has_value(), r.refused);
  }
}

TEST_F(qt_http_test, cancel_aborts_the_transfer_and_no_handler_runs) {
  http_test_reply held = http_test_reply::with_status(200, "late");
  held.delay = std::chrono::minutes(10);  // never waited for: the request is cancelled
  server_.enqueue(held);
  std::optional<result_type> out;
  operation_handle handle = start(http_request_type::get, server_.url("/slow"), out);
  ASSERT_TRUE(process_events_until([&] { return server_.request_count() == 1; }));
  handle.reset();

  // The client goes on working, and the cancelled handler never ran.
  const result_type next = run(http_request_type::get, server_.url("/next"));
  EXPECT_TRUE(next.ok());
  EXPECT_FALSE(out.has_value());
}

TEST_F(qt_http_test, abort_reports_the_cancellation_inside_cancel) {
  http_test_reply held = http_test_reply::with_status(200, "late");
  held.delay = std::chrono::minutes(10);
  server_.enqueue(held);
  qt_http_client_impl back_end;
  std::optional<result_type> out;
  auto request = back_end.request(http_request_type::get, server_.url("/slow"), {}, {},
                                  [&out](const result_type& r) { out = r; });
  ASSERT_TRUE(process_events_until([&] { return server_.request_count() == 1; }));
  request->cancel();
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->ok());
  EXPECT_EQ(out->error(), u"Operation canceled");
}

TEST_F(qt_http_test, destroyed_back_end_request_reports_nothing) {
  qt_http_client_impl back_end;
  int first_reports = 0;
  auto first = back_end.request(http_request_type::get, server_.url("/first"), {}, {},
                                [&](const result_type&) { ++first_reports; });
  first.reset();  // as the facade does for requests in flight when it is destroyed

  std::optional<result_type> second;
  auto second_request = back_end.request(http_request_type::get, server_.url("/second"), {}, {},
                                         [&](const result_type& r) { second = r; });
  ASSERT_TRUE(process_events_until([&] { return second.has_value(); }));
  varnex::test::process_pending_events();
  EXPECT_EQ(first_reports, 0);
}

TEST_F(qt_http_test, client_destroyed_right_after_requests_were_dropped) {
  // Dropped handles abort their replies, which then wait for deferred deletion; the client and
  // its access manager go before the event loop runs again.
  for (int i = 0; i < 3; ++i) {
    operation_handle handle = client_->request(http_request_type::post, server_.url("/x"), {}, "b");
  }
  std::optional<result_type> last;
  operation_handle held = start(http_request_type::get, server_.url("/y"), last);
  held.reset();
  client_.reset();
  varnex::test::process_pending_events();
  EXPECT_FALSE(last.has_value());
}

TEST_F(qt_http_test, handle_dropped_inside_the_handler_leaves_the_reply_to_the_event_loop) {
  operation_handle member;
  int calls = 0;
  member = client_->request(http_request_type::get, server_.url("/a"), {}, {});
  static_cast<http_request*>(member.get())->set_completion_handler([&](const result_type& r) {
    ++calls;
    EXPECT_TRUE(r.ok());
    member.reset();  // deletes the request inside the reply's own finished signal
  });
  ASSERT_TRUE(process_events_until([&] { return calls == 1; }));
  // The reply was only handed to deferred deletion; the client goes on.
  EXPECT_TRUE(run(http_request_type::get, server_.url("/b")).ok());
}

TEST_F(qt_http_test, redirects_stay_on_the_same_origin) {
  // To another origin (another port counts): not followed, so the key never leaves.
  http_test_server other;
  http_test_reply away = http_test_reply::with_status(302);
  away.headers = {{"Location", other.url("/stolen")}};
  server_.enqueue(away);
  const result_type refused =
      run(http_request_type::get, server_.url("/api/me"), {{"X-User-Key", "secret"}});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), u"Insecure redirect");
  varnex::test::process_pending_events();
  EXPECT_EQ(other.request_count(), 0u);

  // On the same origin it is followed.
  http_test_reply here = http_test_reply::with_status(302);
  here.headers = {{"Location", server_.url("/moved")}};
  server_.enqueue(here);
  server_.enqueue(http_test_reply::text(200, "moved here"));
  const result_type followed =
      run(http_request_type::get, server_.url("/api/me"), {{"X-User-Key", "secret"}});
  ASSERT_TRUE(followed.ok());
  EXPECT_EQ(followed.value().body, "moved here");
  EXPECT_EQ(server_.requests().back().path(), "/moved");
}

TEST_F(qt_http_test, plain_http_to_another_host_is_refused_before_sending) {
  for (const std::string url :
       {"http://192.0.2.1:8080/api/me", "http://cloud.penlark.example/api/api/me",
        "HTTP://192.0.2.1/api", "http://127.0.0.1@192.0.2.1/api"}) {
    SCOPED_TRACE(url);
    const result_type result = run(http_request_type::post, url, {{"X-User-Key", "k"}}, "{}");
    ASSERT_FALSE(result.ok());
    EXPECT_THAT(std::string(result.error().begin(), result.error().end()),
                HasSubstr("plain http is allowed only to this computer"));
  }
  // A refused request is cancelled like any other.
  std::optional<result_type> out;
  operation_handle handle = start(http_request_type::get, "http://192.0.2.1/", out);
  handle.reset();
  varnex::test::process_pending_events();
  EXPECT_FALSE(out.has_value());
}

TEST_F(qt_http_test, other_schemes_are_refused_before_anything_is_read_or_sent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("local secret");
  file.close();
  const std::string file_url = QUrl::fromLocalFile(file.fileName()).toString().toStdString();
  const std::string ftp_url = "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/x";
  for (const std::string& url : {file_url, ftp_url}) {
    SCOPED_TRACE(url);
    const result_type result = run(http_request_type::get, url);
    ASSERT_FALSE(result.ok());
    const std::string error(result.error().begin(), result.error().end());
    EXPECT_THAT(error, HasSubstr("Refused to send a request"));
    EXPECT_THAT(error, HasSubstr("use an https address"));
  }
  varnex::test::process_pending_events();
  EXPECT_EQ(server_.connection_count(), 0u);
}

TEST_F(qt_http_test, handles_may_be_reset_after_their_client) {
  http_test_reply held = http_test_reply::with_status(200, "late");
  held.delay = std::chrono::minutes(10);  // never waited for: the client goes first
  server_.enqueue(held);
  std::optional<result_type> in_flight, done;
  operation_handle slow = start(http_request_type::get, server_.url("/slow"), in_flight);
  ASSERT_TRUE(process_events_until([&] { return server_.request_count() == 1; }));
  operation_handle finished = start(http_request_type::get, server_.url("/fast"), done);
  ASSERT_TRUE(process_events_until([&] { return done.has_value(); }));

  client_.reset();
  slow.reset();
  finished.reset();
  varnex::test::process_pending_events();
  EXPECT_FALSE(in_flight.has_value());
}

TEST(qt_http_url_refusal_test, plain_http_to_other_hosts_and_dot_segments) {
  // Checked without sending anything: the suite talks to 127.0.0.1 only.
  const std::pair<const char*, bool> rows[] = {
      {"http://127.0.0.1:8080/api", false},
      {"http://127.1.2.3/api", false},
      {"http://localhost/api", false},
      {"http://LocalHost:1/api", false},
      {"http://[::1]:8080/api", false},
      {"https://cloud.penlark.example/api", false},
      {"https://192.0.2.1/api", false},
      {"http://cloud.penlark.example/api", true},
      {"http://192.0.2.1/api", true},
      {"HTTP://192.0.2.1/api", true},
      {"http://127.0.0.1@192.0.2.1/api", true},  // user info, not the host
      {"http://localhost.example/api", true},
      {"http://[2001:db8::1]/api", true},
      // Dot segments, plain or percent-encoded, would be resolved away by Qt.
      {"https://cloud.penlark.example/api/api/chat/../log", true},
      {"https://cloud.penlark.example/api/api/chat/%2E%2E/log", true},
      {"https://cloud.penlark.example/api/api/chat/%2e/log", true},
      {"https://cloud.penlark.example/./api", true},
      {"https://cloud.penlark.example/api/api/chat//log", false},  // an empty id is kept
      {"https://cloud.penlark.example/api/api/chat/..x/log", false},
      {"https://cloud.penlark.example/api/api/chat/a%2F..%2Fb/log", false},
      // Only https, and http to this computer: every other scheme, or none, is refused.
      {"file:///etc/passwd", true},
      {"FILE://localhost/etc/passwd", true},
      {"ftp://127.0.0.1/api", true},
      {"ws://127.0.0.1/api", true},
      {"data:,hello", true},
      {"qrc:/api", true},
      {"localhost:8080/api", true},  // "localhost" is the scheme here
      {"/api/me", true},
      {"", true},
  };
  for (const auto& [url, refused] : rows) {
    SCOPED_TRACE(url);
    const auto refusal = varnex::net::url_refusal(QUrl(QString::fromUtf8(url), QUrl::TolerantMode));
    EXPECT_EQ(refusal.has_value(), refused);
  }
}

TEST_F(qt_http_test, headers_with_line_breaks_are_refused_before_sending) {
  const std::string url = "http://127.0.0.1:" + std::to_string(server_.port()) + "/api/me";
  for (const varnex::net::http_headers& headers :
       {varnex::net::http_headers{{"X-User-Login", "ann\r\nX-Evil: 1"}},
        varnex::net::http_headers{{"X-User-Key", "k\n"}},
        varnex::net::http_headers{{"X-Bad\rName", "v"}}}) {
    const result_type result = run(http_request_type::get, url, headers, "");
    ASSERT_FALSE(result.ok());
    const std::string error(result.error().begin(), result.error().end());
    EXPECT_THAT(error, HasSubstr("holds a line break"));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("Evil")));  // values are never echoed
  }
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_TRUE(run(http_request_type::get, url, {{"X-User-Login", "ann"}}, "").ok());
}

TEST_F(qt_http_test, plain_http_to_loopback_goes_through) {
  const std::string port = std::to_string(server_.port());
  EXPECT_TRUE(run(http_request_type::get, "http://127.0.0.1:" + port + "/a").ok());
  EXPECT_EQ(server_.request_count(), 1u);
}

namespace {

// A self-signed certificate for 127.0.0.1 that no trust store knows. Test-only key.
constexpr char untrusted_certificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBqjCCAVCgAwIBAgIULWxrHfV+rlQ75o7zTUpEZk58MWAwCgYIKoZIzj0EAwIw
ITEfMB0GA1UEAwwWdW50cnVzdGVkLnBlbmxhcmsudGVzdDAgFw0yNjEyMjExODU4
NTNaGA8yMTI2MTEyNzE4NTg1M1owITEfMB0GA1UEAwwWdW50cnVzdGVkLnBlbmxh
cmsudGVzdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABJiNnDSyiNl4mNUQSCIR
7i8HaWmzOmfarK82Njk1syRDMQBXwsmPou1BiXpKWOGKwVsfo9FaHljb8A3GHzPo
hz6jZDBiMB0GA1UdDgQWBBRlUc0hiOE5ZuRUAZzp9bzNcLPGKzAfBgNVHSMEGDAW
gBRlUc0hiOE5ZuRUAZzp9bzNcLPGKzAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQI
MAaHBH8AAAEwCgYIKoZIzj0EAwIDSAAwRQIhAIMEGKZIVVKicrcPQ9RtqlX7LGzh
QF04N9MyO8NBgmSfAiBsv5JMYwA1Y6ICt4nmULMkTignEQxQfLBJnITX19eRAw==
-----END CERTIFICATE-----
)";
constexpr char untrusted_key[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgEBbNGuGnaNLmLtdz
Tk5qy1vssCqsQf68AtNmMm1sDxmhRANCAASYjZw0sojZeJjVEEgiEe4vB2lpszpn
2qyvNjY5NbMkQzEAV8LJj6LtQYl6SljhisFbH6PRWh5Y2/ANxh8z6Ic+
-----END PRIVATE KEY-----
)";

}  // namespace

TEST_F(qt_http_test, untrusted_certificate_is_a_failure_and_nothing_is_sent) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS back end";
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(QByteArray(untrusted_certificate)));
  tls.setPrivateKey(QSslKey(QByteArray(untrusted_key), QSsl::Ec));
  QSslServer tls_server;
  tls_server.setSslConfiguration(tls);
  ASSERT_TRUE(tls_server.listen(QHostAddress::LocalHost, 0));
  QByteArray received;
  QObject::connect(&tls_server, &QSslServer::pendingConnectionAvailable, &tls_server, [&] {
    while (QTcpSocket* socket = tls_server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket,
                       [&received, socket] { received += socket->readAll(); });
    }
  });

  const result_type result =
      run(http_request_type::post,
          "https://127.0.0.1:" + std::to_string(tls_server.serverPort()) + "/api/auth/login", {},
          R"({"password":"hunter2"})");
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(std::string(result.error().begin(), result.error().end()), HasSubstr("SSL"));
  EXPECT_TRUE(received.isEmpty()) << "no byte of the request crossed an untrusted connection";
}

TEST_F(qt_http_test, handler_may_destroy_the_client) {
  // As when a reply closes the object that owns the client, inside the reply's own signal.
  std::optional<result_type> out;
  operation_handle handle = client_->request(http_request_type::get, server_.url("/a"), {}, {});
  static_cast<http_request*>(handle.get())->set_completion_handler([&](const result_type& r) {
    out = r;
    client_.reset();
  });
  ASSERT_TRUE(process_events_until([&] { return out.has_value(); }));
  handle.reset();
  varnex::test::process_pending_events();
  EXPECT_TRUE(out->ok());
}
