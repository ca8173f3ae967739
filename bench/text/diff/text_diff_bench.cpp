// Word-level text difference on rewrites of growing size.
//
// Budget: a 10,000-character rewrite with scattered word changes takes at most 10 ms
// (median). No input takes much longer than the diff's one-second deadline plus the linear
// clean-up after it: the unrelated and the periodic texts below stay near one second.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text/diff/anchored_diff.h"
#include "text/diff/diff_engine.h"
#include "text/text_diff.h"

extern char** environ;

namespace {

using varnex::wstring;

const std::vector<wstring>& vocabulary() {
  static const std::vector<wstring> words = {
      u"the",  u"quick",    u"brown",     u"fox",        u"jumps",  u"over",   u"lazy",
      u"dog",  u"and",      u"then",      u"writes",     u"a",      u"letter", u"to",
      u"its",  u"friend",   u"caf\u00e9", u"na\u00efve", u"editor", u"text",   u"change",
      u"word", u"sentence", u"with",      u"some",       u"more",   u"of",     u"it"};
  return words;
}

// Prose of about `size` units; lines of about 80 units when `lines` is set, one paragraph
// otherwise.
wstring prose(std::size_t size, bool lines, std::mt19937& rng) {
  const auto& words = vocabulary();
  wstring out;
  std::size_t line_length = 0;
  while (out.size() < size) {
    const wstring& w = words[rng() % words.size()];
    out += w;
    line_length += w.size();
    if (rng() % 12 == 0) out += u',';
    if (lines && line_length > 80) {
      out += u".\n";
      line_length = 0;
    } else {
      out += u' ';
      ++line_length;
    }
  }
  return out;
}

// The same text with `edits` words replaced at scattered places.
wstring rewrite(wstring text, int edits, std::mt19937& rng) {
  const auto& words = vocabulary();
  for (int e = 0; e < edits; ++e) {
    std::size_t at = rng() % text.size();
    while (at < text.size() && text[at] != u' ')
      ++at;
    if (at >= text.size()) continue;
    ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n')
      ++end;
    text.replace(at, end - at, words[rng() % words.size()] + u"s");
  }
  return text;
}

void run(benchmark::State& state, const wstring& a, const wstring& b) {
  std::size_t count = 0;
  for (auto _ : state) {
    auto r = varnex::text::text_diff::compute(a, b);
    count = r.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["replacements"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (a.size() + b.size()) * 2));
}

// Arguments: size in units, edits per 1,000 units (0 means five edits in all), lines or not.
void bm_rewrite(benchmark::State& state) {
  std::mt19937 rng(42);
  const auto size = static_cast<std::size_t>(state.range(0));
  const bool lines = state.range(2) != 0;
  const wstring a = prose(size, lines, rng);
  const int edits = state.range(1) == 0 ? 5 : static_cast<int>(size / 1000 * state.range(1));
  const wstring b = rewrite(a, edits, rng);
  run(state, a, b);
}
BENCHMARK(bm_rewrite)
    ->ArgNames({"size", "edits_per_k", "lines"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 10}, {1}})
    ->Args({10'000, 0, 0})
    ->Args({10'000, 10, 0})
    ->Args({10'000, 30, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A dense rewrite, 30 changed words per 1,000 units, in one paragraph and in lines: one
// replacement per changed word or group of neighbouring ones, never one of the whole text.
// Budget (median): 30 ms at 10,000 units, where the character search alone still serves;
// 50 ms at 100,000 and 300 ms at 1,000,000 units, where the texts are first aligned on
// anchors. 35,000 units is the worst case of the search alone, just below the length of
// difference where anchoring starts: 250 ms.
BENCHMARK(bm_rewrite)
    ->Name("bm_dense_rewrite")
    ->ArgNames({"size", "edits_per_k", "lines"})
    ->ArgsProduct({{10'000, 35'000, 100'000, 1'000'000}, {30}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Scattered word edits in a long text: about 400 in 100,000 units, in lines and in one
// paragraph. The engine alone (the yardstick) finds this difference well within the limit
// where anchoring starts, so the anchored difference must come out as the engine's own, and
// deciding so may cost at most a tenth of the engine's time: the anchored difference within
// 1.1x of the engine alone (compare the "min" rows: on a shared machine the median wanders
// more than that).
void bm_scattered(benchmark::State& state, bool anchored) {
  std::mt19937 rng(7);
  const wstring a = prose(100'000, state.range(0) != 0, rng);
  const wstring b = rewrite(a, 400, rng);
  std::size_t count = 0;
  for (auto _ : state) {
    auto diffs = anchored ? varnex::diff::anchored_diff{}.diff_main(a, b)
                          : varnex::diff::diff_engine{}.diff_main(a, b);
    count = diffs.size();
    benchmark::DoNotOptimize(diffs);
  }
  state.counters["diffs"] = static_cast<double>(count);
}
void bm_scattered_engine_alone(benchmark::State& state) {
  bm_scattered(state, false);
}
void bm_scattered_anchored(benchmark::State& state) {
  bm_scattered(state, true);
}
double smallest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
void scattered_settings(benchmark::internal::Benchmark* b) {
  b->ArgNames({"lines"})
      ->Arg(1)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(10)
      ->ComputeStatistics("min", smallest)
      ->ReportAggregatesOnly(true);
}
BENCHMARK(bm_scattered_engine_alone)->Apply(scattered_settings);
BENCHMARK(bm_scattered_anchored)->Apply(scattered_settings);

// The word diff on the same texts, against the published diff-match-patch on Node (its diff
// and semantic clean-up, default settings) timed in the same run on the same texts: the word
// diff within 0.15x of Node's time (compare the "min" rows; Node's own times wander by a
// fifth from run to run, so repeat the run before trusting a ratio).
//
// Measured (Release, 15 cores shared, load average 9 to 15), min rows, two runs: in lines
// 2.56-2.57 ms against Node's 17.5-19.6 ms (0.13x-0.15x), in one paragraph 13.3-13.4 ms
// against 108-113 ms (0.12x). Before the engine compared runs a word at a time, marked only
// the diagonals it reached, stepped each direction on its own, skipped through texts for a
// stretch and left merged lists as they were: 5.0-5.1 ms against 19.4-21.3 ms (0.23x-0.26x)
// and 35.6-36.2 ms against 108-110 ms (0.33x).
void bm_scattered_word_diff(benchmark::State& state) {
  std::mt19937 rng(7);
  const wstring a = prose(100'000, state.range(0) != 0, rng);
  run(state, a, rewrite(a, 400, rng));
}
BENCHMARK(bm_scattered_word_diff)->Apply(scattered_settings);

// Runs the Node script on the two texts and returns the milliseconds of each of its runs;
// empty when node or the package cannot be found (see README).
std::vector<double> diff_match_patch_on_node(const wstring& a, const wstring& b, int runs) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("penlark_diff_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto write = [&](const fs::path& path, const wstring& text) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()),
               static_cast<std::streamsize>(text.size() * sizeof(char16_t)));
  };
  write(dir / "old.txt", a);
  write(dir / "new.txt", b);
  std::vector<std::string> args = {"node",
                                   PENLARK_DMP_SCRIPT,
                                   (dir / "old.txt").string(),
                                   (dir / "new.txt").string(),
                                   std::to_string(runs),
                                   PENLARK_DMP_MODULES};
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; started && (n = read(out[0], buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 1;
  if (started) waitpid(pid, &status, 0);
  fs::remove_all(dir);
  std::vector<double> times;
  std::istringstream lines(seen);
  for (double ms; lines >> ms;)
    times.push_back(ms);
  if (status != 0 || static_cast<int>(times.size()) != runs) times.clear();
  return times;
}

void bm_scattered_diff_match_patch_node(benchmark::State& state) {
  std::mt19937 rng(7);
  const wstring a = prose(100'000, state.range(0) != 0, rng);
  const wstring b = rewrite(a, 400, rng);
  const auto times = diff_match_patch_on_node(a, b, static_cast<int>(state.max_iterations));
  if (times.empty()) {
    state.SkipWithError("node or its diff-match-patch package is missing (see README)");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state)
    state.SetIterationTime(times[i++] / 1000.0);
}
BENCHMARK(bm_scattered_diff_match_patch_node)
    ->Apply(scattered_settings)
    ->Iterations(20)
    ->UseManualTime();

// Shapes of text that a user can bring about, each with 30 changed words per 1,000 units:
// 0 one line without breaks, 1 a line per word, 2 a vocabulary of two words, in one
// paragraph. Budget (median): the first two within 12x from 100,000 to 1,000,000 units, so
// that neither grows with the square of the length, and at most 400 ms at 1,000,000. Two
// words repeated have no unique run of words to anchor on: at 100,000 units at most 200 ms,
// at 1,000,000 the search runs into its one-second limit (one replacement of everything).
void bm_worst_shape(benchmark::State& state) {
  std::mt19937 rng(11);
  const auto size = static_cast<std::size_t>(state.range(1));
  const auto shape = state.range(0);
  const std::vector<wstring> two = {u"la", u"le"};
  wstring a;
  while (a.size() < size) {
    a += shape == 2 ? two[rng() % 2] : vocabulary()[rng() % vocabulary().size()];
    a += shape == 1 ? u'\n' : u' ';
  }
  wstring b = a;
  for (std::size_t e = 0; e < size / 1000 * 30; ++e) {
    const std::size_t at = b.find_first_of(u" \n", rng() % b.size());
    if (at == wstring::npos) continue;
    const std::size_t end = std::min(b.find_first_of(u" \n", at + 1), b.size());
    b.replace(at + 1, end - at - 1, shape == 2 ? two[rng() % 2] + u"s" : u"changed");
  }
  run(state, a, b);
}
BENCHMARK(bm_worst_shape)
    ->ArgNames({"shape", "size"})
    ->ArgsProduct({{0, 1, 2}, {100'000, 1'000'000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// More distinct lines than 16-bit line codes could hold.
void bm_many_distinct_lines(benchmark::State& state) {
  wstring a, b;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    wstring number;
    for (char c : std::to_string(i))
      number += static_cast<char16_t>(c);
    a += u"line " + number + u"\n";
    b += (i % static_cast<int>(state.range(1)) == 7 ? u"changed " : u"line ") + number + u"\n";
  }
  run(state, a, b);
}
BENCHMARK(bm_many_distinct_lines)
    ->ArgNames({"lines", "every"})
    ->Args({70'000, 10'000})
    ->Args({70'000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Texts with nothing in common: the search runs into its deadline.
void bm_unrelated(benchmark::State& state) {
  std::mt19937 rng(1);
  const auto size = static_cast<std::size_t>(state.range(0));
  wstring a, b;
  for (std::size_t i = 0; i < size; ++i) {
    a += static_cast<char16_t>(u'a' + rng() % 26);
    b += static_cast<char16_t>(u'a' + rng() % 26);
  }
  run(state, a, b);
}
BENCHMARK(bm_unrelated)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Periodic texts: the worst case of the half match and the overlap search.
void bm_periodic(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  wstring a = u"x", b = u"y";
  for (std::size_t i = 0; i < size / 2; ++i)
    a += u"ab";
  for (std::size_t i = 0; i < size / 2 - size / 40; ++i)
    b += u"ba";
  a += u"z";
  b += u"w";
  run(state, a, b);
}
BENCHMARK(bm_periodic)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
