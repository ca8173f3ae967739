// Replace-all benchmarks on the engine (model, selection, history, edit controller). Run a
// Release build without sanitizers:
//   build/<release>/bench/tmvc/penlark_tmvc_replace_all_bench
//
// Budgets (each line that holds matches is built once, so the cost is linear in the text and
// its matches):
// - 200,000 matches on one line of 1.6 M characters (the worst case a user can reach): replace
//   all within 3x the time of the same 200,000 matches spread over 20,000 lines, and 10x the
//   matches cost at most 20x the time (BM_replace_all_one_line at 20,000 and 200,000);
// - undoing that replace-all is one entry and costs at most 3x the replace-all itself
//   (BM_undo_replace_all_one_line);
// - 200,000 matches over 20,000 lines, and one match on each of 200,000 lines
//   (BM_replace_all_many_lines with 10 and 1 matches a line), and their undo: each under
//   0.5 s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tmvc/edit_controller.h"

namespace {

struct engine {
  tmvc::basic_simple_text_model<char16_t> model;
  tmvc::simple_single_selection_model<char16_t> selection{model};
  tmvc::modification_history<char16_t> history;
  tmvc::std_edit_controller<char16_t> controller{model, selection, history};

  void undo() {
    history.undo([this](tmvc::modification& m) { controller.perform_undo(m); });
  }
};

// `matches` occurrences of "needle" in lines of `per_line` occurrences, each followed by a
// comma and a space.
std::u16string text_with(std::int64_t matches, std::int64_t per_line) {
  std::u16string out;
  out.reserve(static_cast<std::size_t>(matches) * 9);
  for (std::int64_t i = 0; i < matches; ++i) {
    if (i > 0 && i % per_line == 0) out += u'\n';
    out += u"needle, ";
  }
  return out;
}

std::unique_ptr<engine> loaded(const std::u16string& text) {
  auto e = std::make_unique<engine>();
  tmvc::model_insert(e->model, {0, 0}, std::u16string_view(text));
  e->controller.find(u"needle", {2, 0});
  return e;
}

void run_replace_all(benchmark::State& state, std::int64_t per_line) {
  const std::int64_t matches = state.range(0);
  const std::u16string text = text_with(matches, per_line);
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loaded(text);
    state.ResumeTiming();
    e->controller.replace_all(u"pin");
    state.PauseTiming();
    if (e->controller.find_results().size() != 0) state.SkipWithError("matches left");
    e.reset();
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(matches);
}

void run_undo(benchmark::State& state, std::int64_t per_line) {
  const std::int64_t matches = state.range(0);
  const std::u16string text = text_with(matches, per_line);
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loaded(text);
    e->controller.replace_all(u"pin");
    state.ResumeTiming();
    e->undo();
    state.PauseTiming();
    if (e->controller.find_results().size() != static_cast<std::size_t>(matches))
      state.SkipWithError("undo did not restore the matches");
    e.reset();
    state.ResumeTiming();
  }
}

void BM_replace_all_one_line(benchmark::State& state) {
  run_replace_all(state, state.range(0));
}
BENCHMARK(BM_replace_all_one_line)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_undo_replace_all_one_line(benchmark::State& state) {
  run_undo(state, state.range(0));
}
BENCHMARK(BM_undo_replace_all_one_line)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// 200,000 matches on one line with `marks` popup ends and the caret between matches, spread
// over the line: each one ends a stretch, so the line takes marks + 2 erases and inserts.
// Budget: 100 marks cost at most 2x BM_replace_all_one_line/200000.
void BM_replace_all_one_line_with_marks(benchmark::State& state) {
  const std::int64_t matches = 200000;
  const std::int64_t marks = state.range(0);
  const std::u16string text = text_with(matches, matches);
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loaded(text);
    std::vector<tmvc::position> at;
    for (std::int64_t k = 1; k <= marks; ++k)
      at.push_back({0, static_cast<std::uint64_t>(matches / (marks + 1) * k * 8 + 7)});
    e->selection.set_pos_and_anchor({0, 3 * 8 + 7}, {0, 3 * 8 + 7});
    state.ResumeTiming();
    e->controller.replace_all(u"pin", std::move(at));
    state.PauseTiming();
    if (e->controller.find_results().size() != 0) state.SkipWithError("matches left");
    e.reset();
    state.ResumeTiming();
  }
  state.counters["marks"] = static_cast<double>(marks);
}
BENCHMARK(BM_replace_all_one_line_with_marks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Arguments: matches, matches a line.
void BM_replace_all_many_lines(benchmark::State& state) {
  run_replace_all(state, state.range(1));
}
BENCHMARK(BM_replace_all_many_lines)
    ->Args({200000, 10})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_undo_replace_all_many_lines(benchmark::State& state) {
  run_undo(state, state.range(1));
}
BENCHMARK(BM_undo_replace_all_many_lines)
    ->Args({200000, 10})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
