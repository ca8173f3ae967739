#include "ai/agent.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/utf8.h"
#include "core/async/self_deleting_operation.h"
#include "core/json_limits.h"

namespace varnex::ai {

namespace {

using text_result = async::async_result<wstring>;

std::vector<const tools::abstract_tool_def*> defs_of(const tool_group* tools) {
  return tools ? tools->tool_defs() : std::vector<const tools::abstract_tool_def*>{};
}

// A tool takes a few parameters; an object with more members than this is refused, since
// the ordered object finds each key by a linear search (many keys would take quadratic time).
constexpr std::size_t max_argument_keys = 256;

// The model's arguments are outside input: text nested too deeply, not well-formed or holding
// an object with too many members becomes a value that is not an object, which a tool with
// parameters answers as malformed.
nlohmann::ordered_json parse_arguments(const wstring& arguments) {
  const std::string text = to_utf8(arguments);
  if (json_nesting_exceeds(text)) return nullptr;
  // A key repeated in one object keeps its first value (the parser alone would keep the last).
  // The keys of each open object are kept by its depth: the parser reports no end of an object
  // it discards (the value of a repeated key), so the sets cannot be a stack.
  using json = nlohmann::ordered_json;
  std::vector<std::unordered_set<std::string>> keys_by_depth;
  bool too_many = false;
  const json::parser_callback_t first_key_wins = [&](int depth, json::parse_event_t event,
                                                     json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: {
        const auto at = static_cast<std::size_t>(depth);
        if (keys_by_depth.size() <= at) keys_by_depth.resize(at + 1);
        keys_by_depth[at].clear();
        break;
      }
      case json::parse_event_t::key: {
        // A key is reported one level below the object that holds it.
        auto& seen = keys_by_depth[static_cast<std::size_t>(depth) - 1];
        if (too_many || seen.size() == max_argument_keys) {
          too_many = true;
          return false;
        }
        return seen.insert(parsed.get_ref<const std::string&>()).second;
      }
      default:
        break;
    }
    return true;
  };
  auto value = json::parse(text, first_key_wins, false);
  if (value.is_discarded() || too_many) return nullptr;
  return value;
}

}  // namespace

// The operation behind the handle of one exchange. It finishes when it ends (callback called,
// cancelled, displaced or the agent gone), and is held while it calls out.
class agent::exchange final : public async::self_deleting_operation {
 public:
  exchange(agent* owner, const wstring& instructions, const tool_group* tools, bool use_context,
           const callback& done)
      : owner(owner),
        instructions(instructions),
        tools(tools),
        use_context(use_context),
        done(done) {}

  void cancel() override {
    self_deleting_operation::cancel();
    if (owner) owner->forget(this);
  }

  agent* owner;  // null once the exchange has ended
  async::operation_handle first;
  wstring instructions;
  const tool_group* tools;
  bool use_context;
  callback done;
  std::string call_id;  // of the tool call this exchange is answering
  std::size_t rounds = 0;
};

agent::agent(std::unique_ptr<agent_impl> impl) : impl_(std::move(impl)) {}

agent::~agent() {
  end_exchanges();
  // The members then go in reverse order: last call id, back end.
}

void agent::end_exchanges() {
  current_exchange_ = nullptr;
  for (exchange* ex : std::exchange(exchanges_, {})) {
    ex->owner = nullptr;
    ex->first.reset();
    ex->finish();
  }
  current_step_.reset();
}

async::operation_handle agent::send_message(const wstring& text, const callback& done) {
  return send_message(text, wstring(), nullptr, true, done);
}

async::operation_handle agent::send_message(const wstring& text, const wstring& instructions,
                                            const callback& done) {
  return send_message(text, instructions, nullptr, true, done);
}

