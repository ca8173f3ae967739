/*
 * Turns calls into the pieces of an HTTP request and turns replies back into values or failure
 * texts. On the way out, ids are escaped for the path, the URL is joined and converted to UTF-8,
 * and start_request sends the request and attaches its handler. On the way back, a body passes
 * parse_body before the field readers look into it, and each reader reports its failure as text
 * instead of throwing. The functions share no mutable state; the time reader's helpers work
 * together through one position in the text, so their order is the format itself.
 */
#include "net/http_cloud_framing.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <chrono>
#include <cmath>

#include "core/json_limits.h"

namespace varnex::net::rest {

namespace {

using nlohmann::json;

constexpr auto dump_error_handler = json::error_handler_t::replace;

std::string quoted(std::string_view key) {
  std::string text = "\"";
  text += key;
  text += '"';
  return text;
}

// Compares fixed characters, so the answer does not depend on the locale and a negative char is
// harmless.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A field of one to max_digits digits within [low, high], as the standard time reader takes
// it: digits are read until a non-digit, the width or a value beyond the range.
bool read_field(std::string_view text, std::size_t& pos, int max_digits, int low, int high,
                int& out) {
  int value = 0;
  int digits = 0;
  while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++digits;
    ++pos;
    // Testing after each digit keeps the value small whatever the width: for a month, "13" passes
    // at 1 and fails at 13. The position has moved by then, so a caller must give up rather than
    // retry from it.
    if (value > high) return false;
  }
  // Catches an empty field and one below its range, such as month "00". The output is left
  // untouched on failure.
  if (digits == 0 || value < low) return false;
  out = value;
  return true;
}

// Accepts either form of one character and moves on only when it matches; punctuation is passed
// twice because it has no case.
bool read_char(std::string_view text, std::size_t& pos, char lower, char upper) {
  if (pos >= text.size() || (text[pos] != lower && text[pos] != upper)) return false;
  ++pos;
  return true;
}

// Nanoseconds from a number of seconds, truncated toward zero; nothing when out of range.
std::optional<cloud_client::time_point> from_seconds(double seconds) {
  // A double holds about 16 significant digits, so for present-day times the result is exact only
  // to a few hundred nanoseconds.
  const double nanoseconds = seconds * 1'000'000'000.0;
  // 2^63 is exact as a double; the range is [-2^63, 2^63).
  constexpr double limit = 9223372036854775808.0;
  // Must come before the cast below, which is undefined for a double that does not fit in 64 bits.
  if (!(nanoseconds >= -limit && nanoseconds < limit)) return std::nullopt;  // NaN included
  return cloud_client::time_point(
      std::chrono::nanoseconds(static_cast<std::int64_t>(std::trunc(nanoseconds))));
}

}  // namespace

std::string generate_request_id() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

// Nothing is escaped here, so an id from outside has to go through path_segment before it becomes
// part of the path.
std::string request_url(const wstring& server_url, wstring_view path) {
  wstring url = server_url;
  url += u'/';
  url += path;
  return to_utf8(url);
}

wstring path_segment(wstring_view id) {
  // Escaping works on UTF-8 bytes, not on characters: "é" is the bytes C3 A9 and becomes "%C3%A9".
  const std::string bytes = to_utf8(id);
  static constexpr char hex[] = "0123456789ABCDEF";
  wstring segment;
  for (const char c : bytes) {
    // char may be signed; without this cast a byte above 0x7F could give a negative index into the
    // hex table.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                            byte == '~' || byte == '.';
    if (unreserved) {
      segment += static_cast<wchar>(byte);
    } else {
      segment += u'%';
      // High half first, then low: "/" is 0x2F and gives "%2F".
      segment += static_cast<wchar>(hex[byte >> 4]);
      segment += static_cast<wchar>(hex[byte & 0x0F]);
    }
  }
  return segment;
}

wstring path_id(std::int64_t id) {
  return widen_bytes(std::to_string(id));
}

http_headers identity_headers(const wstring& login, const wstring& key) {
  return {{"X-User-Login", to_utf8(login)}, {"X-User-Key", to_utf8(key)}};
}

http_headers post_headers(const wstring& login, const wstring& key) {
  http_headers headers = identity_headers(login, key);
  headers.emplace("Content-Type", "application/json");
  return headers;
}

http_headers json_content_type() {
  return {{"Content-Type", "application/json"}};
}

std::string request_body(const nlohmann::json& value) {
  return value.dump(4, ' ', false, dump_error_handler);
}

std::string request_body(const nlohmann::ordered_json& value) {
  return value.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string compact_body(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, dump_error_handler);
}

std::string missing_field_text(std::string_view key) {
  return "missing field: " + quoted(key);
}

std::string must_be_string_text(std::string_view key) {
  return "field " + quoted(key) + " must be a string";
}

std::string must_be_timestamp_text(std::string_view key) {
  return "field " + quoted(key) + " must be a timestamp number or ISO 8601 string";
}

