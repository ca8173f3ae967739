#pragma once

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/wide_string.h"
#include "http/http_client_impl.h"
#include "http/http_response.h"

namespace varnex::net {

// Why a URL is refused before anything is sent, or nothing:
// - only https is allowed: another scheme (file:, ftp:, none) would read local files or
//   hand the request's keys to another protocol;
// - plain http would carry passwords, keys and documents in the clear, so it is allowed
//   only to this computer (localhost and loopback addresses);
// - a "." or ".." path segment (also percent-encoded, which Qt decodes) would be resolved
//   away by Qt and send the request to another path, so an id from outside could change what
//   a request does.
std::optional<wstring> url_refusal(const QUrl& url);
// Why headers must not be sent: a line break in a name or a value would start a header line
// of its own (a login or key read from a reply or the settings store could smuggle one in).
std::optional<wstring> header_refusal(const http_headers& headers);
// Why a response that arrived is broken, or nothing: a body shorter than its Content-Length
// was cut short (Qt sometimes hands such a reply over as whole when its connection closes).
// An encoded body, which Qt unpacks, and the statuses without a body are not judged.
std::optional<wstring> short_body_refusal(const http_response& response);

// The HTTP back end over Qt's network access. Every request follows only same-origin
// redirects, so credentials in its headers never reach another host, and keeps Qt's
// certificate checks. URLs that url_refusal names are refused before anything is sent; the
// failure still arrives from the event loop. Nothing is logged here; the facade logs failures.
class qt_http_client_impl : public http_client_impl {
 public:
  qt_http_client_impl();
  // The replies still alive belong to the access manager and go with it.
  ~qt_http_client_impl() override;

  std::unique_ptr<http_request_impl> request(http_request_type method, const std::string& url,
                                             const http_headers& headers, const std::string& body,
                                             const http_completion& completion) override;

 private:
  std::unique_ptr<QNetworkAccessManager> manager_;
};

// One running Qt request; owns its reply.
class qt_http_request_impl : public http_request_impl {
 public:
  qt_http_request_impl(QNetworkReply* reply, QMetaObject::Connection finished);
  // Cuts the finish handler off and hands the reply to deferred deletion: it may be inside
  // its own finished signal right now.
  ~qt_http_request_impl() override;

  // Aborts the reply, which reports the cancellation inside this call.
  void cancel() override;

 private:
  QPointer<QNetworkReply> reply_;
  QMetaObject::Connection finished_;
};

}  // namespace varnex::net
