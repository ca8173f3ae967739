#include "http/qt_http_client_impl.h"

#include "http/refused_http_request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace varnex::net {

namespace {

// What a request reports when its connection closed before any answer came.
constexpr wstring_view connection_closed_text = u"Connection closed";

// Errors of the transfer itself (connection, TLS, redirects, proxies, cancellation), as
// opposed to the ones Qt derives from an HTTP error status of a reply that arrived whole.
// A reply with one of these is broken even if its status came: its body may be cut short.
bool is_transport_error(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  if (code >= 1 && code <= 99) return true;  // network layer
  // Proxy errors; Qt maps a 407 status to one of them, and that reply is whole.
  return code >= 101 && code <= 199 && error != QNetworkReply::ProxyAuthenticationRequiredError;
}

async::async_result<http_response> read_reply(QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply.error();
  // Our body refused Qt's rewind: the connection had closed without an answer.
  if (error == QNetworkReply::ContentReSendError && !status.isValid()) {
    return async::async_result<http_response>::failure(wstring(connection_closed_text));
  }
  if (error != QNetworkReply::NoError && (!status.isValid() || is_transport_error(error))) {
    return async::async_result<http_response>::failure(reply.errorString().toStdU16String());
  }
  http_response response;
  response.status = status.isValid() ? status.toInt() : 0;
  // Qt joins repeated header lines into one value itself; of what it hands over, the first
  // entry of a name wins.
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    response.headers.emplace(name.toStdString(), value.toStdString());  // zero bytes included
  }
  const QByteArray body = reply.readAll();
  response.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
  if (auto refusal = short_body_refusal(response)) {
    return async::async_result<http_response>::failure(std::move(*refusal));
  }
  return async::async_result<http_response>::success(std::move(response));
}

// The value of a header by case-insensitive name, as Qt compares them.
const std::string* find_header(const http_headers& headers, std::string_view name) {
  for (const auto& [n, v] : headers) {
    if (QByteArrayView(n).compare(QByteArrayView(name), Qt::CaseInsensitive) == 0) return &v;
  }
  return nullptr;
}

// A request body that Qt can read once. When a connection closes before any of the answer
// arrived, Qt rewinds the body and sends the request again on a new connection, though the
// server may have acted on it already (a chat message would reach the model twice). This body
// refuses the rewind, so Qt fails the request instead (ContentReSendError). A 307 or 308
// redirect, which would send the body again too, reaches the caller as that status.
class one_shot_body final : public QIODevice {
 public:
  explicit one_shot_body(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }

  bool isSequential() const override { return false; }
  qint64 size() const override { return data_.size(); }
  // Qt seeks a body only to send it again (reset() seeks too), an empty one included.
  bool seek(qint64) override { return false; }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min(max, data_.size() - pos());
    if (n <= 0) return 0;
    std::memcpy(out, data_.constData() + pos(), static_cast<std::size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const QByteArray data_;
};

bool is_loopback_host(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

std::optional<wstring> url_refusal(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") && !is_loopback_host(url.host())) {
    return (QStringLiteral("Refused to send an unencrypted request to ") + url.host() +
            QStringLiteral(": plain http is allowed only to this computer; use an https address"))
        .toStdU16String();
  }
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
    // A scheme is letters, digits, "+", "-" and "." only, so it can be shown as it is.
    const QString what = scheme.isEmpty()
                             ? QStringLiteral("an address without a scheme")
                             : QStringLiteral("a \"") + scheme + QStringLiteral(":\" address");
    return (QStringLiteral("Refused to send a request to ") + what +
            QStringLiteral(": only https is allowed, and plain http only to this computer; use "
                           "an https address"))
        .toStdU16String();
  }
  // Split where the request splits: an encoded slash stays inside its segment.
  for (const QString& raw : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'))) {
    const QString segment = QUrl::fromPercentEncoding(raw.toLatin1());
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
      return u"Refused to send a request whose path holds a \".\" or \"..\" segment";
    }
  }
  return std::nullopt;
}

