// Sign-in and account: the operations that create, prove and end the user's identity. The
// ones that establish an identity, and logout, send the JSON content type alone; those that
// act on the signed-in account send the identity headers. Passwords travel in bodies only.

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;
using rest::to_utf8;

// The body of the three operations that send a code alone.
std::string code_body(const wstring& code) {
  json body;
  body["code"] = to_utf8(code);
  return rest::request_body(body);
}

// register_user and reset_api_key.
http_completion api_key_completion(const cloud_client::callback<wstring>& done) {
  return [done](const async::async_result<http_response>& result) {
    using out = async::async_result<wstring>;
    auto reply = rest::checked_reply(result);
    if (!reply) return done(out::failure(std::move(reply.error())));
    auto key = rest::parse_api_key_response(*reply);
    if (!key) return done(out::failure(rest::from_utf8(key.error())));
    done(out::success(std::move(*key)));
  };
}

// The new identity of oauth_exchange and reset_password: "userLogin", then "userKey".
std::expected<cloud_client::oauth_credentials, wstring> read_credentials(
    const async::async_result<http_response>& result) {
  auto reply = rest::checked_reply(result);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto login = rest::get_string(*reply, "userLogin");
  if (!login) return std::unexpected(rest::from_utf8(login.error()));
  auto key = rest::get_string(*reply, "userKey");
  if (!key) return std::unexpected(rest::from_utf8(key.error()));
  return cloud_client::oauth_credentials{rest::from_utf8(*login), rest::from_utf8(*key)};
}

}  // namespace

namespace rest {

read_result<wstring> parse_api_key_response(const json& reply) {
  if (reply.is_object()) {
    for (const char* key : {"userKey", "apiKey", "api_key", "key"}) {
      const auto it = reply.find(key);
      if (it != reply.end() && it->is_string()) return from_utf8(it->get_ref<const std::string&>());
    }
  }
  return std::unexpected(std::string(no_api_key_text));
}

}  // namespace rest

cloud_client::handle http_cloud_client::login(const wstring& email, const wstring& password,
                                              const callback<std::optional<wstring>>& done) {
  json body;
  body["email"] = to_utf8(email);
  body["password"] = to_utf8(password);
  return start(http_request_type::post, u"api/auth/login", rest::json_content_type(),
               rest::request_body(body), [done](const async::async_result<http_response>& result) {
                 using out = async::async_result<std::optional<wstring>>;
                 // The service refused the e-mail and password: an answer, not a failure.
                 if (result.ok() && result.value().status == 401) {
                   return done(out::success(std::nullopt));
                 }
                 auto reply = rest::checked_reply(result);
                 if (!reply) return done(out::failure(std::move(reply.error())));
                 auto key = rest::parse_api_key_response(*reply);
                 if (!key) return done(out::failure(rest::from_utf8(key.error())));
                 done(out::success(std::optional<wstring>(std::move(*key))));
               });
}

cloud_client::handle http_cloud_client::register_user(const wstring& email, const wstring& name,
                                                      const wstring& password,
                                                      const wstring& invite_code,
                                                      const callback<wstring>& done) {
  json body;
  body["email"] = to_utf8(email);
  body["name"] = to_utf8(name);
  body["password"] = to_utf8(password);
  if (!invite_code.empty()) body["invite_id"] = to_utf8(invite_code);
  return start(http_request_type::post, u"api/auth/register", rest::json_content_type(),
               rest::request_body(body), api_key_completion(done));
}

cloud_client::handle http_cloud_client::verify_email(const wstring& code,
                                                     const callback<bool>& done) {
  return start(http_request_type::post, u"api/auth/verify-email", common_post_headers(),
               code_body(code), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::resend_verification_email(const callback<bool>& done) {
  return start(http_request_type::post, u"api/auth/verification-email/resend",
               common_post_headers(), std::string(), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::reset_api_key(const callback<wstring>& done) {
  return start(http_request_type::post, u"api/auth/reset-key",
               rest::with_request_id(common_post_headers()), std::string(),
               api_key_completion(done));
}

cloud_client::handle http_cloud_client::oauth_exchange(const wstring& code,
                                                       const callback<oauth_credentials>& done) {
  return start(http_request_type::post, u"api/auth/oauth/google/exchange",
               rest::json_content_type(), code_body(code),
               [done](const async::async_result<http_response>& result) {
                 using out = async::async_result<oauth_credentials>;
                 auto credentials = read_credentials(result);
                 if (!credentials) return done(out::failure(std::move(credentials.error())));
                 done(out::success(std::move(*credentials)));
               });
}

cloud_client::handle http_cloud_client::link_oauth_identity(const wstring& code,
                                                            const callback<bool>& done) {
  return start(http_request_type::post, u"api/me/oauth-identities/google/exchange",
               common_post_headers(), code_body(code), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::logout(const callback<bool>& done) {
  // No identity headers, whatever the client holds.
  return start(http_request_type::post, u"api/auth/logout", rest::json_content_type(),
               std::string(), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::request_password_recovery(const wstring& email,
                                                                  const callback<bool>& done) {
  json body;
  body["email"] = to_utf8(email);
  return start(http_request_type::post, u"api/auth/password-recovery/request",
               rest::json_content_type(), rest::request_body(body), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::reset_password(
    const wstring& code, const wstring& password, const callback<password_reset_result>& done) {
  json body;
  body["code"] = to_utf8(code);
  body["password"] = to_utf8(password);
  return start(http_request_type::post, u"api/auth/password-recovery/reset",
               rest::json_content_type(), rest::request_body(body),
               [done](const async::async_result<http_response>& result) {
                 using out = async::async_result<password_reset_result>;
                 using status = password_reset_result::status_code;
                 if (!result.ok()) return done(out::failure(result.error()));
                 const http_response& response = result.value();
                 if (response.status == 422) {
                   // Two recovery-code errors are answers of their own; any other 422 is a failure.
                   const auto parsed = rest::parse_body(response.body);
                   if (parsed && parsed->is_object()) {
                     const auto code = parsed->find("code");
                     if (code != parsed->end() && code->is_string()) {
                       const auto& word = code->get_ref<const std::string&>();
                       if (word == "INVALID_PASSWORD_RECOVERY_CODE") {
                         return done(out::success({{}, {}, status::invalid_code}));
                       }
                       if (word == "PASSWORD_RECOVERY_CODE_EXPIRED") {
                         return done(out::success({{}, {}, status::code_expired}));
                       }
                     }
                   }
                 }
                 auto credentials = read_credentials(result);
                 if (!credentials) return done(out::failure(std::move(credentials.error())));
                 done(out::success({std::move(credentials->user_login),
                                    std::move(credentials->user_key), status::ok}));
               });
}

cloud_client::handle http_cloud_client::change_password(const wstring& password,
                                                        const callback<bool>& done) {
  json body;
  body["password"] = to_utf8(password);
  return start(http_request_type::post, u"api/auth/password", common_post_headers(),
               rest::request_body(body), rest::bool_completion(done));
}

}  // namespace varnex::net
