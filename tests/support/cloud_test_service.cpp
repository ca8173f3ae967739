/*
 * Answers HTTP requests from state held in memory and mirrors part of it to files. answer() takes
 * each request from the HTTP server, cuts off the base path and lets route() decide, which passes
 * document paths on to documents(). The order of the checks in route() is the access rule: sign-in
 * and sign-out are open, the verification paths need the key, and the rest also need a verified
 * e-mail. Files are written before the request is noted in the record, and the reply is sent after
 * that, so a script that waits for either finds them up to date.
 */
#include "cloud_test_service.h"

#include <chrono>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>

namespace varnex::test {

namespace {

using nlohmann::json;

http_test_reply json_reply(int status, const json& body) {
  return http_test_reply::json(status, body.dump());
}

http_test_reply error_reply(int status, const std::string& code, const std::string& message) {
  return json_reply(status, {{"code", code}, {"message", message}});
}

http_test_reply not_found() {
  return error_reply(404, "NOT_FOUND", "No such resource");
}

std::string random_key() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string key = "key-";
  for (int i = 0; i < 32; ++i)
    key += "0123456789abcdef"[digit(device)];
  return key;
}

// Whole or not at all, for a script that reads the file at any moment.
void write_whole(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = path.string() + ".new";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the rename. The temporary stands beside the target, so the rename stays within one
  // file system and replaces the old file in one step.
  std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(temporary, path);
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::int32_t> parse_id(const std::string& text) {
  // Nine digits make at most 999999999, which fits in 32 bits, so the sum below cannot overflow.
  // "12" goes 1, then 1 * 10 + 2 = 12; an empty text, a sign or a letter gives no id.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t id = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  return id;
}

json parse_json(const std::string& body) {
  // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
  // is_object() is false for it, so callers test that before they look for members.
  return json::parse(body, nullptr, false);
}

std::optional<std::string> string_member(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The fields of a multipart/form-data body by name: the client sends "name" and "file".
std::map<std::string, std::string> form_fields(const http_test_request& request) {
  std::map<std::string, std::string> fields;
  const std::string type = request.header("Content-Type").value_or("");
  constexpr std::string_view boundary = "boundary=";
  const std::size_t at = type.find(boundary);
  if (at == std::string::npos) return fields;
  // All that follows "boundary=" is taken, so the boundary has to be the last parameter of the
  // header and stand without quotes: "boundary=X" gives the delimiter "--X".
  const std::string delimiter = "--" + type.substr(at + boundary.size());
  const std::string& body = request.body;
  std::size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;
    const std::size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) break;
    // The line break before a delimiter belongs to the delimiter, so it is part of the search and
    // stays out of the value. A text that itself ends in a line break keeps it.
    const std::size_t next = body.find("\r\n" + delimiter, head_end + 4);
    if (next == std::string::npos) break;
    const std::string head = body.substr(pos, head_end - pos);
    // The leading "; " keeps this from matching inside "filename=", which also ends in "name=".
    constexpr std::string_view name_key = "; name=\"";
    const std::size_t name_at = head.find(name_key);
    if (name_at != std::string::npos) {
      const std::size_t begin = name_at + name_key.size();
      const std::size_t end = head.find('"', begin);
      if (end != std::string::npos)
        fields[head.substr(begin, end - begin)] = body.substr(head_end + 4, next - head_end - 4);
    }
    pos = next + 2;
  }
  return fields;
}

}  // namespace

cloud_test_service::cloud_test_service(account user, std::filesystem::path record_file,
                                       std::filesystem::path documents_dir,
                                       std::filesystem::path settings_file)
    : user_(std::move(user)),
      api_key_(random_key()),
      record_file_(std::move(record_file)),
      documents_dir_(std::move(documents_dir)),
      settings_file_(std::move(settings_file)) {
  std::filesystem::create_directories(documents_dir_);
  // The server already listens here, but it takes connections from the event loop, so no request
  // can come before the handler is set. The handler holds this, so the service must stay where it
  // was built.
  http_.set_handler([this](const http_test_request& request) { return answer(request); });
}