std::optional<wstring> short_body_refusal(const http_response& response) {
  if (response.status == 204 || response.status == 304 ||
      (response.status >= 100 && response.status < 200))
    return std::nullopt;
  const std::string* length = find_header(response.headers, "Content-Length");
  if (!length) return std::nullopt;
  if (const std::string* coding = find_header(response.headers, "Content-Encoding");
      coding && QByteArrayView(*coding).trimmed().compare("identity", Qt::CaseInsensitive) != 0)
    return std::nullopt;
  const QByteArrayView digits = QByteArrayView(*length).trimmed();
  // Only a plain count is judged; Qt refuses a malformed one itself.
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  bool ok = false;
  const qulonglong expected =
      !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), is_digit)
          ? digits.toULongLong(&ok)
          : 0;
  if (!ok || response.body.size() >= expected) return std::nullopt;
  return (QStringLiteral("The reply ended after %1 of its %2 bytes")
              .arg(static_cast<qulonglong>(response.body.size()))
              .arg(expected))
      .toStdU16String();
}

std::optional<wstring> header_refusal(const http_headers& headers) {
  const auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != s.npos; };
  for (const auto& [name, value] : headers) {
    // The value is never quoted: it may be a key.
    if (breaks(name) || breaks(value)) {
      return u"Refused to send a request whose header \"" +
             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdU16String() +
             u"\" holds a line break";
    }
  }
  return std::nullopt;
}

qt_http_client_impl::qt_http_client_impl() : manager_(std::make_unique<QNetworkAccessManager>()) {
  manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

qt_http_client_impl::~qt_http_client_impl() {
  manager_.reset();
}

std::unique_ptr<http_request_impl> qt_http_client_impl::request(http_request_type method,
                                                                const std::string& url,
                                                                const http_headers& headers,
                                                                const std::string& body,
                                                                const http_completion& completion) {
  const QUrl qurl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                  QUrl::TolerantMode);
  if (auto refusal = url_refusal(qurl)) {
    return std::make_unique<refused_http_request>(std::move(*refusal), completion);
  }
  if (auto refusal = header_refusal(headers)) {
    return std::make_unique<refused_http_request>(std::move(*refusal), completion);
  }

  QNetworkRequest request(qurl);
  // Qt copies the request's headers into followed redirects; keep them on the same origin.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  for (const auto& [name, value] : headers) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  // Every body goes at most once; its reply owns it.
  QIODevice* data = nullptr;
  const auto once = [&] {
    data = new one_shot_body(QByteArray::fromStdString(body));
    return data;
  };

  QNetworkReply* reply = nullptr;
  switch (method) {
    case http_request_type::post:
      reply = manager_->post(request, once());
      break;
    case http_request_type::put:
      reply = manager_->put(request, once());
      break;
    case http_request_type::patch:
      reply = manager_->sendCustomRequest(request, QByteArrayLiteral("PATCH"), once());
      break;
    case http_request_type::delete_:
      reply = manager_->sendCustomRequest(request, QByteArrayLiteral("DELETE"), once());
      break;
    case http_request_type::get:
    default:
      reply = manager_->get(request);
      break;
  }
  if (data) data->setParent(reply);

  // Direct, and ending with the reply. The handler calls its own copy of the completion: the
  // facade may destroy this request (and cut this connection) while the completion runs.
  QMetaObject::Connection finished = QObject::connect(
      reply, &QNetworkReply::finished, reply,
      [reply, completion] {
        const http_completion done = completion;
        done(read_reply(*reply));
      },
      Qt::DirectConnection);
  return std::make_unique<qt_http_request_impl>(reply, finished);
}

qt_http_request_impl::qt_http_request_impl(QNetworkReply* reply, QMetaObject::Connection finished)
    : reply_(reply), finished_(finished) {}

qt_http_request_impl::~qt_http_request_impl() {
  // A reply still running (its client is going away) must not report to a deleted request.
  QObject::disconnect(finished_);
  if (reply_) reply_->deleteLater();
}

void qt_http_request_impl::cancel() {
  if (reply_) reply_->abort();
}

}  // namespace varnex::net
