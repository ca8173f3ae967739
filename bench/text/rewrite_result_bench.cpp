// Rewrite results with many fragments. Run a Release build without sanitizers:
//   build/<release>/bench/text/penlark_text_rewrite_result_bench
//
// Budgets, each against a yardstick in the same run:
// - accepting a result of 40,000 fragments, whole (BM_accept) or through the document's
//   accept-all (BM_accept_all), costs at most 3x making those fragments (BM_make, the
//   yardstick: the result built fragment by fragment and added to the document);
// - rejecting a whole result of 22,000 fragments (BM_reject, one undo entry each) and a
//   replace-all while such a result is shown (BM_replace_all_with_result) take under 0.3 s
//   each. Yardsticks, the same work on a document without the result: the rejection's edits
//   (BM_reject_edits_alone), within 3x; the replace-all (BM_replace_all_alone), within 10x,
//   since without fragments to keep in place it builds each line in one edit, not one edit
//   per match.
// - undoing the entries of such a whole rejection (the history keeps the last 1,000) and
//   redoing them again (BM_reject_undo_redo, each step bringing one fragment back under
//   review or taking it out again) costs at most 3x the same undo and redo of the rejection's
//   edits alone (BM_reject_edits_undo_redo, the yardstick).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sample_text.h"
#include "text/rewrite_action_result.h"
#include "text/text_document.h"

namespace {

using varnex::text::rewrite_action_result;
using varnex::text::text_document;

// Four fragments a line: every other word of the sample text, as if it had replaced "x".
constexpr std::size_t fragments_per_line = 4;

struct fixture {
  std::unique_ptr<text_document> doc = std::make_unique<text_document>();
  std::vector<tmvc::range> words;  // the fragments' ranges
};

fixture load(std::size_t fragments) {
  fixture f;
  const std::size_t lines = (fragments + fragments_per_line - 1) / fragments_per_line;
  f.doc->set_plain_text(varnex::bench::sample_text(lines));
  for (std::uint64_t l = 0; l < f.doc->lines_size() && f.words.size() < fragments; ++l) {
    const auto line = f.doc->line_view(l);
    std::size_t word = 0;
    for (std::size_t c = 0; c < line.size() && f.words.size() < fragments;) {
      std::size_t end = c;
      while (end < line.size() && line[end] != u' ')
        ++end;
      if (word++ % 2 == 0 && end > c && word <= 2 * fragments_per_line)
        f.words.push_back({{l, c}, {l, end}});
      c = end + 1;
    }
  }
  return f;
}

rewrite_action_result* add_result(fixture& f) {
  text_document& doc = *f.doc;
  const tmvc::position end{doc.lines_size() - 1, doc.line_size(doc.lines_size() - 1)};
  auto result = std::make_unique<rewrite_action_result>(&doc, tmvc::range{{0, 0}, end}, u"");
  for (const tmvc::range& r : f.words)
    result->add_rewrite(
        r, u"x",
        std::u16string(
            doc.line_view(r.start.line).substr(r.start.column, r.end.column - r.start.column)));
  rewrite_action_result* raw = result.get();
  doc.add_popup(std::move(result));
  return raw;
}

void BM_make(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture f = load(static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    add_result(f);
    state.PauseTiming();
    f.doc.reset();
    state.ResumeTiming();
  }
}

template <class End>
void run_end(benchmark::State& state, End&& end) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture f = load(static_cast<std::size_t>(state.range(0)));
    rewrite_action_result* result = add_result(f);
    state.ResumeTiming();
    end(*f.doc, result);
    state.PauseTiming();
    if (!f.doc->popups().empty()) state.SkipWithError("the result is still shown");
    f.doc.reset();
    state.ResumeTiming();
  }
}

void BM_accept(benchmark::State& state) {
  run_end(state, [](text_document&, rewrite_action_result* r) { r->accept(); });
}
void BM_accept_all(benchmark::State& state) {
  run_end(state, [](text_document& doc, rewrite_action_result*) { doc.accept_all(); });
}
void BM_reject(benchmark::State& state) {
  run_end(state, [](text_document&, rewrite_action_result* r) { r->reject(); });
}

// The edits of a whole rejection, each its own undo entry, with no result to follow them.
void reject_edits_alone(fixture& f) {
  for (auto it = f.words.rbegin(); it != f.words.rend(); ++it) {
    auto t = f.doc->begin_transaction();
    t.erase_characters(*it);
    t.insert_characters(it->start, std::u16string_view(u"x"));
  }
}

void BM_reject_edits_alone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture f = load(static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    reject_edits_alone(f);
    state.PauseTiming();
    f.doc.reset();
    state.ResumeTiming();
  }
}

void run_undo_redo(benchmark::State& state, bool with_result) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture f = load(static_cast<std::size_t>(state.range(0)));
    if (with_result)
      add_result(f)->reject();
    else
      reject_edits_alone(f);
    state.ResumeTiming();
    while (f.doc->can_undo())
      f.doc->undo();
    while (f.doc->can_redo())
      f.doc->redo();
    state.PauseTiming();
    if (!f.doc->popups().empty()) state.SkipWithError("the result is still shown");
    f.doc.reset();
    state.ResumeTiming();
  }
}

void BM_reject_edits_undo_redo(benchmark::State& state) {
  run_undo_redo(state, false);
}
void BM_reject_undo_redo(benchmark::State& state) {
  run_undo_redo(state, true);
}

void run_replace_all(benchmark::State& state, bool with_result) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture f = load(static_cast<std::size_t>(state.range(0)));
    if (with_result) add_result(f);
    f.doc->find(u"sit", {2, 0});
    state.ResumeTiming();
    f.doc->replace_all(u"SIT");
    state.PauseTiming();
    state.counters["matches"] = static_cast<double>(f.doc->find_results().size());
    f.doc.reset();
    state.ResumeTiming();
  }
}

void BM_replace_all_alone(benchmark::State& state) {
  run_replace_all(state, false);
}
void BM_replace_all_with_result(benchmark::State& state) {
  run_replace_all(state, true);
}

BENCHMARK(BM_make)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_accept)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_accept_all)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reject_edits_alone)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reject)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reject_edits_undo_redo)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reject_undo_redo)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_replace_all_alone)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_replace_all_with_result)->Arg(22'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
