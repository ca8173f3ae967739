/*
 * Serves HTTP over loopback sockets with scripted replies, all from the Qt event loop, which must
 * run for anything to be answered. accept() gives each socket its own buffer; arriving bytes are
 * added to it, and serve() takes whole requests off its front, records them and asks next_reply()
 * for the answer. The reply goes out at once, after a timer, or when release_held() lets it go. In
 * the last two cases the connection is marked busy, and the callback that sends the reply also
 * calls serve() again for what has arrived meanwhile.
 */
#include "http_test_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace varnex::test {

namespace {

// Header names may differ in case from one client to another. tolower() is undefined for most
// negative values, so the characters go through unsigned char.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
    --end;
  return std::string(text.substr(begin, end - begin));
}

std::string reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Entity";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

std::string http_test_request::path() const {
  return target.substr(0, target.find('?'));
}

// The first match wins when a name occurs more than once.
std::optional<std::string> http_test_request::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (same_name(n, name)) return v;
  }
  return std::nullopt;
}

http_test_reply http_test_reply::with_status(int status, std::string body) {
  http_test_reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

http_test_reply http_test_reply::json(int status, std::string body) {
  http_test_reply reply = with_status(status, std::move(body));
  reply.headers.emplace_back("Content-Type", "application/json");
  return reply;
}

http_test_reply http_test_reply::text(int status, std::string body) {
  http_test_reply reply = with_status(status, std::move(body));
  reply.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  return reply;
}

// One accepted connection: bytes read so far, and whether a reply is being held back (the
// next request on the connection waits for it, as HTTP/1.1 without pipelining does).
struct http_test_server::connection {
  QPointer<QTcpSocket> socket;
  QByteArray buffer;
  bool busy = false;
};

http_test_server::http_test_server() : server_(std::make_unique<QTcpServer>()) {
  // Port 0 lets the system choose a free port, so several servers can run side by side, and port()
  // is valid once the constructor returns.
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("http_test_server: cannot listen on 127.0.0.1");
  }
  QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] { accept(); });
}

http_test_server::~http_test_server() {
  // The sockets are children of the server and go with it, with their timers and state.
  server_->close();
  server_.reset();
}

std::uint16_t http_test_server::port() const {
  return server_->serverPort();
}

std::string http_test_server::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

void http_test_server::enqueue(http_test_reply reply) {
  queue_.push_back(std::move(reply));
}

void http_test_server::set_handler(handler h) {
  handler_ = std::move(h);
}

std::string http_test_server::refused_url(std::string_view path) {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("http_test_server: cannot find a free port");
  }
  const std::uint16_t port = probe.serverPort();
  // The port was free a moment ago and this probe no longer listens on it, so a connection to it
  // is refused unless another program takes it first.
  probe.close();
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

