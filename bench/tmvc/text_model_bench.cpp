// Text model benchmarks. Run a Release build without sanitizers:
//   build/<release>/bench/tmvc/penlark_tmvc_text_model_bench
//
// Budgets:
// - inserting 50 MB into an empty model is linear: at most 2x the time of splitting the same
//   UTF-16 text into line strings (BM_model_insert_50mb against BM_split_into_strings);
// - the incremental match update after a keystroke is independent of the text size: an update
//   in a 10 MB text costs at most 10x one in a 10 KB text (BM_search_update), while a full scan
//   grows with the text (BM_search_full_scan).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sample_text.h"
#include "tmvc/edit_controller.h"

namespace {

using model_type = tmvc::basic_simple_text_model<char16_t>;

std::u16string make_text(std::size_t lines) { return varnex::bench::sample_text(lines, 7); }

void BM_split_into_strings(benchmark::State& state) {
  const std::u16string text = make_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'\n') {
        lines.emplace_back(text, start, i - start);
        start = i + 1;
      }
    }
    benchmark::DoNotOptimize(lines.data());
    state.PauseTiming();
    { auto drop = std::move(lines); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_split_into_strings)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_model_insert_50mb(benchmark::State& state) {
  const std::u16string text = make_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<model_type>();
    state.ResumeTiming();
    tmvc::model_insert(*m, {0, 0}, std::u16string_view(text));
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_model_insert_50mb)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct engine {
  model_type model;
  tmvc::simple_single_selection_model<char16_t> selection{model};
  tmvc::modification_history<char16_t> history;
  tmvc::std_edit_controller<char16_t> controller{model, selection, history};
};

// Arguments: lines (200 lines is 10 KB, 200,000 lines 10 MB).
void BM_search_update(benchmark::State& state) {
  engine e;
  tmvc::model_insert(e.model, {0, 0},
                     std::u16string_view(make_text(static_cast<std::size_t>(state.range(0)))));
  e.controller.find(u"dolore", {2, 0});
  const tmvc::position p{e.model.lines_size() / 2, 20};
  for (auto _ : state) {
    tmvc::model_insert(e.model, p, std::u16string_view(u"e"));
    tmvc::model_erase(e.model, {p, {p.line, p.column + 1}});
  }
}
BENCHMARK(BM_search_update)->Arg(200)->Arg(200000);

void BM_search_full_scan(benchmark::State& state) {
  engine e;
  tmvc::model_insert(e.model, {0, 0},
                     std::u16string_view(make_text(static_cast<std::size_t>(state.range(0)))));
  e.controller.find(u"dolore", {2, 0});
  for (auto _ : state) {
    e.controller.update_find_results();
    benchmark::DoNotOptimize(e.controller.find_results().size());
  }
}
BENCHMARK(BM_search_full_scan)->Arg(200)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