read_result<json> parse_body(const std::string& body) {
  // Before parsing: copying or dumping the parsed value recurses once per level.
  if (varnex::json_nesting_exceeds(body)) {
    return std::unexpected(std::string(varnex::json_too_deep_text));
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next line
  // tests.
  json value = json::parse(body, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  // The literal null is a valid value and passes, while an empty body is a syntax error and fails.
  if (value.is_discarded()) return std::unexpected(std::string(malformed_json_text));
  return value;
}

read_result<std::string> get_string(const json& object, const std::string& key) {
  // A reply that is not an object is reported as if the key were absent; a key present with null
  // fails the type test instead.
  if (!object.is_object()) return std::unexpected(missing_field_text(key));
  const auto it = object.find(key);
  if (it == object.end()) return std::unexpected(missing_field_text(key));
  if (!it->is_string()) return std::unexpected(must_be_string_text(key));
  return it->get_ref<const std::string&>();
}

read_result<std::int32_t> get_int(const json& object) {
  if (!object.is_object()) return std::unexpected(missing_field_text("id"));
  const auto it = object.find("id");
  if (it == object.end()) return std::unexpected(missing_field_text("id"));
  // True for signed and unsigned integers alike, but not for 5.0, which is parsed as a
  // floating-point number.
  if (!it->is_number_integer()) return std::unexpected(std::string(id_must_be_integer_text));
  // An id that does not fit would name another record if it were cut to 32 bits.
  if (auto id = integer_value<std::int32_t>(*it)) return *id;
  // Reached by 2147483648, for instance, one above the largest 32-bit value.
  return std::unexpected(std::string(id_out_of_range_text));
}

read_result<cloud_client::time_point> get_time_point(const json& object, const std::string& key) {
  if (!object.is_object()) return std::unexpected(missing_field_text(key));
  const auto it = object.find(key);
  if (it == object.end()) return std::unexpected(missing_field_text(key));
  std::optional<cloud_client::time_point> time;
  if (it->is_number()) {
    time = from_seconds(it->get<double>());
  } else if (it->is_string()) {
    time = parse_utc_time(it->get_ref<const std::string&>());
  }
  // One text serves a wrong type, unreadable text and an instant out of range.
  if (!time) return std::unexpected(must_be_timestamp_text(key));
  return *time;
}

// For example, "2024-02-30T00:00:60Z" gives February 1 plus 29 days, which is March 1, and second
// 60 carries into the next minute: 2024-03-01 00:01:00.
std::optional<cloud_client::time_point> parse_utc_time(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && is_blank(text[pos]))
    ++pos;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Each step starts where the previous one stopped, and the chain ends at the first mismatch, so
  // the order of the calls must follow the text.
  const bool read = read_field(text, pos, 4, 0, 9999, year) && read_char(text, pos, '-', '-') &&
                    read_field(text, pos, 2, 1, 12, month) && read_char(text, pos, '-', '-') &&
                    read_field(text, pos, 2, 1, 31, day) && read_char(text, pos, 't', 'T') &&
                    read_field(text, pos, 2, 0, 23, hour) && read_char(text, pos, ':', ':') &&
                    read_field(text, pos, 2, 0, 59, minute) && read_char(text, pos, ':', ':') &&
                    read_field(text, pos, 2, 0, 60, second) && read_char(text, pos, 'z', 'Z');
  if (!read) return std::nullopt;
  using namespace std::chrono;
  // A day the month lacks (the 30th of February) runs on into the next month, as the C
  // library's UTC conversion does, rather than failing the whole reply.
  const sys_days date =
      sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) / 1) +
      days(day - 1);
  // Whole seconds in 64 bits cannot overflow for years 0 to 9999; nanoseconds can.
  const std::int64_t seconds = date.time_since_epoch().count() * std::int64_t{86400} +
                               hour * std::int64_t{3600} + minute * std::int64_t{60} + second;
  // 9223372036 seconds, about 292 years either side of 1970. A year such as 24 passes the field
  // checks but is refused by this bound, which keeps the multiplication below from overflowing.
  constexpr std::int64_t max_seconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000;
  if (seconds > max_seconds || seconds < -max_seconds) return std::nullopt;
  return cloud_client::time_point(nanoseconds(seconds * 1'000'000'000));
}

async::operation_handle start_request(http_client& client, http_request_type method,
                                      const std::string& url, const http_headers& headers,
                                      const std::string& body, const http_completion& handler) {
  async::operation_handle handle = client.request(method, url, headers, body);
  // The cast is unchecked: the client's request() must return a handle that points to an
  // http_request.
  static_cast<http_request*>(handle.get())->set_completion_handler(handler);
  return handle;
}

http_completion bool_completion(const cloud_client::callback<bool>& done) {
  // The callback is captured by copy, so it outlives the caller's reference until the reply
  // arrives.
  return [done](const async::async_result<http_response>& result) {
    using out = async::async_result<bool>;
    // The transport's outcome is tested before the response is touched; every path calls the
    // callback exactly once.
    if (!result.ok()) return done(out::failure(result.error()));
    if (auto message = http_status_error(result.value())) return done(out::failure(*message));
    done(out::success(true));
  };
}

}  // namespace varnex::net::rest
