#include "ui/acc/qt_oauth_client.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRandomGenerator>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace varnex::ui::acc {
namespace {

constexpr char link_code_param[] = "linkCode";
constexpr char error_param[] = "error";
constexpr char code_param[] = "code";
constexpr char state_param[] = "state";
constexpr char response_text[] = "Login completed. This window can be closed.";
// The provider puts its answer into the fragment, which the browser never sends: the page
// forwards it to "/deliver" together with the redirect address's own query, which holds
// the attempt's state.
constexpr char redirect_page[] =
    "<html><body><script>location.replace('/deliver?' + location.search.substring(1) + '&' + "
    "location.hash.substring(1));</script></body></html>";
constexpr char deliver_path[] = "/deliver";
constexpr char redirect_path[] = "/oauth_complete";

// 256 bits from the system's generator, as hex text.
QByteArray make_state() {
  std::array<std::uint32_t, 8> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return QByteArray(reinterpret_cast<const char*>(words.data()),
                    static_cast<qsizetype>(words.size() * sizeof(std::uint32_t)))
      .toHex();
}

// Takes as long whatever the first difference, so that the answer's timing tells nothing of
// the state.
bool equal_in_constant_time(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

QHttpServerResponse text_answer(const char* text, QHttpServerResponse::StatusCode status) {
  return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArray(text), status);
}

// A refusal for anything but a GET to this listener under its own address: a page of
// another site that resolves its name to this computer names another host.
std::optional<QHttpServerResponse> refusal(const QHttpServerRequest& request,
                                           const QByteArray& host) {
  if (request.method() != QHttpServerRequest::Method::Get) {
    auto answer =
        text_answer("Method not allowed.", QHttpServerResponse::StatusCode::MethodNotAllowed);
    answer.setHeader(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET"));
    return answer;
  }
  int hosts = 0;
  bool ours = false;
  for (const auto& [name, value] : request.headers()) {
    if (name.compare("host", Qt::CaseInsensitive) != 0) continue;
    ++hosts;
    ours = value.trimmed() == host;
  }
  if (hosts != 1 || !ours)
    return text_answer("Bad request.", QHttpServerResponse::StatusCode::BadRequest);
  return std::nullopt;
}

}  // namespace

qt_oauth_client::qt_oauth_client(std::unique_ptr<qt_oauth_browser> browser,
                                 std::chrono::milliseconds lifetime)
    : browser_(std::move(browser)), lifetime_(lifetime) {
  expiry_.setSingleShot(true);
  QObject::connect(&expiry_, &QTimer::timeout, [this] { close_listener(); });
}

qt_oauth_client::~qt_oauth_client() {
  retired_.reset();
  listener_.reset();
  browser_.reset();
}

bool qt_oauth_client::bind_listener(QHttpServer& server, QTcpServer& socket) {
  server.bind(&socket);
  return socket.isListening() && server.servers().contains(&socket);
}

void qt_oauth_client::start(const std::string& url, const std::string& redirect_parameter) {
  // Whatever comes of this start, the earlier attempt is over.
  state_.clear();
  expiry_.stop();

  auto socket = std::make_unique<QTcpServer>();
  if (!socket->listen(QHostAddress::LocalHost, 0)) {
    close_listener();
    completed(std::unexpected(std::string("could not start local listener")));
    return;
  }
  const quint16 port = socket->serverPort();

  // The earlier listener keeps its port until now, so the new one never gets the same.
  close_listener();
  listener_ = std::make_unique<QHttpServer>();
  listener_->route(redirect_path, QHttpServerRequest::Method::AnyKnown,
                   [this](const QHttpServerRequest& request) { return answer_page(request); });
  listener_->route(deliver_path, QHttpServerRequest::Method::AnyKnown,
                   [this](const QHttpServerRequest& request) { return answer_deliver(request); });
  if (!bind_listener(*listener_, *socket)) {
    // Qt may have taken the socket as its child all the same: it is ours to delete.
    socket->setParent(nullptr);
    listener_.reset();
    socket.reset();
    completed(std::unexpected(std::string("could not bind local listener")));
    return;
  }
  (void)socket.release();  // the HTTP server owns it now

  state_ = make_state();
  host_ = QByteArrayLiteral("127.0.0.1:") + QByteArray::number(port);
  const QString redirect = QStringLiteral("http://%1%2?%3=%4")
                               .arg(QString::fromLatin1(host_), QLatin1String(redirect_path),
                                    QLatin1String(state_param), QString::fromLatin1(state_));

  QUrl address(QString::fromUtf8(url), QUrl::TolerantMode);
  QUrlQuery query(address);
  query.addQueryItem(QString::fromUtf8(redirect_parameter), redirect);
  address.setQuery(query);
  expiry_.start(lifetime_);
  browser_->open(address.toString().toStdString());
}

QHttpServerResponse qt_oauth_client::answer_page(const QHttpServerRequest& request) const {
  if (auto refused = refusal(request, host_)) return std::move(*refused);
  return QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArray(redirect_page));
}

QHttpServerResponse qt_oauth_client::answer_deliver(const QHttpServerRequest& request) {
  if (auto refused = refusal(request, host_)) return std::move(*refused);
  const QUrlQuery query = request.query();
  const QStringList states = query.allQueryItemValues(state_param, QUrl::FullyDecoded);
  if (state_.isEmpty() || states.size() != 1 ||
      !equal_in_constant_time(states.front().toLatin1(), state_))
    return text_answer("Bad request.", QHttpServerResponse::StatusCode::BadRequest);

  // One result per attempt: the state is spent and nobody new may connect.
  state_.clear();
  if (listener_) {
    for (QTcpServer* socket : listener_->servers())
      socket->close();
  }
  serving_ = true;
  complete_login(query);
  serving_ = false;
  return text_answer(response_text, QHttpServerResponse::StatusCode::Ok);
}

void qt_oauth_client::complete_login(const QUrlQuery& query) {
  auto item = [&query](const char* key) {
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).toStdString();
  };
  completed(
      varnex::acc::make_oauth_result(item(code_param), item(error_param), item(link_code_param)));
}

void qt_oauth_client::close_listener() {
  state_.clear();
  expiry_.stop();
  if (!serving_) {
    retired_.reset();
    listener_.reset();
    return;
  }
  // A receiver of the result started again: the listener whose handler is running still has
  // its answer to send, so it stays, closed to newcomers, until the next attempt ends.
  if (!listener_) return;
  for (QTcpServer* socket : listener_->servers())
    socket->close();
  retired_ = std::move(listener_);
}

}  // namespace varnex::ui::acc
