// Budgets (Release, one core of a current desktop), each against encode_baseline at the same
// size (the text encoded once to UTF-8), all linear in the text (256 Ki to 4 Mi units; 1 Mi
// units is about 1 MB):
// - tool_round_output: one tool round whose tool returns the fixed text, the follow-up request
//   built and handed to the back end: at most 3x.
// - tool_round_output_with_body: the same with the back end also writing the output into a
//   JSON body as the model back ends do; the JSON library's escaping dominates: at most 8x.
// - tool_round_arguments: the worst case a model can send, the text inside the arguments
//   (encoded, depth-checked, parsed, decoded, handed to the handler): at most 8x.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/agent.h"
#include "ai/tools/tool.h"
#include "ai/utf8.h"
#include "sample_text.h"
#include "virtual_event_queue.h"

namespace varnex {
namespace {

namespace tools = ai::tools;

// A model that asks for one tool call and then answers; optionally writes each tool output
// into a request body.
class one_round_impl : public ai::agent_impl {
 public:
  one_round_impl(async::event_queue& queue, wstring arguments, bool write_body)
      : queue_(queue), arguments_(std::move(arguments)), write_body_(write_body) {}

  async::operation_handle send_request(std::unique_ptr<ai::agent_request> request,
                                       const std::vector<const tools::abstract_tool_def*>&,
                                       const wstring&, bool, response_callback&& done) override {
    std::shared_ptr<ai::agent_response> answer;
    if (auto* result = dynamic_cast<ai::function_call_result_request*>(request.get())) {
      if (write_body_) {
        nlohmann::ordered_json body = {{"type", "function_call_output"},
                                       {"call_id", result->call_id},
                                       {"output", ai::to_utf8(result->output)}};
        benchmark::DoNotOptimize(body.dump());
      }
      benchmark::DoNotOptimize(result->output.data());
      answer = std::make_shared<ai::message_response>(u"done");
    } else {
      answer = std::make_shared<ai::function_call_response>("call", u"tool", arguments_);
    }
    return queue_.post_action([done = std::move(done), answer]() mutable {
      std::unique_ptr<ai::agent_response> owned;
      if (auto* m = dynamic_cast<ai::message_response*>(answer.get()))
        owned = std::make_unique<ai::message_response>(std::move(*m));
      else
        owned = std::make_unique<ai::function_call_response>(
            std::move(*static_cast<ai::function_call_response*>(answer.get())));
      done(ai::agent_impl::response_result::success(std::move(owned)));
    });
  }

 private:
  async::event_queue& queue_;
  wstring arguments_;
  bool write_body_;
};

// The sample text of about `units` units, made once per size.
const wstring& text(std::size_t units) {
  static std::map<std::size_t, wstring> made;
  auto [it, fresh] = made.try_emplace(units);
  if (fresh) it->second = bench::sample_text(units / 50);
  return it->second;
}

// One exchange of one round per iteration.
void run_rounds(benchmark::State& state, ai::tool_group& group, test::virtual_event_loop& loop,
                wstring arguments, bool write_body, std::size_t units) {
  ai::agent agent(std::make_unique<one_round_impl>(loop.queue, std::move(arguments), write_body));
  for (auto _ : state) {
    bool done = false;
    auto h = agent.send_message(u"go", u"", &group, true, [&](const auto&) { done = true; });
    loop.run_pending();
    if (!done) state.SkipWithError("the exchange did not end");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * 2));
}

void tool_round_output(benchmark::State& state, bool write_body) {
  const auto units = static_cast<std::size_t>(state.range(0));
  test::virtual_event_loop loop;
  ai::tool_group group;
  group.add(new tools::tool(
      loop.queue, [units] { return text(units); }, tools::tool_def<"tool">(u"Returns the text")));
  run_rounds(state, group, loop, u"{}", write_body, units);
}

void tool_round_output(benchmark::State& state) {
  tool_round_output(state, false);
}
void tool_round_output_with_body(benchmark::State& state) {
  tool_round_output(state, true);
}

void tool_round_arguments(benchmark::State& state) {
  const auto units = static_cast<std::size_t>(state.range(0));
  test::virtual_event_loop loop;
  ai::tool_group group;
  group.add(new tools::tool(
      loop.queue,
      [](wstring t) {
        benchmark::DoNotOptimize(t.data());
        return wstring(u"ok");
      },
      tools::tool_def<"tool", tools::parameter<tools::string>>(
          u"Takes a text", tools::parameter<tools::string>(u"text", u"The text"))));
  wstring escaped = text(units);
  for (auto& c : escaped)
    if (c == u'\n') c = u' ';  // keeps the JSON text valid without escapes
  run_rounds(state, group, loop, u"{\"text\":\"" + escaped + u"\"}", false, units);
}

void encode_baseline(benchmark::State& state) {
  const auto units = static_cast<std::size_t>(state.range(0));
  const wstring& t = text(units);
  for (auto _ : state)
    benchmark::DoNotOptimize(ai::to_utf8(t));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * 2));
}

#define PENLARK_SIZES RangeMultiplier(4)->Range(1 << 18, 1 << 22)->Unit(benchmark::kMillisecond)
BENCHMARK(tool_round_output)->PENLARK_SIZES;
BENCHMARK(tool_round_output_with_body)->PENLARK_SIZES;
BENCHMARK(tool_round_arguments)->PENLARK_SIZES;
BENCHMARK(encode_baseline)->PENLARK_SIZES;

}  // namespace
}  // namespace varnex

BENCHMARK_MAIN();
