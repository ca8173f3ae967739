// The text actions that the service keeps for the signed-in user under "api/actions". Every
// call that creates, changes, deletes or runs an action carries a fresh "Request-Id".

#include <algorithm>

#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace varnex::net {

namespace {

using nlohmann::json;
using user_action = cloud_client::user_action;

wstring action_path(std::int32_t id) {
  return u"api/actions/" + rest::path_id(id);
}

rest::read_result<user_action> read_action(const json& value) {
  auto payload = rest::parse_action_payload(value);
  if (!payload) return std::unexpected(std::move(payload.error()));
  return user_action{payload->id, std::move(payload->name), std::move(payload->prompt),
                     std::move(payload->data)};
}

rest::read_result<wstring> read_text(const json& reply) {
  auto text = rest::get_string(reply, "text");
  if (!text) return std::unexpected(std::move(text.error()));
  return rest::from_utf8(*text);
}

http_completion action_list_completion(const cloud_client::callback<std::vector<user_action>>& done,
                                       bool sort_by_order_index) {
  return rest::json_completion<std::vector<user_action>>(
      done, [sort_by_order_index](const json& reply) {
        return rest::parse_action_list(reply, sort_by_order_index);
      });
}

}  // namespace

namespace rest {

json action_request_json(const user_action& action) {
  json body;
  // The service takes an empty container as no data at all.
  const bool empty = action.data.is_null() ||
                     ((action.data.is_object() || action.data.is_array()) && action.data.empty());
  body["data"] = empty ? json(nullptr) : action.data;
  body["name"] = to_utf8(action.name);
  body["prompt"] = to_utf8(action.prompt);
  return body;
}

read_result<action_payload> parse_action_payload(const json& value) {
  action_payload out;
  if (auto head = read_id_and_name(value, out); !head)
    return std::unexpected(std::move(head.error()));
  auto prompt = get_string(value, "prompt");
  if (!prompt) return std::unexpected(std::move(prompt.error()));
  out.prompt = from_utf8(*prompt);
  // Reading the id has made sure that the value is an object.
  if (const auto order = value.find("orderIndex"); order != value.end()) {
    out.order_index = integer_value<std::int32_t>(*order).value_or(0);
  }
  if (const auto data = value.find("data"); data != value.end() && !data->is_null()) {
    out.data = *data;
  }
  return out;
}

read_result<std::vector<user_action>> parse_action_list(const json& reply,
                                                        bool sort_by_order_index) {
  auto payloads = read_each<action_payload>(reply, parse_action_payload);
  if (!payloads) return std::unexpected(std::move(payloads.error()));
  if (sort_by_order_index) {
    std::stable_sort(payloads->begin(), payloads->end(),
                     [](const action_payload& a, const action_payload& b) {
                       return a.order_index < b.order_index;
                     });
  }
  std::vector<user_action> actions;
  actions.reserve(payloads->size());
  for (action_payload& p : *payloads) {
    actions.push_back({p.id, std::move(p.name), std::move(p.prompt), std::move(p.data)});
  }
  return actions;
}

}  // namespace rest

cloud_client::handle http_cloud_client::create_action(const user_action& action,
                                                      const callback<user_action>& done) {
  return start(http_request_type::post, u"api/actions",
               rest::with_request_id(common_post_headers()),
               rest::request_body(rest::action_request_json(action)),
               rest::json_completion<user_action>(done, read_action));
}

cloud_client::handle http_cloud_client::list_actions(
    const callback<std::vector<user_action>>& done) {
  return start(http_request_type::get, u"api/actions", common_headers(), std::string(),
               action_list_completion(done, /*sort_by_order_index=*/true));
}

cloud_client::handle http_cloud_client::update_action(const user_action& action,
                                                      const callback<user_action>& done) {
  // The id travels in the path alone.
  return start(http_request_type::put, action_path(action.id),
               rest::with_request_id(common_post_headers()),
               rest::request_body(rest::action_request_json(action)),
               rest::json_completion<user_action>(done, read_action));
}

cloud_client::handle http_cloud_client::update_actions_batch(
    const std::vector<user_action>& actions, const callback<std::vector<user_action>>& done) {
  json list = json::array();
  for (const user_action& action : actions)
    list.push_back(rest::action_request_json(action));
  json body;
  body["actions"] = std::move(list);
  return start(http_request_type::put, u"api/actions/batch",
               rest::with_request_id(common_post_headers()), rest::request_body(body),
               action_list_completion(done, /*sort_by_order_index=*/false));
}

cloud_client::handle http_cloud_client::delete_action(std::int32_t id, const callback<bool>& done) {
  return start(http_request_type::delete_, action_path(id), rest::with_request_id(common_headers()),
               std::string(), rest::bool_completion(done));
}

cloud_client::handle http_cloud_client::execute_action(std::int32_t id, const wstring& text,
                                                       const callback<wstring>& done) {
  json body;
  body["text"] = rest::to_utf8(text);
  return start(http_request_type::post, action_path(id) + u"/execute",
               rest::with_request_id(common_post_headers()), rest::request_body(body),
               rest::json_completion<wstring>(done, read_text));
}

}  // namespace varnex::net