async::operation_handle agent::send_message(const wstring& text, const wstring& instructions,
                                            const tool_group* tools, bool use_context,
                                            const callback& done) {
  auto* ex = new exchange(this, instructions, tools, use_context, done);
  exchanges_.push_back(ex);
  try {
    ex->first = impl_->send_request(
        std::make_unique<message_request>(text), defs_of(tools), instructions, use_context,
        [this, ex](const agent_impl::response_result& result) { on_answer(ex, result); });
  } catch (...) {
    forget(ex);
    delete ex;
    throw;
  }
  return async::operation_handle(ex);
}

void agent::on_answer(exchange* ex, const agent_impl::response_result& result) {
  if (!result.ok()) return finish(ex, text_result::failure(result.error()));
  agent_response* response = result.value().get();
  if (auto* message = dynamic_cast<message_response*>(response))
    return finish(ex, text_result::success(message->text));
  if (auto* call = dynamic_cast<function_call_response*>(response)) return run_tool(ex, *call);
  finish(ex, text_result::failure(u"The model sent an answer of an unknown kind."));
}

void agent::run_tool(exchange* ex, function_call_response& call) {
  if (ex->rounds == max_tool_rounds)
    return finish(ex, text_result::failure(wstring(too_many_tool_rounds_text)));
  ++ex->rounds;
  last_call_id_ = call.call_id;
  ex->call_id = call.call_id;
  abstract_tool* tool = ex->tools ? ex->tools->find(call.name) : nullptr;
  if (!tool)
    return on_tool_output(ex, text_result::success(u"error: unknown tool '" + call.name + u"'"));
  // The handler is the owner's code and may drop this exchange or the agent itself (an edit
  // that ends a running action): the exchange stays allocated until it is looked at again.
  const auto alive = lifetime_.watch_owner();
  async::operation_handle step;
  std::optional<text_result> thrown;
  bool ended = false;
  {
    const async::self_deleting_operation::hold busy(*ex);
    try {
      step = tool->execute(parse_arguments(call.arguments),
                           [this, ex](const text_result& output) { on_tool_output(ex, output); });
    } catch (const std::exception& e) {
      // A handler that throws is a failed tool; the exception must not reach the event loop.
      thrown = text_result::failure(from_utf8(e.what()));
    }
    ended = alive.owner_gone() || !ex->owner;
    if (ended) step.reset();
  }
  if (ended) return;
  if (thrown) return on_tool_output(ex, *thrown);
  set_current_step(ex, std::move(step));
}

void agent::on_tool_output(exchange* ex, const text_result& result) {
  wstring output = result.ok() ? result.value() : u"error: " + result.error();
  send_step(ex, std::make_unique<function_call_result_request>(ex->call_id, std::move(output)));
}

void agent::send_step(exchange* ex, std::unique_ptr<agent_request> request) {
  async::operation_handle step;
  try {
    step = impl_->send_request(
        std::move(request), defs_of(ex->tools), ex->instructions, ex->use_context,
        [this, ex](const agent_impl::response_result& result) { on_answer(ex, result); });
  } catch (const std::exception& e) {
    // Writing a body may throw; here we run from the event loop, so it becomes the failure.
    return finish(ex, text_result::failure(from_utf8(e.what())));
  }
  set_current_step(ex, std::move(step));
}

// Callers return right after this: the displaced exchange's callback may destroy the agent.
void agent::set_current_step(exchange* ex, async::operation_handle step) {
  exchange* displaced = current_exchange_ != ex ? current_exchange_ : nullptr;
  current_step_ = std::move(step);
  current_exchange_ = ex;
  if (displaced) finish(displaced, text_result::failure(wstring(displaced_text)));
}

void agent::finish(exchange* ex, const text_result& result) {
  // Held from before it finishes: a handle released already must not delete it yet.
  const async::self_deleting_operation::hold busy(*ex);
  callback done = std::move(ex->done);
  forget(ex);
  done(result);
}

void agent::forget(exchange* ex) {
  ex->owner = nullptr;
  std::erase(exchanges_, ex);
  if (current_exchange_ == ex) {
    current_exchange_ = nullptr;
    current_step_.reset();
  }
  ex->first.reset();
  ex->finish();
}

}  // namespace varnex::ai
