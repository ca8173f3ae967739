// Start-up: from launching the program against the in-memory cloud to its main window shown,
// and the peak resident memory by then, against a minimal Qt program that shows a QMainWindow
// with a QTextEdit, in the same run, both on the X platform of a virtual X server (Xvfb) that
// the bench starts for itself.
// Budget: at most 1.5x the yardstick's wall time ("time_ratio") and at most 1.25x its peak
// resident memory ("memory_ratio").
//
// Measured (Release, 15 cores shared with other builds, load average 8 to 10): time_ratio
// 1.43-1.53, memory_ratio 1.40-1.41; with Qt's network stack and libsecret linked into the
// program, before the back-end module, 1.57-1.65 and 1.52. On the offscreen platform, which
// spares both programs the X connection, the ratios are 2.2 and 1.41 (2.5-2.6 and 1.54
// before); most of what is left is the main window's widgets with their docks, polished
// through the application's style sheet (6 to 9 ms of it), and the sign-in's loading dialog.
// Later (the separators drawn by the style, no application style sheet): time_ratio 1.81-1.92
// (58-75 ms against 30-41 ms), memory_ratio 1.39-1.40 (38.2 MB against 27.4 MB) under a load
// average of 8 to 13.
// Later (an icon's drawing no longer parsed twice when the icon is made): 2 ms less CPU to the
// window, 52.2 against 50.2 ms in the same run, the same peak memory; time_ratio 1.84-1.89
// (53-57 ms against 28-31 ms), memory_ratio 1.37-1.38 (37.7-37.8 MB) under a load average of 8.
// Later, in one run against the program as it was before (load average 0.7 to 1.4): time_ratio
// 1.71-1.75 (54.6-54.8 ms against 31.2-32.0 ms) against 1.83-1.86 (57.8-62.4 ms), memory_ratio
// 1.306-1.307 (35.8 MB against 27.4 MB) against 1.387-1.390 (38.0-38.1 MB). What each step took
// off the peak, in the bench's own runs: -O2 with unused sections dropped 0.3 MB; the option
// parser and the logging library linked in 0.6 MB; link-time optimisation 0.5 MB; packed
// relative relocations 0.25 MB; the window icon kept in the window manager's format, the find
// panel made at the first request and the SVG renderer warmed without Qt's plugins 0.2 MB; a
// fixed mapping threshold of the heap 0.1 MB. -Os in place of -O2 would take 0.4 MB more but
// doubles a keystroke at the end of a 30,000-character line (14 ms against 7.5 ms).
// Where the rest sits, against the yardstick: the heap 1.9 MB more (the main window's widgets
// and their docks, and at the peak 0.8 MB that the X platform holds while it hands the window
// its icon at seven sizes, which it does twice for each window), the program's own code 2.7 MB,
// Qt Widgets' code 1.1 MB more, harfbuzz, libstdc++, libm and Qt Svg about 1.5 MB. Of the time,
// 10 ms is the settings store's poll.
// Later (the main window's platform window made before its widgets, so that the X platform's
// copies of the window icon come and go below the peak): memory_ratio 1.287-1.289 (35.3 MB
// against 27.4 MB), time_ratio 1.61-1.68 (53-63 ms against 32-39 ms), load average 2 to 5.
// Later (the functions a start runs laid out side by side by the gold linker, from
// src/ui/desktop/startup_order.txt: the program's resident code went from 2.7 MB to 1.6 MB;
// the window icon kept compressed and inflated only while a window hands it over, 360 KB of
// pixels that no longer stay mapped): memory_ratio 1.246-1.247 (34.2 MB against 27.4 MB),
// time_ratio 1.68-1.79 (62-73 ms against 37-41 ms) under a load average of 2 to 3.
// Later, in one run against the program as it was before (the dock title bars' tool bars, the
// status bar, the chat input with its bar and splitter and the documents list drawn by the
// application style and their own paint code, no widget of the window with a style sheet):
// time_ratio 1.59-1.66 (78-87 ms against 48-52 ms) against 1.69-1.76 (80-87 ms against 47-50 ms),
// memory_ratio 1.233-1.236 (33.8-33.9 MB) against 1.249-1.250 (34.2-34.3 MB), load average 2 to 5.
// Later (the font configuration read on a thread of its own while Qt connects to the display;
// the sign-in's loading screen made, laid out and given its platform window during the wait for
// the settings store; the window icon inflated once for the start's two windows; text-action
// drawings parsed at start and drawn when first shown, and the sign-in image kept as compressed
// pixels, so that no image plugin is looked for): in one run against the program before these
// and the style change above, time_ratio 1.38 (67.1 ms) against 1.74 (84.6 ms), the yardstick at
// 48.7 ms; in the bench's own runs time_ratio 1.40-1.57 (51-67 ms against 33-46 ms) and
// memory_ratio 1.211-1.213 (33.2 MB against 27.4 MB) under a load average of 1 to 3. The wait
// for the settings store is now full: from the poll's arming to the window shown, every
// millisecond of the main thread's work counts; about 3 ms of it, where no session bus runs,
// go to waiting for D-Bus's attempt to start one (at the event loop's start, for the
// accessibility bridge).
// Later (the start-up thread kept off the GUI thread's processor, which it shared until the
// scheduler moved one of them, and inflating the window icon's sizes after the font
// configuration; the small text's font loaded during the settings wait): in runs alternating
// with the program before these, 1.3-2.5 ms less to the window at the same peak memory; in the
// bench's own runs time_ratio 1.35-1.38 (59-62 ms against 43-46 ms) and memory_ratio 1.213
// (33.3 MB) under a load average of 2 to 3. When the machine is quiet the yardstick takes
// 30-34 ms and the ratio rises to 1.42-1.53: the settings store's first poll, 10 ms after the
// application object is made, is then a third of the yardstick's whole time, and the program's
// wait ends with the event loop idle; what counts then is the work after the poll (the sign-in
// with its loading screen, about 3 ms, and the main window, about 7 ms).
// Later (each thread with glibc's heap of its own again; with one heap the start-up thread and
// the GUI thread took turns at its lock while the application object was made): 1.4-2.5 ms less
// in alternating runs, 130-190 KB more at the peak; in the bench's own runs time_ratio 1.31-1.40
// (61-71 ms against 45-54 ms) and memory_ratio 1.219 (33.5 MB) under a load average of 1.3. The
// application object now takes as long as the yardstick's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "virtual_display.h"

