#pragma once

// What every operation of the REST cloud client shares: URLs, header sets, request ids, body
// styles, UTF-8 conversions, the reply readers with their failure texts, and the completions
// that turn an HTTP result into an operation's result. Internal to the cloud client's
// sources; nothing above the cloud client includes it.

#include <cstdint>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/utf8.h"
#include "core/wide_string.h"
#include "http/http_client.h"
#include "http/http_response.h"
#include "http/http_status_error.h"
#include "net/cloud_client.h"

namespace varnex::net::rest {

// A reader's value, or its failure text (UTF-8).
template <typename T>
using read_result = std::expected<T, std::string>;

// A fresh random UUID: 36 lower-case characters in groups of 8-4-4-4-12, no braces.
std::string generate_request_id();

// Every wide text that leaves goes through the core codec's to_utf8, every text taken from a
// reply through its from_utf8.
using varnex::from_utf8;
using varnex::to_utf8;

// The server URL, a slash and the path, as UTF-8. The server URL is used as given: a
// trailing slash gives two slashes before the path.
std::string request_url(const wstring& server_url, wstring_view path);
// An id that came from outside, percent-encoded as one path segment so that it can never
// change what the path does ("/", "?", "#", "%" ...). Ids made of letters, digits and
// "-._~" keep their form. A "." or ".." id stays a dot segment in any encoding (URL parsers
// decode "%2E"); the HTTP back end refuses such paths.
wstring path_segment(wstring_view id);
// An integer id in a path: decimal, with a minus sign before a negative one.
wstring path_id(std::int64_t id);

// "X-User-Login" and "X-User-Key", sent even when empty.
http_headers identity_headers(const wstring& login, const wstring& key);
// The identity headers and "Content-Type": "application/json".
http_headers post_headers(const wstring& login, const wstring& key);
// "Content-Type": "application/json" alone.
http_headers json_content_type();
inline constexpr const char* request_id_header = "Request-Id";

// Request bodies: pretty-printed with four spaces, keys sorted (json) or in insertion order
// (ordered_json); compact_body has no white space at all. Non-ASCII text is written as UTF-8
// bytes, and invalid UTF-8 becomes U+FFFD instead of throwing.
std::string request_body(const nlohmann::json& value);
std::string request_body(const nlohmann::ordered_json& value);
std::string compact_body(const nlohmann::json& value);

// Failure texts of the readers.
std::string missing_field_text(std::string_view key);
std::string must_be_string_text(std::string_view key);
std::string must_be_timestamp_text(std::string_view key);
inline constexpr std::string_view malformed_json_text = "malformed JSON";
inline constexpr std::string_view id_must_be_integer_text = "field \"id\" must be an integer";
inline constexpr std::string_view id_out_of_range_text = "field \"id\" is out of range";

// The whole body as one JSON value of any type, strictly; "malformed JSON" otherwise, and
// "JSON nested deeper than 512 levels" (without parsing) for a body nested that deeply.
read_result<nlohmann::json> parse_body(const std::string& body);
// The string under the key of an object.
read_result<std::string> get_string(const nlohmann::json& object, const std::string& key);
// The integer under "id", which must fit in 32 bits.
read_result<std::int32_t> get_int(const nlohmann::json& object);
// Seconds since the epoch (any JSON number), or UTC text "%Y-%m-%dT%H:%M:%SZ".
read_result<cloud_client::time_point> get_time_point(const nlohmann::json& object,
                                                     const std::string& key);
// The text form alone: leading white space, a year of up to four digits, month, day, hour,
// minute and second of up to two each within their calendar ranges (a day that the month
// lacks runs on into the next month), "T" and "Z" in either case, anything after the "Z" ignored.
// The fields are UTC. An instant outside the range of the time point is refused.
std::optional<cloud_client::time_point> parse_utc_time(std::string_view text);

// A JSON integer (signed or unsigned) that fits in T; nothing for any other value.
template <typename T>
std::optional<T> integer_value(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
    return static_cast<T>(v);
  }
  return std::nullopt;
}

// Starts a request and gives it its completion handler before control goes back to the
// event loop; returns the request's handle.
async::operation_handle start_request(http_client& client, http_request_type method,
                                      const std::string& url, const http_headers& headers,
                                      const std::string& body, const http_completion& handler);

// The generic completion: the transport's error text; the message of a failed status; the
// parser's text; then the reader's value or failure text. The handler keeps a copy of the
// callback and the reader and nothing of the client.
// Reader: read_result<T>(const nlohmann::json&).
template <typename T, typename Reader>
http_completion json_completion(const cloud_client::callback<T>& done, Reader reader) {
  return [done, reader = std::move(reader)](const async::async_result<http_response>& result) {
    using out = async::async_result<T>;
    if (!result.ok()) return done(out::failure(result.error()));
    if (auto message = http_status_error(result.value())) return done(out::failure(*message));
    read_result<nlohmann::json> parsed = parse_body(result.value().body);
    if (!parsed) return done(out::failure(from_utf8(parsed.error())));
    read_result<T> value = reader(*parsed);
    if (!value) return done(out::failure(from_utf8(value.error())));
    done(out::success(std::move(*value)));
  };
}

// The completion shared by the operations whose result is bool: true for any reply that is
// not a failed status; the body is not read.
http_completion bool_completion(const cloud_client::callback<bool>& done);

}  // namespace varnex::net::rest
