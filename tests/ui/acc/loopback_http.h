#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <optional>

#include "event_wait.h"

namespace varnex::test {

struct http_reply {
  int status = 0;
  QByteArray content_type;
  QByteArray body;
};

// One HTTP/1.1 connection to a port on 127.0.0.1, written by hand so that a test can send any
// method and any Host header. Requests on it go one after the other (keep-alive).
class loopback_connection {
 public:
  explicit loopback_connection(quint16 port) {
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    process_events_until([this] {
      return socket_.state() == QAbstractSocket::ConnectedState ||
             socket_.state() == QAbstractSocket::UnconnectedState;
    });
  }

  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  // Nothing when the connection is gone or no whole answer arrives.
  std::optional<http_reply> send(const QByteArray& method, const QByteArray& target,
                                 const QByteArray& host) {
    if (!connected()) return std::nullopt;
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    if (!host.isNull()) request += "Host: " + host + "\r\n";
    request += "Content-Length: 0\r\n\r\n";
    socket_.write(request);
    std::optional<http_reply> reply;
    process_events_until([&] {
      buffer_ += socket_.readAll();
      reply = take_reply();
      return reply.has_value() || socket_.state() != QAbstractSocket::ConnectedState;
    });
    return reply;
  }

 private:
  std::optional<http_reply> take_reply() {
    const qsizetype head_end = buffer_.indexOf("\r\n\r\n");
    if (head_end < 0) return std::nullopt;
    const QList<QByteArray> lines = buffer_.left(head_end).split('\n');
    http_reply reply;
    const QList<QByteArray> status_line = lines.front().trimmed().split(' ');
    if (status_line.size() >= 2) reply.status = status_line[1].toInt();
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      if (name == "content-length") length = value.toLongLong();
      if (name == "content-type") reply.content_type = value;
    }
    const qsizetype body_start = head_end + 4;
    if (buffer_.size() < body_start + length) return std::nullopt;
    reply.body = buffer_.mid(body_start, length);
    buffer_.remove(0, body_start + length);
    return reply;
  }

  QTcpSocket socket_;
  QByteArray buffer_;
};

// Whether anything listens on the port of 127.0.0.1.
inline bool port_open(quint16 port) {
  return loopback_connection(port).connected();
}

}  // namespace varnex::test