namespace {

using varnex::bench::spawned_program;
using varnex::bench::virtual_display;

struct run_result {
  double seconds = 0;
  double peak_kib = 0;
};

double peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// Starts the program, waits for the line that says its window is shown, reads its peak
// memory and ends it.
run_result run_once(const std::vector<std::string>& args, const std::string& home,
                    const std::string& display) {
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb",
                                        "DISPLAY=" + display,
                                        "HOME=" + home,
                                        "XDG_CONFIG_HOME=" + home + "/.config",
                                        "XDG_RUNTIME_DIR=" + home,
                                        "ASAN_OPTIONS=detect_leaks=0"};
  const auto start = std::chrono::steady_clock::now();
  spawned_program program(args, env);
  if (!program.wait_for_output("Main window shown")) std::abort();  // ended without a window
  run_result result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_kib = peak_resident_kib(program.pid());
  return result;
}

std::string bench_dir() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> yardstick_args() {
  return {bench_dir() + "/penlark_minimal_window"};
}

std::vector<std::string> penlark_args() {
  return {PENLARK_BINARY, "--fake-cloud", "--log-level=app:info,off"};
}

run_result run_fresh(const std::vector<std::string>& args, const std::string& home,
                     const std::string& display) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);
  return run_once(args, home, display);
}

// Each iteration starts the yardstick and then the program, so that both see the same load of
// the machine; the ratios are of the medians.
void BM_penlark_fake_cloud_start(benchmark::State& state) {
  const std::string home = std::filesystem::temp_directory_path() / "penlark-startup-bench";
  const virtual_display display;
  std::vector<double> seconds, kib, yard_seconds, yard_kib;
  for (auto _ : state) {
    const run_result yard = run_fresh(yardstick_args(), home, display.name());
    const run_result r = run_fresh(penlark_args(), home, display.name());
    state.SetIterationTime(r.seconds);
    seconds.push_back(r.seconds);
    kib.push_back(r.peak_kib);
    yard_seconds.push_back(yard.seconds);
    yard_kib.push_back(yard.peak_kib);
  }
  std::filesystem::remove_all(home);
  state.counters["median_ms"] = median(seconds) * 1000;
  state.counters["yardstick_median_ms"] = median(yard_seconds) * 1000;
  state.counters["peak_kib"] = median(kib);
  state.counters["yardstick_peak_kib"] = median(yard_kib);
  state.counters["time_ratio"] = median(seconds) / median(yard_seconds);
  state.counters["memory_ratio"] = median(kib) / median(yard_kib);
}

}  // namespace

BENCHMARK(BM_penlark_fake_cloud_start)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(31);

BENCHMARK_MAIN();
