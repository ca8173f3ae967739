/*
 * Routes each agent request by its dynamic type to one of two cloud client calls, and turns the
 * replies of both into agent responses in one shared completion step. A message leaves its
 * instructions and tool schemas in the members, and the tool results that follow are sent with
 * those. A function call in a reply leaves its tool name under its call id until the result for
 * that id is sent, which takes the name out again.
 */
#include "ai/cloud_agent_impl.h"

#include <utility>

#include "ai/agent_request.h"
#include "ai/agent_response.h"
#include "ai/schema.h"

namespace varnex {

namespace {

using reply = net::cloud_client::tools_message_response;

}  // namespace

cloud_agent_impl::cloud_agent_impl(net::cloud_client& client, wstring chat_id)
    : client_(client), chat_id_(std::move(chat_id)) {}

cloud_agent_impl::~cloud_agent_impl() = default;

async::operation_handle cloud_agent_impl::send_request(
    std::unique_ptr<ai::agent_request> request,
    const std::vector<const ai::tools::abstract_tool_def*>& tool_defs, const wstring& instructions,
    bool use_context, response_callback&& callback) {
  if (const auto* message = dynamic_cast<const ai::message_request*>(request.get())) {
    return send_message(message->text, instructions, ai::openai::generate_tool_schemas(tool_defs),
                        use_context, std::move(callback));
  }
  // The tool definitions, instructions and flag passed with a tool result are ignored here; the
  // values stored by the latest message go out instead.
  if (const auto* result = dynamic_cast<const ai::function_call_result_request*>(request.get()))
    return send_result(result->call_id, result->output, std::move(callback));
  return {};
}

async::operation_handle cloud_agent_impl::send_message(const wstring& text,
                                                       const wstring& instructions,
                                                       nlohmann::ordered_json tools,
                                                       bool use_context,
                                                       response_callback&& callback) {
  // Stored before the send because the client is given the members themselves, and send_result
  // passes them again later. The use-context flag is not kept, since a result is sent without one.
  instructions_ = instructions;
  tools_ = std::move(tools);
  return client_.send_ex_message(
      chat_id_, text, instructions_, tools_, use_context,
      [this, callback = std::move(callback)](const async::async_result<reply>& r) {
        deliver(r, callback);
      });
}

async::operation_handle cloud_agent_impl::send_result(const std::string& call_id,
                                                      const wstring& output,
                                                      response_callback&& callback) {
  // The agent only answers calls that this back end delivered; an unknown id goes with no
  // tool name rather than failing, and the service judges it.
  wstring tool_name;
  if (auto it = call_tools_.find(call_id); it != call_tools_.end()) {
    // The name is moved out before the erase destroys its entry. With {"c1": "find"} stored, the
    // first result for "c1" goes with "find" and empties the map; a second one would go with an
    // empty name.
    tool_name = std::move(it->second);
    call_tools_.erase(it);
  }
  return client_.send_ex_result(chat_id_, call_id, tool_name, output, instructions_, tools_,
                                [this, callback = std::move(callback)](
                                    const async::async_result<reply>& r) { deliver(r, callback); });
}

void cloud_agent_impl::deliver(const async::async_result<reply>& r,
                               const response_callback& callback) {
  if (!r.ok()) return callback(response_result::failure(r.error()));
  const reply& answer = r.value();
  if (answer.kind == reply::response_kind::message)
    return callback(response_result::success(std::make_unique<ai::message_response>(answer.text)));
  // Recorded first: the agent may send this call's result from inside the callback.
  call_tools_[answer.call_id] = answer.tool_name;
  // Kept as the last step: the callback may start the next request, which changes call_tools_, or
  // release this call's handle, so nothing is touched after it.
  callback(response_result::success(std::make_unique<ai::function_call_response>(
      answer.call_id, answer.tool_name, answer.arguments)));
}

}  // namespace varnex
