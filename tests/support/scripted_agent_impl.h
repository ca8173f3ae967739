#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/agent_impl.h"
#include "ai/agent_request.h"
#include "ai/agent_response.h"
#include "core/async/event_queue.h"

namespace varnex::test {

// One request as a model back end received it.
struct recorded_agent_request {
  enum class kind { message, function_call_result };

  kind type = kind::message;
  wstring text;         // a message's text
  std::string call_id;  // a tool output's call id
  wstring output;       // a tool output's text
  std::vector<const ai::tools::abstract_tool_def*> tool_defs;
  std::vector<std::string> tool_names;
  wstring instructions;
  bool use_context = false;
  bool cancelled = false;  // its handle was cancelled before an answer was delivered
  bool answered = false;   // its callback ran
};

// What the model says next: final text, a tool call or a failure of the back end. A held
// answer is delivered only when the test releases it.
struct scripted_answer {
  static scripted_answer text(wstring t) {
    scripted_answer a;
    a.message = std::move(t);
    return a;
  }
  static scripted_answer tool_call(std::string call_id, wstring name, wstring arguments) {
    scripted_answer a;
    a.call = ai::function_call_response(std::move(call_id), std::move(name), std::move(arguments));
    return a;
  }
  static scripted_answer failure(wstring error) {
    scripted_answer a;
    a.error = std::move(error);
    return a;
  }
  scripted_answer held() && {
    hold = true;
    return std::move(*this);
  }

  std::optional<wstring> message;
  std::optional<ai::function_call_response> call;
  std::optional<wstring> error;
  bool hold = false;
};

// The script of a model conversation, shared by the test and the back end (which the agent
// owns), so that it outlives the agent. Requests are answered in order from the queue of
// answers, each through the event queue; a request that finds no answer waits for the next
// one pushed. The event queue must outlive the script.
class agent_script {
 public:
  explicit agent_script(async::event_queue& queue) : queue_(queue) {}
  agent_script(const agent_script&) = delete;
  agent_script& operator=(const agent_script&) = delete;

  void push(scripted_answer answer) {
    while (!waiting_.empty()) {
      request_op* op = waiting_.front();
      waiting_.pop_front();
      if (op->cancelled) continue;
      return assign(op, std::move(answer));
    }
    answers_.push_back(std::move(answer));
  }
  void answer_text(wstring text) { push(scripted_answer::text(std::move(text))); }
  void answer_tool_call(std::string call_id, wstring name, wstring arguments) {
    push(scripted_answer::tool_call(std::move(call_id), std::move(name), std::move(arguments)));
  }
  void answer_failure(wstring error) { push(scripted_answer::failure(std::move(error))); }

  // Delivers the oldest held answer (through the event queue); false when none is held.
  bool release() {
    while (!held_.empty()) {
      request_op* op = held_.front();
      held_.pop_front();
      if (op->cancelled) continue;
      post(op);
      return true;
    }
    return false;
  }
  std::size_t held() const { return held_.size(); }

  const std::vector<recorded_agent_request>& requests() const { return requests_; }
  const recorded_agent_request& last() const { return requests_.back(); }

  // Runs inside every send_request before anything is recorded (to make it throw, say).
  std::function<void()> before_send;
  bool impl_destroyed = false;

  async::operation_handle receive(std::unique_ptr<ai::agent_request> request,
                                  const std::vector<const ai::tools::abstract_tool_def*>& defs,
                                  const wstring& instructions, bool use_context,
                                  ai::agent_impl::response_callback&& done) {
    if (before_send) before_send();
    recorded_agent_request r;
    if (auto* m = dynamic_cast<ai::message_request*>(request.get())) {
      r.text = m->text;
    } else if (auto* f = dynamic_cast<ai::function_call_result_request*>(request.get())) {
      r.type = recorded_agent_request::kind::function_call_result;
      r.call_id = f->call_id;
      r.output = f->output;
    }
    r.tool_defs = defs;
    for (const auto* def : defs)
      r.tool_names.push_back(def->get_name());
    r.instructions = instructions;
    r.use_context = use_context;
    requests_.push_back(std::move(r));

    ops_.push_back(std::make_unique<request_op>(this, requests_.size() - 1, std::move(done)));
    request_op* op = ops_.back().get();
    if (answers_.empty()) {
      waiting_.push_back(op);
    } else {
      scripted_answer answer = std::move(answers_.front());
      answers_.pop_front();
      assign(op, std::move(answer));
    }
    return async::operation_handle(op);
  }

 private:
  // Kept until the script goes, so a late cancel or release always finds it.
  class request_op : public async::abstract_async_operation {
   public:
    request_op(agent_script* script, std::size_t index, ai::agent_impl::response_callback done)
        : script(script), index(index), done(std::move(done)) {}

    void cancel() override {
      if (cancelled || delivered) return;
      cancelled = true;
      script->requests_[index].cancelled = true;
      posted.reset();
    }
    void release_operation() override {}

    void deliver() {
      delivered = true;
      script->requests_[index].answered = true;
      if (answer->error) return done(ai::agent_impl::response_result::failure(*answer->error));
      std::unique_ptr<ai::agent_response> response;
      if (answer->message)
        response = std::make_unique<ai::message_response>(*answer->message);
      else
        response = std::make_unique<ai::function_call_response>(*answer->call);
      done(ai::agent_impl::response_result::success(std::move(response)));
    }

    agent_script* script;
    std::size_t index;
    ai::agent_impl::response_callback done;
    std::optional<scripted_answer> answer;
    async::operation_handle posted;
    bool cancelled = false;
    bool delivered = false;
  };

  void assign(request_op* op, scripted_answer answer) {
    const bool hold = answer.hold;
    op->answer = std::move(answer);
    if (hold)
      held_.push_back(op);
    else
      post(op);
  }
  void post(request_op* op) {
    op->posted = queue_.post_action([op] { op->deliver(); });
  }

  async::event_queue& queue_;
  std::vector<recorded_agent_request> requests_;
  std::deque<scripted_answer> answers_;
  std::deque<request_op*> waiting_;
  std::deque<request_op*> held_;
  std::vector<std::unique_ptr<request_op>> ops_;
};

// The model back end over a script.
class scripted_agent_impl : public ai::agent_impl {
 public:
  explicit scripted_agent_impl(std::shared_ptr<agent_script> script) : script_(std::move(script)) {}
  ~scripted_agent_impl() override { script_->impl_destroyed = true; }

  async::operation_handle send_request(std::unique_ptr<ai::agent_request> request,
                                       const std::vector<const ai::tools::abstract_tool_def*>& defs,
                                       const wstring& instructions, bool use_context,
                                       response_callback&& done) override {
    return script_->receive(std::move(request), defs, instructions, use_context, std::move(done));
  }

 private:
  std::shared_ptr<agent_script> script_;
};

}  // namespace varnex::test