void cloud_test_service::add_document(const std::string& name, const std::string& text) {
  // Documents added here and those the client posts share one counter, and a deleted document's
  // number is not given out again.
  const std::int32_t id = next_id_++;
  documents_[id] = document{name, "text/plain", text, now_seconds(), std::nullopt};
  keep(id);
}

void cloud_test_service::note(const std::string& line) {
  std::ofstream(record_file_, std::ios::app) << line << '\n' << std::flush;
}

void cloud_test_service::keep(std::int32_t id) {
  // at() throws for an unknown id, so the document has to be in the map before this is called.
  write_whole(documents_dir_ / (std::to_string(id) + ".txt"), documents_.at(id).content);
}

http_test_reply cloud_test_service::answer(const http_test_request& request) {
  // Below the base address: "/api" and then the client's "api/..." paths.
  constexpr std::string_view base = "/api/";
  const std::string path = request.path();
  http_test_reply reply = path.starts_with(base)
                              ? route(request, request.method, path.substr(base.size()))
                              : not_found();
  note(request.method + " " + path + " " + std::to_string(reply.status));
  return reply;
}

bool cloud_test_service::signed_in(const http_test_request& request) const {
  // A missing header is an empty optional, which equals no string, so it counts as not signed in.
  return request.header("X-User-Login") == user_.email && request.header("X-User-Key") == api_key_;
}

// The settings are JSON null until the client first saves them. Whether the e-mail is verified
// follows from the pending code alone, and the usage figures are fixed.
json cloud_test_service::user_reply() const {
  json user = {{"id", 1},
               {"email", user_.email},
               {"name", user_.name},
               {"provider", "email"},
               {"role", "user"},
               {"emailVerified", user_.verification_code.empty()}};
  json usage = {{"plan", "Free"},
                {"aiRequests", {{"used", 0}, {"limit", 100}, {"remaining", 100}}},
                {"tokens", {{"used", 0}, {"limit", 100000}, {"remaining", 100000}}},
                {"documentStorage", {{"used", 0}, {"limit", 1000}, {"remaining", 1000}}}};
  return {{"user", user}, {"settings", settings_}, {"usage", usage}};
}

json cloud_test_service::record(std::int32_t id, const document& doc) const {
  json out = {{"id", id},
              {"name", doc.name},
              {"contentType", doc.content_type},
              {"sizeBytes", doc.content.size()},
              {"updatedAt", doc.updated_at}};
  out["associatedChatSessionId"] = doc.chat ? json(*doc.chat) : json(nullptr);
  return out;
}

http_test_reply cloud_test_service::route(const http_test_request& request,
                                          const std::string& method, const std::string& path) {
  if (method == "POST" && path == "api/auth/login") {
    const json body = parse_json(request.body);
    if (string_member(body, "email") != user_.email ||
        string_member(body, "password") != user_.password)
      return error_reply(401, "INVALID_CREDENTIALS", "Invalid email or password");
    return json_reply(200, {{"userKey", api_key_}});
  }
  if (method == "POST" && path == "api/auth/logout") return json_reply(200, json::object());

  if (!signed_in(request)) return error_reply(401, "UNAUTHORIZED", "Not signed in");

  if (method == "POST" && path == "api/auth/verify-email") {
    if (string_member(parse_json(request.body), "code") != user_.verification_code)
      return error_reply(400, "INVALID_VERIFICATION_CODE", "Wrong code");
    user_.verification_code.clear();
    return json_reply(200, json::object());
  }
  if (method == "POST" && path == "api/auth/verification-email/resend")
    return json_reply(200, json::object());
  // The two verification paths have to come before this check, or an account with a pending code
  // could never be verified.
  if (!user_.verification_code.empty())
    return error_reply(403, "EMAIL_NOT_VERIFIED", "Email is not verified");

  if (method == "GET" && path == "api/me") return json_reply(200, user_reply());
  if (method == "PUT" && path == "api/me/settings") {
    const json body = parse_json(request.body);
    if (!body.is_object()) return error_reply(400, "BAD_JSON", "Bad request");
    settings_ = body;
    write_whole(settings_file_, settings_.dump(2) + "\n");
    return json_reply(200, user_reply());
  }
  if (method == "GET" && path == "api/actions") return json_reply(200, json::array());
  if (method == "POST" && path == "api/chat") {
    return json_reply(200, {{"chatId", "chat-" + std::to_string(next_chat_++)}});
  }
  if (method == "GET" && path.starts_with("api/chat/") && path.ends_with("/log"))
    return json_reply(200, {{"messages", json::array()}});
  constexpr std::string_view documents_path = "api/documents";
  // The slash in the second test keeps out longer names such as "api/documentsX". documents() gets
  // an empty rest for the list itself, or one such as "/7/content".
  if (path == documents_path || path.starts_with("api/documents/"))
    return documents(request, method, path.substr(documents_path.size()));
  return not_found();
}

