#pragma once

#include <QByteArray>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "acc/oauth_client.h"
#include "ui/acc/qt_oauth_browser.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpServer;
class QUrlQuery;

namespace varnex::ui::acc {

// Google sign-in through the system browser: each start opens an HTTP listener on the IPv4
// loopback interface at a port the system picks, sends the browser to the sign-in address
// with the listener's redirect address added, and turns the redirect that comes back into
// one result on `completed`.
//
// Anything on this computer, and any web page the user opens, can reach the listener, so
// it takes only what the browser brings back from this attempt: the redirect address
// carries a fresh random state, and "/deliver" answers 400 and emits nothing unless the
// state comes back with it; only GET with the Host 127.0.0.1:<port> is served. One result
// per start, after which the listener stops listening; it also goes after `lifetime`, and
// when the next start replaces it.
class qt_oauth_client : public varnex::acc::oauth_client {
 public:
  static constexpr std::chrono::milliseconds default_lifetime = std::chrono::minutes(10);

  explicit qt_oauth_client(std::unique_ptr<qt_oauth_browser> browser,
                           std::chrono::milliseconds lifetime = default_lifetime);
  ~qt_oauth_client() override;

  qt_oauth_client(const qt_oauth_client&) = delete;
  qt_oauth_client& operator=(const qt_oauth_client&) = delete;

  void start(const std::string& url, const std::string& redirect_parameter) override;

 protected:
  // Hands the listening socket to the HTTP server; false when the server did not take it.
  // Qt 6.4's bind reports nothing, so the socket itself is asked.
  virtual bool bind_listener(QHttpServer& server, QTcpServer& socket);

 private:
  QHttpServerResponse answer_page(const QHttpServerRequest& request) const;
  QHttpServerResponse answer_deliver(const QHttpServerRequest& request);
  void complete_login(const QUrlQuery& query);
  // Ends the attempt: no state, no listener.
  void close_listener();

  std::unique_ptr<qt_oauth_browser> browser_;
  std::unique_ptr<QHttpServer> listener_;
  // A listener replaced from inside one of its own handlers, kept until its answer is out.
  std::unique_ptr<QHttpServer> retired_;
  // The attempt's secret, as hex text; empty once its one result has gone out.
  QByteArray state_;
  QByteArray host_;  // "127.0.0.1:<port>"
  std::chrono::milliseconds lifetime_;
  QTimer expiry_;
  // A route handler of the listener is running: the listener must outlive it.
  bool serving_ = false;
};

}  // namespace varnex::ui::acc