void http_test_server::accept() {
  // One signal can stand for several waiting connections, so the loop takes them until none is
  // left.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    auto state = std::make_shared<connection>();
    state->socket = socket;
    // The state lives as long as the socket's connections, which end with the socket.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, state] {
      state->buffer += state->socket->readAll();
      serve(state);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void http_test_server::serve(const std::shared_ptr<connection>& state) {
  connection& c = *state;
  while (!c.busy && c.socket) {
    // Nothing leaves the buffer until a request is complete, so a partial one is parsed from its
    // start again at the next read.
    const qsizetype head_end = c.buffer.indexOf("\r\n\r\n");
    if (head_end < 0) return;
    const std::string head = c.buffer.left(head_end).toStdString();

    http_test_request request;
    std::size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const std::size_t sp1 = request_line.find(' ');
    // The target is what lies between the first and the last space: in "GET /a HTTP/1.1" these are
    // at 3 and 6, which gives "/a". A line with one space or none drops the connection.
    const std::size_t sp2 = request_line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) {
      c.socket->abort();
      return;
    }
    request.method = request_line.substr(0, sp1);
    request.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version = request_line.substr(sp2 + 1);
    // The head ends before the blank line, so a request without headers has no line break in it
    // and the loop is skipped.
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      std::size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      // Split at the first colon, so "Host: localhost:80" keeps its port in the value.
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
      }
      pos = end + 2;
    }

    std::size_t length = 0;
    if (auto value = request.header("Content-Length")) length = std::stoul(*value);
    const qsizetype body_start = head_end + 4;
    if (c.buffer.size() - body_start < static_cast<qsizetype>(length)) return;  // more to come
    request.body = c.buffer.mid(body_start, static_cast<qsizetype>(length)).toStdString();
    // Bytes after the body belong to the next request and move to the front.
    c.buffer.remove(0, body_start + static_cast<qsizetype>(length));

    requests_.push_back(request);
    const http_test_reply reply = next_reply(requests_.back());

    QByteArray head_out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
        QByteArray::fromStdString(reply.reason.empty() ? reason_for(reply.status) : reply.reason) +
        "\r\n";
    QByteArray rest;
    bool has_length = false;
    for (const auto& [name, value] : reply.headers) {
      // A reply that brings its own Content-Length keeps it, even if it does not match the body.
      if (same_name(name, "Content-Length")) has_length = true;
      rest += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    if (reply.content_length && !has_length) {
      rest += "Content-Length: " + QByteArray::number(static_cast<qulonglong>(reply.body.size())) +
              "\r\n";
    }
    if (reply.close) rest += "Connection: close\r\n";
    rest += "\r\n";
    const QByteArray body = QByteArray::fromStdString(reply.body);

    QByteArray out;
    bool close_after = reply.close;
    switch (reply.cut) {
      case http_test_reply::cut_point::none:
        out = head_out + rest + body;
        break;
      case http_test_reply::cut_point::before_reply:
        close_after = true;
        break;
      case http_test_reply::cut_point::after_status_line:
        out = head_out;
        close_after = true;
        break;
      case http_test_reply::cut_point::after_headers:
        out = head_out + rest;
        close_after = true;
        break;
      case http_test_reply::cut_point::mid_body:
        // The generated length header still tells the whole size: of a 5-byte body, 2 bytes go out
        // before the connection closes.
        out = head_out + rest + body.left(body.size() / 2);
        close_after = true;
        break;
    }

    QPointer<QTcpSocket> socket = c.socket;
    // The values are copied because this may run long after serve() has returned, when the socket
    // may be gone. disconnectFromHost() lets the written bytes go out before it closes.
    auto send = [socket, out, close_after] {
      if (!socket) return;
      socket->write(out);
      if (close_after) socket->disconnectFromHost();
    };
    // Holding is tested before the delay, so a held reply's delay is not used.
    if (hold_) {
      c.busy = true;
      held_.push_back([this, state, send] {
        send();
        state->busy = false;
        serve(state);
      });
      return;
    }
    if (reply.delay.count() > 0) {
      c.busy = true;
      // With the socket as context, the timer's callback is dropped if the socket is deleted
      // first.
      QTimer::singleShot(reply.delay, socket, [this, state, send] {
        send();
        state->busy = false;
        serve(state);
      });
      return;
    }
    send();
    // Further requests in the buffer stay unanswered once the connection is closing.
    if (close_after) return;
  }
}

void http_test_server::release_held(std::size_t count) {
  while (count-- > 0 && !held_.empty()) {
    const std::function<void()> send = std::move(held_.front());
    // Taken off first, because send() can call serve(), which may put the connection's next reply
    // at the back of this queue.
    held_.pop_front();
    send();
  }
}

http_test_reply http_test_server::next_reply(const http_test_request& request) {
  // Queued replies go before the handler, one per request; with neither, the default reply is
  // used.
  if (!queue_.empty()) {
    http_test_reply reply = std::move(queue_.front());
    queue_.pop_front();
    return reply;
  }
  if (handler_) return handler_(request);
  return http_test_reply{};
}

}  // namespace varnex::test