http_test_reply cloud_test_service::documents(const http_test_request& request,
                                              const std::string& method, const std::string& rest) {
  if (rest.empty()) {
    if (method == "GET") {
      json list = json::array();
      for (const auto& [id, doc] : documents_)
        list.push_back(record(id, doc));
      return json_reply(200, list);
    }
    if (method == "POST") {
      auto fields = form_fields(request);
      if (!fields.contains("name") || !fields.contains("file"))
        return error_reply(400, "BAD_JSON", "Bad request");
      const std::int32_t id = next_id_++;
      documents_[id] =
          document{fields["name"], "text/plain", fields["file"], now_seconds(), std::nullopt};
      keep(id);
      return json_reply(200, record(id, documents_.at(id)));
    }
    return not_found();
  }

  // "/<id>" or "/<id>/content".
  const std::string tail = rest.substr(1);
  // For "/7/content" the tail is "7/content", the id 7 and what "/content"; for "/7" there is no
  // slash, the id takes the whole tail and what is empty. "/7/" leaves "/", which gets a 404
  // below.
  const std::size_t slash = tail.find('/');
  const auto id = parse_id(tail.substr(0, slash));
  const std::string what = slash == std::string::npos ? std::string() : tail.substr(slash);
  if (!id || !documents_.contains(*id)) return not_found();
  document& doc = documents_.at(*id);

  if (what == "/content" && method == "GET") return http_test_reply::text(200, doc.content);
  if (!what.empty()) return not_found();
  if (method == "PUT") {
    // The refusal comes before the form is read and uses up one count, so the document and its
    // file stay as they were and the same save can succeed later. POST and PATCH do not look at
    // the count.
    if (refused_saves_ > 0) {
      --refused_saves_;
      return error_reply(500, "DATABASE_ERROR", "The database is not answering");
    }
    auto fields = form_fields(request);
    if (!fields.contains("name") || !fields.contains("file"))
      return error_reply(400, "BAD_JSON", "Bad request");
    doc.name = fields["name"];
    doc.content = fields["file"];
    doc.updated_at = now_seconds();
    keep(*id);
    return json_reply(200, record(*id, doc));
  }
  if (method == "PATCH") {
    const json body = parse_json(request.body);
    if (!body.is_object()) return error_reply(400, "BAD_JSON", "Bad request");
    if (auto name = string_member(body, "name")) doc.name = *name;
    // An absent member leaves the chat as it is; null, or another value that is not a string,
    // clears it. The text is untouched, so the file needs no rewrite.
    if (const auto chat = body.find("associatedChatSessionId"); chat != body.end())
      doc.chat = chat->is_string() ? std::optional(chat->get<std::string>()) : std::nullopt;
    doc.updated_at = now_seconds();
    return json_reply(200, record(*id, doc));
  }
  if (method == "DELETE") {
    // This ends the life of doc, so only the id may be used from here on.
    documents_.erase(*id);
    std::filesystem::remove(documents_dir_ / (std::to_string(*id) + ".txt"));
    return http_test_reply::with_status(204);
  }
  return not_found();
}

}  // namespace varnex::test
