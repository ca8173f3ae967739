#pragma once

// A scriptable HTTP/1.1 server for tests, on QTcpServer so that every byte of a reply is the
// test's: status line, repeated headers, bodies, a connection cut at a chosen point, a reply
// held back. It listens on 127.0.0.1 on a free port, answers in the thread's event loop and
// records every request it received. Nothing here sleeps: the caller runs the event loop
// (see event_wait.h).
//
//   varnex::test::http_test_server server;
//   server.enqueue(varnex::test::http_test_reply::json(404, R"({"code":"NOT_FOUND"})"));
//   client.request(http_request_type::get, server.url("/api/me"), {}, "");
//   varnex::test::process_events_until([&] { return done; });
//   EXPECT_EQ(server.requests().at(0).path(), "/api/me");
//
// Replies are taken from the queue first (one per request, in order), then from the
// handler, and otherwise are "200 OK" with an empty body. A reply gets a Content-Length
// unless it sets one itself or asks for none.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTcpServer;

namespace varnex::test {

using header_list = std::vector<std::pair<std::string, std::string>>;

// One request as it arrived.
struct http_test_request {
  std::string method;
  std::string target;   // path and query, as sent
  std::string version;  // "HTTP/1.1"
  header_list headers;  // in the order received, names as sent
  std::string body;     // Content-Length bytes

  // The path without the query.
  std::string path() const;
  // The first value of the header, by case-insensitive name; nothing when absent.
  std::optional<std::string> header(std::string_view name) const;
  bool has_header(std::string_view name) const { return header(name).has_value(); }
};

struct http_test_reply {
  enum class cut_point {
    none,
    before_reply,       // nothing: the connection closes without an answer
    after_status_line,  // the status line, then the connection closes
    after_headers,      // the whole head with the full Content-Length, no body
    mid_body,           // the head with the full Content-Length and half the body
  };

  int status = 200;
  std::string reason;   // empty: a standard phrase for the status
  header_list headers;  // sent in order; repeats allowed
  std::string body;
  bool content_length = true;  // add "Content-Length" unless the headers have one
  bool close = false;          // close the connection after the reply
  cut_point cut = cut_point::none;
  // Holds the reply back this long. Use it only where the test then cancels, or waits for a
  // condition with a bound; never to wait out the delay itself.
  std::chrono::milliseconds delay{0};

  static http_test_reply with_status(int status, std::string body = {});
  static http_test_reply json(int status, std::string body);
  static http_test_reply text(int status, std::string body);
};

class http_test_server {
 public:
  using handler = std::function<http_test_reply(const http_test_request&)>;

  http_test_server();
  http_test_server(const http_test_server&) = delete;
  http_test_server& operator=(const http_test_server&) = delete;
  // Closes every connection; replies still held back are never sent.
  ~http_test_server();

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = {}) const;

  void enqueue(http_test_reply reply);
  void set_handler(handler h);

  // While holding, every reply waits, in arrival order, until the test releases it; the next
  // request on its connection waits with it.
  void hold_replies(bool hold) { hold_ = hold; }
  std::size_t held_count() const { return held_.size(); }
  // Sends the oldest held replies (all by default).
  void release_held(std::size_t count = static_cast<std::size_t>(-1));

  const std::vector<http_test_request>& requests() const { return requests_; }
  std::size_t request_count() const { return requests_.size(); }
  // Connections accepted so far.
  std::size_t connection_count() const { return connections_; }

  // An address on 127.0.0.1 where nothing listens (a port that was free a moment ago).
  static std::string refused_url(std::string_view path = {});

 private:
  struct connection;

  void accept();
  void serve(const std::shared_ptr<connection>& state);
  http_test_reply next_reply(const http_test_request& request);

  std::unique_ptr<QTcpServer> server_;
  std::deque<http_test_reply> queue_;
  handler handler_;
  std::vector<http_test_request> requests_;
  std::size_t connections_ = 0;
  bool hold_ = false;
  std::deque<std::function<void()>> held_;
};

}  // namespace varnex::test
