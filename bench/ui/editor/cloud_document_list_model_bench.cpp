#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "documents/cloud_document_list.h"
#include "qt_bench_main.h"
#include "ui/editor/cloud_document_list_model.h"
#include "ui/editor/cloud_document_list_view.h"
#include "memory_document_storage.h"
#include "virtual_event_queue.h"

namespace {

using namespace std::chrono_literals;
using varnex::cloud_document_list;
using varnex::document_storage_item;
using varnex::wstring;
using varnex::bench::decimal;
using varnex::bench::fastest;
using varnex::bench::memory_storage;
using varnex::ui::cloud_document_list_model;
using varnex::ui::cloud_document_list_view;
using mode = cloud_document_list_model::sort_mode;



// Names out of order, so that sorting has work to do: i * 7919 runs through every residue.
std::vector<document_storage_item> entries(int n) {
  std::vector<document_storage_item> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    out.push_back({decimal(i), u"Document " + decimal(static_cast<int>((i * 7919LL) % n)), i, ""});
  return out;
}


// A loaded list of n documents.
struct loaded_list {
  explicit loaded_list(int n)
      : list(loop.queue, std::make_unique<memory_storage>(loop.queue, entries(n), 1ms), nullptr) {
    loop.advance(1ms);
  }
  varnex::test::virtual_event_loop loop;
  cloud_document_list list;
};

// The model over a user's documents and the panel's view taking it. Budget: 10,000
// documents under 100 ms, at most 12 times the cost of 1,000.
void first_fill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  loaded_list loaded(n);
  for (auto _ : state) {
    cloud_document_list_view view;
    cloud_document_list_model model(loaded.list);
    view.setModel(&model);
    benchmark::DoNotOptimize(model.rowCount());
    state.PauseTiming();
    view.setModel(nullptr);
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(first_fill)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// Three triggers of Sort: A to Z, Z to A, back to the list's order, with the view's current
// row kept on its document. Budget: each change at 10,000 documents under 100 ms (the three
// under 300 ms), at most 12 times the cost at 1,000. The name orders are a radix sort, linear
// in the names' bytes; what the ratio shows beyond that is the memory the keys take (those of
// 1,000 names stay in the nearest cache, those of 10,000 do not).
void sort_mode_cycle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  loaded_list loaded(n);
  cloud_document_list_model model(loaded.list);
  cloud_document_list_view view;
  view.setModel(&model);
  view.setCurrentIndex(model.index(n / 2, 0));
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i)
      model.set_next_sort_mode();
  }
  if (model.current_sort_mode() != mode::none) state.SkipWithError("the cycle did not end");
  state.SetComplexityN(n);
}
BENCHMARK(sort_mode_cycle)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// The list's answer meeting documents already shown, with 100 differences: 40 renamed (each
// moving to its place by name), 30 gone, 30 new, each a row change the view sees. Budget:
// under 100 ms at 10,000 documents, at most 12 times 1,000.
void reload_with_100_changes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto made = entries(n);
  std::vector<document_storage_item> answer;
  for (int i = 0; i < n; ++i)
    answer.push_back({decimal(i), made[i].name, 0, ""});
  for (int i = 0; i < 40; ++i)
    answer[i * (n / 40)].name = u"Renamed " + decimal(i);
  answer.erase(answer.end() - 30, answer.end());
  for (int i = 0; i < 30; ++i)
    answer.push_back({u"new-" + decimal(i), u"New " + decimal(i), 0, ""});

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
    auto model = std::make_unique<cloud_document_list_model>(*list);
    model->set_sort_mode(mode::name_ascending);
    auto view = std::make_unique<cloud_document_list_view>();
    view->setModel(model.get());
    view->setCurrentIndex(model->index(n / 2, 0));
    state.ResumeTiming();

    loop->advance(1ms);

    state.PauseTiming();
    if (model->rowCount() != n) state.SkipWithError("the answer was not shown");
    view.reset();
    model.reset();
    list.reset();
    loop.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(reload_with_100_changes)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
