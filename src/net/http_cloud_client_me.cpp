// The current user, the usage of the current period and the user's settings: one reply
// shape ("user", "settings", "usage") read by all four operations.

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;

constexpr std::string_view no_user_text = "missing or invalid field: \"user\"";
constexpr std::string_view email_verified_text = "field \"emailVerified\" must be a boolean";

// The reply of get_me and update_user_info as a user.
http_completion user_completion(const cloud_client::callback<cloud_client::user_info>& done) {
  return rest::json_completion<cloud_client::user_info>(done, rest::parse_get_me_response);
}

// Reads the body of a reply that arrived whole, without failing on bad JSON.
bool has_code(const http_response& response, std::string_view code) {
  const auto parsed = rest::parse_body(response.body);
  if (!parsed || !parsed->is_object()) return false;
  const auto it = parsed->find("code");
  return it != parsed->end() && it->is_string() && it->get_ref<const std::string&>() == code;
}

}  // namespace

namespace rest {

cloud_client::usage_counter parse_usage_counter(const json& usage, const std::string& key) {
  cloud_client::usage_counter counter;
  const auto it = usage.find(key);
  if (it == usage.end() || !it->is_object()) return counter;
  const auto read = [&](const char* name) -> std::int64_t {
    const auto value = it->find(name);
    if (value == it->end()) return 0;
    return integer_value<std::int64_t>(*value).value_or(0);
  };
  counter.used = read("used");
  counter.limit = read("limit");
  counter.remaining = read("remaining");
  return counter;
}

read_result<get_me_response> parse_get_me_response(const json& reply) {
  if (!reply.is_object()) return std::unexpected(std::string(no_user_text));
  const auto user = reply.find("user");
  if (user == reply.end() || !user->is_object()) return std::unexpected(std::string(no_user_text));

  get_me_response out;
  const auto id = get_int(*user);
  if (!id) return std::unexpected(id.error());
  out.id = *id;
  const auto email = get_string(*user, "email");
  if (!email) return std::unexpected(email.error());
  out.email = from_utf8(*email);
  if (const auto name = user->find("name"); name != user->end() && !name->is_null()) {
    if (!name->is_string()) return std::unexpected(must_be_string_text("name"));
    out.name = from_utf8(name->get_ref<const std::string&>());
  }
  const auto provider = get_string(*user, "provider");
  if (!provider) return std::unexpected(provider.error());
  out.provider = from_utf8(*provider);
  const auto role = get_string(*user, "role");
  if (!role) return std::unexpected(role.error());
  out.role = from_utf8(*role);
  if (const auto verified = user->find("emailVerified"); verified != user->end()) {
    if (!verified->is_boolean()) return std::unexpected(std::string(email_verified_text));
    out.email_verified = verified->get<bool>();
  }

  // What follows never fails: an unusable part keeps its default.
  if (const auto settings = reply.find("settings");
      settings != reply.end() && settings->is_object()) {
    out.settings = *settings;
  }
  const auto usage = reply.find("usage");
  if (usage == reply.end() || !usage->is_object()) return out;
  out.ai_requests = parse_usage_counter(*usage, "aiRequests");
  out.tokens = parse_usage_counter(*usage, "tokens");
  out.document_storage = parse_usage_counter(*usage, "documentStorage");
  if (const auto plan = usage->find("plan"); plan != usage->end() && plan->is_string()) {
    out.plan = plan->get_ref<const std::string&>();
  }
  if (const auto from = get_time_point(*usage, "periodFrom")) out.period_from = *from;
  if (const auto to = get_time_point(*usage, "periodTo")) out.period_to = *to;
  return out;
}

}  // namespace rest

cloud_client::handle http_cloud_client::get_me(const callback<user_info>& done) {
  return start(http_request_type::get, u"api/me", common_headers(), std::string(),
               user_completion(done));
}

cloud_client::handle http_cloud_client::try_get_me(const callback<try_get_me_result>& done) {
  return start(http_request_type::get, u"api/me", common_headers(), std::string(),
               [done](const async::async_result<http_response>& result) {
                 using out = async::async_result<try_get_me_result>;
                 using status = try_get_me_result::status_code;
                 if (result.ok()) {
                   const http_response& response = result.value();
                   if (response.status == 401) {
                     return done(out::success({status::not_authorized, {}}));
                   }
                   if (response.status == 403 && has_code(response, "EMAIL_NOT_VERIFIED")) {
                     return done(out::success({status::email_not_verified, {}}));
                   }
                 }
                 auto reply = rest::checked_reply(result);
                 if (!reply) return done(out::failure(std::move(reply.error())));
                 auto user = rest::parse_get_me_response(*reply);
                 if (!user) return done(out::failure(rest::from_utf8(user.error())));
                 done(out::success({status::ok, std::move(*user)}));
               });
}

cloud_client::handle http_cloud_client::update_user_info(const user_profile& profile,
                                                         const callback<user_info>& done) {
  json body;
  body["name"] = rest::to_utf8(profile.name);
  return start(http_request_type::patch, u"api/me", common_post_headers(), rest::request_body(body),
               user_completion(done));
}

cloud_client::handle http_cloud_client::save_user_settings(const nlohmann::json& settings,
                                                           const callback<nlohmann::json>& done) {
  return start(http_request_type::put, u"api/me/settings", common_post_headers(),
               rest::compact_body(settings),
               rest::json_completion<json>(done, [](const json& reply) -> rest::read_result<json> {
                 // The reply must be a whole user reply; its settings are the result.
                 auto user = rest::parse_get_me_response(reply);
                 if (!user) return std::unexpected(std::move(user.error()));
                 return std::move(user->settings);
               }));
}

}  // namespace varnex::net
