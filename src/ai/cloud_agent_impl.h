#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/agent_impl.h"
#include "core/wide_string.h"
#include "net/cloud_client.h"

namespace varnex {

// The model back end over the cloud service's chat. The service keeps the history under the
// chat id; a tool's output goes back with the instructions and tools of the latest message
// sent through this back end. Writes no log of its own.
//
// Its completions write to this back end, so every call still under way must be cancelled
// before it is destroyed (the agent destroys its steps first).
class cloud_agent_impl : public ai::agent_impl {
 public:
  cloud_agent_impl(net::cloud_client& client, wstring chat_id);
  cloud_agent_impl(const cloud_agent_impl&) = delete;
  cloud_agent_impl& operator=(const cloud_agent_impl&) = delete;
  ~cloud_agent_impl() override;

  // A request of another kind, or none, sends nothing: the handle is empty and the callback
  // never runs.
  async::operation_handle send_request(
      std::unique_ptr<ai::agent_request> request,
      const std::vector<const ai::tools::abstract_tool_def*>& tool_defs,
      const wstring& instructions, bool use_context, response_callback&& callback) override;

 private:
  async::operation_handle send_message(const wstring& text, const wstring& instructions,
                                       nlohmann::ordered_json tools, bool use_context,
                                       response_callback&& callback);
  async::operation_handle send_result(const std::string& call_id, const wstring& output,
                                      response_callback&& callback);
  // Turns the cloud client's reply into a response of the agent.
  void deliver(const async::async_result<net::cloud_client::tools_message_response>& reply,
               const response_callback& callback);

  net::cloud_client& client_;
  wstring chat_id_;
  // Tool calls delivered to the agent whose results have not been sent: call id to tool name.
  std::map<std::string, wstring> call_tools_;
  wstring instructions_;          // of the latest message
  nlohmann::ordered_json tools_;  // of the latest message; null before the first
};

}  // namespace varnex
