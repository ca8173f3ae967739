#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "documents/cloud_document_list.h"
#include "virtual_event_queue.h"

namespace {

using namespace std::chrono_literals;

double fastest(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}
using varnex::cloud_document_list;
using varnex::document_storage;
using varnex::document_storage_item;
using varnex::wstring;

wstring decimal(int n) {
  return varnex::widen_bytes(std::to_string(n));
}

std::vector<document_storage_item> entries(int n) {
  std::vector<document_storage_item> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    out.push_back({decimal(i), u"Document " + decimal(i), 0, "chat-" + std::to_string(i)});
  return out;
}

// A storage in memory: the list answer comes after `answer_delay`, so that creations made
// meanwhile are in the list when it arrives; creations are numbered from zero.
class memory_storage : public document_storage {
 public:
  memory_storage(varnex::async::event_queue& queue, std::vector<document_storage_item> answer,
                 std::chrono::milliseconds answer_delay)
      : queue_(queue), answer_(std::move(answer)), answer_delay_(answer_delay) {}

  handle get_list(const callback<std::vector<document_storage_item>>& done) override {
    const auto deliver = [this, done] { done(std::move(answer_)); };
    if (answer_delay_ == 0ms) return queue_.post_action(deliver);
    return queue_.post_action_delayed(answer_delay_, deliver);
  }
  handle create(wstring name, const bytes&, const callback<document_storage_item>& done) override {
    return queue_.post_action(
        [done, item = document_storage_item{decimal(next_id_++), std::move(name), 0, ""}] {
          done(item);
        });
  }
  handle save(const wstring&, const wstring&, const bytes&, const callback<bool>& d) override {
    return unused(d);
  }
  handle delete_document(const wstring&, const callback<bool>& d) override { return unused(d); }
  handle load(const wstring&, const callback<bytes>& d) override { return unused(d); }
  handle update(const document_storage_item&, const callback<bool>& d) override {
    return unused(d);
  }

 private:
  template <typename T>
  handle unused(const callback<T>& done) {
    return queue_.post_action(
        [done] { done(varnex::async::async_result<T>::failure(u"not in this benchmark")); });
  }

  varnex::async::event_queue& queue_;
  std::vector<document_storage_item> answer_;
  std::chrono::milliseconds answer_delay_;
  int next_id_ = 0;
};

// The first load of a user's documents: every entry becomes an item and is signalled.
// Budget: near-linear, 10,000 documents at most 15 times the cost of 1,000 (and well under
// 50 ms for 10,000).
void first_load(benchmark::State& state) {
  const auto answer = entries(static_cast<int>(state.range(0)));
  std::size_t signalled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto storage = std::make_unique<memory_storage>(loop->queue, answer, 0ms);
    state.ResumeTiming();

    cloud_document_list list(loop->queue, std::move(storage), nullptr);
    list.item_added.connect([&](auto*) { ++signalled; });
    loop->run_pending();

    state.PauseTiming();
    if (list.items().size() != answer.size()) state.SkipWithError("the list did not load");
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(signalled);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(first_load)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// An answer that meets as many items already in the list (made while the load ran) and
// differs from them in 100 places: 40 renamed, 30 gone, 30 new. Only the answer's arrival is
// timed. Budget: near-linear, 10,000 at most 15 times the cost of 1,000.
void matching_a_second_answer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto answer = entries(n);
  for (int i = 0; i < 40; ++i)
    answer[i * (n / 40)].name += u" (renamed)";
  answer.erase(answer.end() - 30, answer.end());
  for (int i = 0; i < 30; ++i)
    answer.push_back({u"new-" + decimal(i), u"New " + decimal(i), 0, ""});
  const auto made = entries(n);

  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto list = std::make_unique<cloud_document_list>(
        loop->queue, std::make_unique<memory_storage>(loop->queue, answer, 1ms), nullptr);
    {
      std::vector<cloud_document_list::handle> creations;
      creations.reserve(n);
      for (const auto& e : made)
        creations.push_back(list->create(e.name, {}, [](const auto&) {}));
      loop->run_pending();
    }
    // The cloud storage's items carry no chat id; give the created ones theirs so that only
    // the 100 differences show.
    for (std::size_t i = 0; i < list->items().size(); ++i)
      list->items()[i]->chat_id = made[i].chat_id;
    state.ResumeTiming();

    loop->advance(1ms);

    state.PauseTiming();
    if (list->items().size() != static_cast<std::size_t>(n))
      state.SkipWithError("the answer was not matched");
    list.reset();
    loop.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(matching_a_second_answer)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// The worst name search a user can reach: every name from "New Document" to "New
// Document N" already taken. Budget: near-linear, 10,000 at most 15 times 1,000.
void new_document_name_with_every_number_taken(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<document_storage_item> answer;
  for (int i = 1; i <= n; ++i)
    answer.push_back({decimal(i), i == 1 ? u"New Document" : u"New Document " + decimal(i), 0, ""});
  varnex::test::virtual_event_loop loop;
  cloud_document_list list(loop.queue, std::make_unique<memory_storage>(loop.queue, answer, 0ms),
                           nullptr);
  loop.run_pending();
  if (list.items().size() != answer.size()) state.SkipWithError("the list did not load");
  for (auto _ : state)
    benchmark::DoNotOptimize(list.new_document_name());
  state.SetComplexityN(n);
}
BENCHMARK(new_document_name_with_every_number_taken)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
