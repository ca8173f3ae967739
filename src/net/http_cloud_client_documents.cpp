// Cloud documents: content goes up as a multipart/form-data body and comes back as the raw
// reply body; document records come back as JSON objects.

#include <cmath>
#include <limits>

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;
using document = cloud_client::document;

constexpr std::string_view crlf = "\r\n";

wstring document_path(std::int32_t id) {
  return u"api/documents/" + rest::path_id(id);
}

http_headers multipart_headers(http_headers identity, const std::string& boundary) {
  identity.emplace("Content-Type", "multipart/form-data; boundary=" + boundary);
  return identity;
}

http_completion document_completion(const cloud_client::callback<document>& done) {
  return rest::json_completion<document>(done, rest::parse_document_payload);
}

// The escaping that HTML's multipart/form-data encoding gives a file name.
std::string escaped_file_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

namespace rest {

std::string multipart_boundary() {
  return std::string(multipart_boundary_prefix) + generate_request_id();
}

std::string build_document_multipart_body(std::string_view boundary, wstring_view name,
                                          const cloud_client::bytes& content,
                                          std::string_view content_type) {
  constexpr std::string_view name_head = "Content-Disposition: form-data; name=\"name\"";
  constexpr std::string_view file_head =
      "Content-Disposition: form-data; name=\"file\"; filename=\"";
  constexpr std::string_view type_head = "Content-Type: ";
  const std::string utf8_name = to_utf8(name);
  const std::string file_name = escaped_file_name(utf8_name);

  // Sized once: the content may be large, and is copied exactly once.
  const std::size_t size = 3 * (2 + boundary.size() + 2) + name_head.size() + 4 + utf8_name.size() +
                           2 + file_head.size() + file_name.size() + 1 + 2 + type_head.size() +
                           content_type.size() + 4 + content.size() + 2 + 2;
  std::string body;
  body.reserve(size);
  const auto delimiter = [&] {
    body += "--";
    body += boundary;
  };
  delimiter();
  body += crlf;
  body += name_head;
  body += crlf;
  body += crlf;
  body += utf8_name;
  body += crlf;
  delimiter();
  body += crlf;
  body += file_head;
  body += file_name;
  body += '"';
  body += crlf;
  body += type_head;
  body += content_type;
  body += crlf;
  body += crlf;
  body.append(reinterpret_cast<const char*>(content.data()), content.size());
  body += crlf;
  delimiter();
  body += "--";
  body += crlf;
  return body;
}

json document_update_json(const std::optional<wstring>& name,
                          const std::optional<wstring>& chat_id) {
  json body = json::object();
  if (name) body["name"] = to_utf8(*name);
  // Always present: null is how the service hears "no chat".
  body["associatedChatSessionId"] = chat_id ? json(to_utf8(*chat_id)) : json(nullptr);
  return body;
}

std::uint64_t size_from_number(const json& number) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  if (number.is_number_unsigned()) return number.get<std::uint64_t>();
  if (number.is_number_integer()) {
    const auto value = number.get<std::int64_t>();
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
  }
  const double value = number.get<double>();
  if (std::isnan(value) || value <= 0.0) return 0;
  // 2^64 is exact as a double; everything below it converts after the cut.
  if (value >= 18446744073709551616.0) return max;
  return static_cast<std::uint64_t>(std::trunc(value));
}

read_result<document_payload> parse_document_payload(const json& value) {
  document_payload out;
  if (auto head = read_id_and_name(value, out); !head)
    return std::unexpected(std::move(head.error()));
  auto content_type = get_string(value, "contentType");
  if (!content_type) return std::unexpected(std::move(content_type.error()));
  out.content_type = std::move(*content_type);
  // Reading the id has made sure that the value is an object.
  const auto size = value.find("sizeBytes");
  if (size == value.end()) return std::unexpected(missing_field_text("sizeBytes"));
  if (!size->is_number()) return std::unexpected("field \"sizeBytes\" must be a number");
  out.size_bytes = size_from_number(*size);
  const auto updated = get_time_point(value, "updatedAt");
  if (!updated) return std::unexpected(updated.error());
  out.updated_at = *updated;
  if (const auto chat = value.find("associatedChatSessionId");
      chat != value.end() && !chat->is_null()) {
    if (!chat->is_string()) return std::unexpected(must_be_string_text("associatedChatSessionId"));
    out.associated_chat_session_id = from_utf8(chat->get_ref<const std::string&>());
  }
  return out;
}

read_result<std::vector<document>> parse_document_list(const json& reply) {
  return read_each<document>(reply, parse_document_payload);
}

}  // namespace rest

cloud_client::handle http_cloud_client::get_documents(const callback<std::vector<document>>& done) {
  return start(http_request_type::get, u"api/documents", common_headers(), std::string(),
               rest::json_completion<std::vector<document>>(done, rest::parse_document_list));
}

cloud_client::handle http_cloud_client::create_document(const wstring& name, const bytes& content,
                                                        const std::string& content_type,
                                                        const callback<document>& done) {
  const std::string boundary = rest::multipart_boundary();
  return start(http_request_type::post, u"api/documents",
               multipart_headers(common_headers(), boundary),
               rest::build_document_multipart_body(boundary, name, content, content_type),
               document_completion(done));
}

cloud_client::handle http_cloud_client::load_document(std::int32_t id,
                                                      const callback<bytes>& done) {
  return start(http_request_type::get, document_path(id) + u"/content", common_headers(),
               std::string(), [done](const async::async_result<http_response>& result) {
                 using out = async::async_result<bytes>;
                 if (!result.ok()) return done(out::failure(result.error()));
                 const http_response& response = result.value();
                 if (auto message = http_status_error(response)) {
                   return done(out::failure(std::move(*message)));
                 }
                 // The content as it came: no parsing, no check of its type. Copied as bytes
                 // (one block copy) rather than converted char by char.
                 const auto* data = reinterpret_cast<const std::uint8_t*>(response.body.data());
                 done(out::success(bytes(data, data + response.body.size())));
               });
}

cloud_client::handle http_cloud_client::update_document(std::int32_t id,
                                                        std::optional<wstring> name,
                                                        std::optional<wstring> chat_id,
                                                        const callback<document>& done) {
  return start(http_request_type::patch, document_path(id), common_post_headers(),
               rest::request_body(rest::document_update_json(name, chat_id)),
               document_completion(done));
}

cloud_client::handle http_cloud_client::save_document(std::int32_t id, const wstring& name,
                                                      const bytes& content,
                                                      const std::string& content_type,
                                                      const callback<document>& done) {
  const std::string boundary = rest::multipart_boundary();
  return start(http_request_type::put, document_path(id),
               multipart_headers(common_headers(), boundary),
               rest::build_document_multipart_body(boundary, name, content, content_type),
               document_completion(done));
}

cloud_client::handle http_cloud_client::delete_document(std::int32_t id,
                                                        const callback<bool>& done) {
  return start(http_request_type::delete_, document_path(id), common_headers(), std::string(),
               rest::bool_completion(done));
}

}  // namespace varnex::net
