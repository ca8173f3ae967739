// Event queue benchmarks. Run a Release build without sanitizers:
//   build/<release>/bench/core/penlark_core_event_queue_bench
//
// Budget: finishing N outstanding operations (each delivered and its handle dropped), in
// posting order, in reverse or from the middle out, costs at most 3x posting them
// (BM_post, the yardstick), at 1,000 as at 100,000 operations: the work per operation does
// not grow with the number outstanding.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/event_queue.h"

namespace {

using varnex::async::event_queue;
using varnex::async::operation_handle;

// Holds the deliveries for the benchmark to run in the order it chooses.
class held_deliveries : public varnex::async::event_queue_impl {
 public:
  explicit held_deliveries(std::vector<std::function<void()>>& held) : held_(held) {}
  void post_action(const std::function<void()>& delivery) override { held_.push_back(delivery); }
  void post_action_delayed(std::chrono::milliseconds,
                           const std::function<void()>& delivery) override {
    held_.push_back(delivery);
  }

 private:
  std::vector<std::function<void()>>& held_;
};

enum class order { posting, reverse, middle_out };

// The order in which operations 0 .. n-1 are finished.
std::vector<std::size_t> finishing_order(std::size_t n, order o) {
  std::vector<std::size_t> out;
  out.reserve(n);
  if (o == order::middle_out) {
    for (std::size_t k = 0; k < n; ++k)
      out.push_back(k % 2 == 0 ? n / 2 + k / 2 : n / 2 - 1 - k / 2);
    return out;
  }
  for (std::size_t k = 0; k < n; ++k)
    out.push_back(o == order::posting ? k : n - 1 - k);
  return out;
}

void run(benchmark::State& state, bool finish, order o) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::size_t> sequence = finishing_order(n, o);
  std::int64_t ran = 0;
  for (auto _ : state) {
    std::vector<std::function<void()>> held;
    held.reserve(n);
    event_queue queue(std::make_unique<held_deliveries>(held));
    std::vector<operation_handle> handles;
    handles.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
      handles.push_back(queue.post_action([&ran] { ++ran; }));
    if (finish) {
      for (const std::size_t k : sequence) {
        held[k]();
        handles[k].reset();
      }
    }
    state.PauseTiming();
    handles.clear();
    held.clear();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The yardstick: posting N operations, which the queue's end then deletes.
void BM_post(benchmark::State& state) {
  run(state, false, order::posting);
}
void BM_finish_in_posting_order(benchmark::State& state) {
  run(state, true, order::posting);
}
void BM_finish_in_reverse(benchmark::State& state) {
  run(state, true, order::reverse);
}
void BM_finish_from_the_middle_out(benchmark::State& state) {
  run(state, true, order::middle_out);
}

BENCHMARK(BM_post)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_finish_in_posting_order)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_finish_in_reverse)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_finish_from_the_middle_out)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
