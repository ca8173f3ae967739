#pragma once

// An in-memory cloud service on the suite's HTTP server (127.0.0.1 only) that speaks the REST
// interface the program's cloud client speaks, for tests of the whole program: one account
// (signed in by e-mail and password, optionally with its e-mail still to be verified by a
// code), its settings, its documents and their chats. Requests are answered under the base
// address url(), whose path is "/api" (the client puts its own "api/..." paths below it).
//
// Everything it is asked and answers goes, one line a request ("POST /api/api/auth/login
// 401"), to the record file; the text of each document as the service holds it goes to
// "<id>.txt" in the documents folder, written before the request's line, and the user's
// settings document (where the text actions are), as the last save left it, to the settings
// file. Passwords, keys and other bodies are never recorded.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "http_test_server.h"

namespace varnex::test {

class cloud_test_service {
 public:
  struct account {
    std::string email;
    std::string password;
    std::string name;
    // Empty: the e-mail is verified; otherwise the code that verifies it.
    std::string verification_code;
  };

  cloud_test_service(account user, std::filesystem::path record_file,
                     std::filesystem::path documents_dir, std::filesystem::path settings_file);

  // "http://127.0.0.1:<port>/api".
  std::string url() const { return http_.url("/api"); }
  std::uint16_t port() const { return http_.port(); }
  // The key a successful sign-in hands out (random for each service).
  const std::string& api_key() const { return api_key_; }

  void add_document(const std::string& name, const std::string& text);
  // The next saves of a document's content are answered with a database error.
  void refuse_saves(int count) { refused_saves_ += count; }
  // Writes a line of the test's own into the record ("control exit").
  void note(const std::string& line);

 private:
  struct document {
    std::string name;
    std::string content_type = "text/plain";
    std::string content;
    std::int64_t updated_at = 0;
    std::optional<std::string> chat;
  };

  http_test_reply answer(const http_test_request& request);
  http_test_reply route(const http_test_request& request, const std::string& method,
                        const std::string& path);
  http_test_reply documents(const http_test_request& request, const std::string& method,
                            const std::string& rest);
  bool signed_in(const http_test_request& request) const;
  nlohmann::json user_reply() const;
  nlohmann::json record(std::int32_t id, const document& doc) const;
  void keep(std::int32_t id);

  http_test_server http_;
  account user_;
  std::string api_key_;
  nlohmann::json settings_;
  std::map<std::int32_t, document> documents_;
  std::int32_t next_id_ = 1;
  int next_chat_ = 1;
  int refused_saves_ = 0;
  std::filesystem::path record_file_;
  std::filesystem::path documents_dir_;
  std::filesystem::path settings_file_;
};

}  // namespace varnex::test
