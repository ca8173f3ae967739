#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "documents/cloud_document_storage.h"
#include "documents/multi_document_manager.h"
#include "net/fake/fake_cloud_client.h"
#include "scripted_document_manager_ui.h"
#include "test_documents.h"
#include "virtual_event_queue.h"

namespace {

struct manager_setup {
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client cloud{loop.queue};
  varnex::test::scripted_document_manager_ui ui;
  varnex::cloud_document_list list{
      loop.queue, std::make_unique<varnex::cloud_document_storage>(cloud, loop.queue), [] {}};
  varnex::multi_document_manager manager{list, loop.queue, ui, nullptr};

  manager_setup() { loop.run_pending(); }

  void open(int count) {
    for (int i = 0; i < count; ++i)
      manager.add_document([this, i] {
        return std::make_unique<varnex::test::test_file_document>(
            loop.queue, "/docs/file-" + std::to_string(i) + ".txt");
      });
  }
};

// Opening N local files and closing them all (each close reselects and signals).
// Budget: 1,000 documents under 20 ms.
void BM_open_and_close_all(benchmark::State& state) {
  for (auto _ : state) {
    manager_setup s;
    s.open(static_cast<int>(state.range(0)));
    bool closed = false;
    s.manager.close_all([&](bool ok) { closed = ok; });
    benchmark::DoNotOptimize(closed);
  }
}
BENCHMARK(BM_open_and_close_all)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// Opening a file looks it up among the open documents first; a path that is not open goes
// through all of them. Budget: 1,000 open documents (far more than anyone keeps open) under
// 250 us per lookup.
void BM_find_a_file_that_is_not_open(benchmark::State& state) {
  manager_setup s;
  s.open(static_cast<int>(state.range(0)));
  const std::filesystem::path missing = "/docs/not-open.txt";
  for (auto _ : state)
    benchmark::DoNotOptimize(s.manager.find_open_file_document(missing));
}
BENCHMARK(BM_find_a_file_that_is_not_open)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Saving everything at exit with every local document modified and the user saying save.
// Budget: 100 documents under 10 ms.
void BM_save_all_modified(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<manager_setup>();
    s->open(static_cast<int>(state.range(0)));
    for (const auto& d : s->manager.documents())
      dynamic_cast<varnex::test::test_file_document&>(*d).set_modified(true);
    s->ui.exit_answers.push_back(varnex::close_action::save);
    state.ResumeTiming();
    bool saved = false;
    s->manager.save_all([&](bool ok) { saved = ok; });
    s->loop.run_pending();
    benchmark::DoNotOptimize(saved);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_save_all_modified)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
