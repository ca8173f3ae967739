#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/agent_impl.h"
#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex::net {
class http_client;
}

namespace varnex::ai::openai {

// The service's address. Fixed: no option or setting changes it; only the test suite's variable
// of core/openai_test_address.h moves it, to its own server on the loopback.
inline constexpr std::string_view service_address = "https://api.openai.com";

// The model back end over the OpenAI Responses API, bound to one conversation on the service.
// Each step posts only the newest input item; the history stays with the conversation. Every
// call carries exactly the headers "Authorization" (the key as a bearer token) and
// "Content-Type"; the key appears nowhere else and is never logged.
class openai_agent_impl : public agent_impl {
 public:
  using agent_result = async::async_result<std::unique_ptr<openai_agent_impl>>;
  using agent_callback = std::function<void(const agent_result&)>;

  // `address` differs from service_address for the test suite's own server alone.
  openai_agent_impl(net::http_client& http_client, const wstring& key, const wstring& model,
                    std::string conversation_id,
                    std::string address = std::string(service_address));
  openai_agent_impl(const openai_agent_impl&) = delete;
  openai_agent_impl& operator=(const openai_agent_impl&) = delete;
  // Sends nothing; the conversation stays on the service.
  ~openai_agent_impl() override;

  // Opens a new conversation; the callback receives a back end bound to it. The result it is
  // handed is a temporary of the completion, not a constant object: the callee may move the
  // back end out of it.
  static async::operation_handle start_new_conversation(
      net::http_client& http_client, const wstring& key, const wstring& model,
      agent_callback&& callback, std::string address = std::string(service_address));

  const std::string& conversation_id() const { return conversation_id_; }

  // The use-context flag is not used: the conversation holds the whole history. The
  // completion uses nothing of this back end, so an answer may arrive after it is gone.
  async::operation_handle send_request(
      std::unique_ptr<agent_request> request,
      const std::vector<const tools::abstract_tool_def*>& tool_defs, const wstring& instructions,
      bool use_context, response_callback&& callback) override;

 private:
  net::http_client& http_client_;
  wstring key_;
  wstring model_;
  std::string conversation_id_;
  std::string address_;
};

}  // namespace varnex::ai::openai
