#include "ai/openai/openai_agent_impl.h"

#include <exception>
#include <utility>

#include "ai/openai/protocol.h"
#include "http/http_client.h"
#include "http/http_status_error.h"

namespace varnex::ai::openai {

namespace {

net::http_headers headers_for(const wstring& key) {
  return {{"Authorization", "Bearer " + to_utf8(key)}, {"Content-Type", "application/json"}};
}

using http_result = async::async_result<net::http_response>;

// Starts a POST and installs its completion before control returns to the event loop.
async::operation_handle post(net::http_client& client, const std::string& url,
                             const net::http_headers& headers, const std::string& body,
                             net::http_request::completion_handler completion) {
  async::operation_handle handle = client.request(net::http_request_type::post, url, headers, body);
  static_cast<net::http_request*>(handle.get())->set_completion_handler(completion);
  return handle;
}

// A body that could not be written is sent nowhere: a request to an address of no scheme the
// client knows fails later from the event loop, and that failure carries the writing error
// instead. So the caller learns of it like of any other failure, never inside the call.
async::operation_handle fail_later(net::http_client& client, wstring error,
                                   agent_impl::response_callback callback) {
  return post(client, "unwritten-body:", {}, {},
              [error = std::move(error), callback = std::move(callback)](const http_result&) {
                callback(agent_impl::response_result::failure(error));
              });
}

// The failure of a transfer or of a status, if the result has one.
std::optional<wstring> failure_of(const http_result& result) {
  if (!result.ok()) return result.error();
  return net::http_status_error(result.value());
}

}  // namespace

openai_agent_impl::openai_agent_impl(net::http_client& http_client, const wstring& key,
                                     const wstring& model, std::string conversation_id,
                                     std::string address)
    : http_client_(http_client),
      key_(key),
      model_(model),
      conversation_id_(std::move(conversation_id)),
      address_(std::move(address)) {}

openai_agent_impl::~openai_agent_impl() = default;

async::operation_handle openai_agent_impl::start_new_conversation(net::http_client& http_client,
                                                                  const wstring& key,
                                                                  const wstring& model,
                                                                  agent_callback&& callback,
                                                                  std::string address) {
  const std::string url = address + "/v1/conversations";
  return post(http_client, url, headers_for(key), std::string(new_conversation_body),
              [&http_client, key, model, address = std::move(address),
               callback = std::move(callback)](const http_result& result) {
                if (auto error = failure_of(result))
                  return callback(agent_result::failure(std::move(*error)));
                auto id = read_conversation_id(result.value().body);
                if (!id.ok()) return callback(agent_result::failure(id.error()));
                callback(agent_result::success(std::make_unique<openai_agent_impl>(
                    http_client, key, model, std::move(id).value(), address)));
              });
}

async::operation_handle openai_agent_impl::send_request(
    std::unique_ptr<agent_request> request,
    const std::vector<const tools::abstract_tool_def*>& tool_defs, const wstring& instructions,
    bool /*use_context*/, response_callback&& callback) {
  std::string body;
  try {
    body = step_body(request.get(), tool_defs, model_, conversation_id_, instructions);
  } catch (const std::exception& e) {
    return fail_later(http_client_, from_utf8(e.what()), std::move(callback));
  }
  return post(http_client_, address_ + "/v1/responses", headers_for(key_), body,
              [callback = std::move(callback)](const http_result& result) {
                if (auto error = failure_of(result))
                  return callback(response_result::failure(std::move(*error)));
                callback(read_step_reply(result.value().body));
              });
}

}  // namespace varnex::ai::openai
