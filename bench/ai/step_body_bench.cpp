// Budget (Release, one core of a current desktop): building the body of an OpenAI step whose
// tool output is a long text (10 MB and 50 MB, the worst a whole-document tool returns) is
// linear in the text and takes at most 2x dump_baseline at the same size: dumping a JSON
// object that holds the same text, already UTF-8, alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/agent_request.h"
#include "ai/openai/protocol.h"
#include "ai/tools/descriptors.h"
#include "sample_text.h"

namespace varnex {
namespace {

// The sample text of about `megabytes` MB, made once per size.
const wstring& text(std::size_t megabytes) {
  static std::map<std::size_t, wstring> made;
  auto [it, fresh] = made.try_emplace(megabytes);
  if (fresh) it->second = bench::sample_text(megabytes * (1 << 20) / 50);
  return it->second;
}

void set_bytes(benchmark::State& state, std::size_t megabytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabytes * (1 << 20)));
}

void step_body_tool_output(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const ai::tools::tool_def<"get_text"> get_text(u"Returns the text.");
  const std::vector<const ai::tools::abstract_tool_def*> defs = {&get_text};
  for (auto _ : state) {
    // The back end takes the request's text over: a fresh request per step, made untimed.
    ai::function_call_result_request request("call_1", text(megabytes));
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        ai::openai::step_body(&request, defs, u"gpt-5.1", "conv_1", u"Instructions."));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  set_bytes(state, megabytes);
}

// Made under the same conditions as the step: a fresh object per iteration, made untimed.
void dump_baseline(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const nlohmann::ordered_json object = {{"output", to_utf8(text(megabytes))}};
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(object.dump(4));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  set_bytes(state, megabytes);
}

BENCHMARK(step_body_tool_output)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(dump_baseline)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnex

BENCHMARK_MAIN();
