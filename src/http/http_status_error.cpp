#include "http/http_status_error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <string>
#include <unordered_map>

#include "core/json_limits.h"
#include "core/utf8.h"

namespace varnex::net {

namespace {

constexpr std::size_t max_body_units = 1000;

bool is_high_surrogate(wchar unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(wchar unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::optional<wstring> message_for_error_code(const std::string& code) {
  // Built once, on first use; the initialisation of a function-local static is thread-safe.
  static const std::unordered_map<std::string, wstring> table = {
      {"VALIDATION_ERROR", u"Request validation failed"},
      {"CONSTRAINT_VIOLATION", u"Request validation failed"},
      {"BAD_JSON", u"Bad request"},
      {"MISSING_HEADER", u"Internal client error"},
      {"METHOD_NOT_ALLOWED", u"Method is not allowed"},
      {"TYPE_MISMATCH", u"Bad request"},
      {"UNAUTHORIZED", u"Unauthorized"},
      {"FORBIDDEN", u"Forbidden"},
      {"NOT_FOUND", u"Not found"},
      {"CONFLICT", u"Conflict"},
      {"TOO_MANY_REQUESTS", u"Too many requests"},
      {"AI_MONTHLY_LIMIT_EXCEEDED", u"Monthly AI limit exceeded"},
      {"ACCOUNT_ALREADY_EXISTS",
       u"An account with this email address already exists. Please log in with your "
       u"password, or use password recovery if you forgot it."},
      {"INVALID_CREDENTIALS", u"Invalid email or password"},
      {"REGISTRATION_DISABLED", u"Registration is disabled"},
      {"EMAIL_NOT_VERIFIED", u"Email is not verified"},
      {"INVALID_VERIFICATION_CODE", u"Invalid verification code"},
      {"VERIFICATION_CODE_EXPIRED", u"Verification code expired"},
      {"VERIFICATION_RESEND_LIMIT_EXCEEDED", u"Verification email limit exceeded"},
      {"INVALID_INVITE", u"Invalid invite code"},
      {"INVITE_EXPIRED", u"Invite expired"},
      {"INVALID_PASSWORD_RECOVERY_CODE", u"Invalid password recovery code"},
      {"PASSWORD_RECOVERY_CODE_EXPIRED", u"Password recovery code expired"},
      {"PASSWORD_RECOVERY_LIMIT_EXCEEDED", u"Password recovery limit exceeded"},
      {"EMAIL_SEND_FAILED", u"Could not send email"},
      {"INVALID_GOOGLE_ID_TOKEN", u"Google sign-in failed"},
      {"ACCOUNT_LINK_REQUIRED",
       u"An account with this email address already exists. Please log in with your "
       u"password to link it with your Google account."},
      {"GOOGLE_IDENTITY_ALREADY_LINKED", u"This Google account is linked to another account"},
      {"GOOGLE_VERIFIED_EMAIL_REQUIRED", u"Google did not provide a verified email address"},
      {"GOOGLE_OAUTH_NOT_CONFIGURED", u"Google sign-in is not configured"},
      {"GOOGLE_TOKEN_VERIFICATION_UNAVAILABLE", u"Google sign-in is temporarily unavailable"},
      {"AI_UPSTREAM_ERROR", u"AI service error"},
      {"DATABASE_ERROR", u"Database error"},
      {"SERVICE_UNAVAILABLE", u"Service unavailable"},
      {"INTERNAL_ERROR", u"Internal server error"},
  };
  auto it = table.find(code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// One string detail alone; several as a list under a heading, labels made from their keys.
std::optional<wstring> validation_details_message(const QJsonObject& details) {
  std::vector<std::pair<QString, QString>> fields;
  // QJsonObject iterates in ascending key order.
  for (auto it = details.begin(); it != details.end(); ++it) {
    if (it.value().isString()) fields.emplace_back(it.key(), it.value().toString());
  }
  if (fields.empty()) return std::nullopt;
  if (fields.size() == 1) return fields.front().second.toStdU16String();
  QString text = QStringLiteral("Request validation failed:");
  for (const auto& [key, value] : fields) {
    QString label = key;
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    text += QLatin1Char('\n') + label + QStringLiteral(": ") + value;
  }
  return text.toStdU16String();
}

wstring generic_start(const http_response& response) {
  return u"Server responded with HTTP error " + widen_bytes(std::to_string(response.status));
}

wstring generic_message(const http_response& response) {
  const wstring text = generic_start(response);
  if (response.body.empty()) return text;
  wstring body = from_utf8(response.body);
  if (body.size() > max_body_units) {
    // A pair that the cut would split goes whole.
    std::size_t cut = max_body_units;
    if (is_high_surrogate(body[cut - 1]) && is_low_surrogate(body[cut])) --cut;
    body.resize(cut);
    body += u"...";
  }
  return text + u":\n\n" + body;
}

}  // namespace

std::optional<wstring> http_status_error(const http_response& response) {
  if (response.status >= 200 && response.status <= 299) return std::nullopt;
  // Refused before Qt's reader recurses through it.
  if (json_nesting_exceeds(response.body)) {
    return generic_start(response) + u":\n\n" + from_utf8(json_too_deep_text);
  }
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())));
  if (document.isObject()) {
    const QJsonObject reply = document.object();
    const QJsonValue code_value = reply.value(QLatin1String("code"));
    const std::string code = code_value.isString() ? code_value.toString().toStdString() : "";
    const QJsonValue details = reply.value(QLatin1String("details"));
    if ((code == "VALIDATION_ERROR" || code == "CONSTRAINT_VIOLATION") && details.isObject()) {
      if (auto message = validation_details_message(details.toObject())) return message;
    }
    if (!code.empty()) {
      if (auto message = message_for_error_code(code)) return message;
    }
    const QJsonValue message = reply.value(QLatin1String("message"));
    if (message.isString()) return message.toString().toStdU16String();
  }
  return generic_message(response);
}

}  // namespace varnex::net
