// A keystroke as a user feels it, measured from outside the program: the program against the
// in-memory cloud with a 100,000-line local file open (through File > Open...) and both docks
// shown, on an Xvfb of the run's own, and a bare QMainWindow + QPlainTextEdit holding the same
// file (penlark_bare_editor, built with the same flags) on a second one. Keys go in through
// XTest, the repaint is seen through XDamage on the top-level window: a keystroke is timed from
// sending its press and release to the first repaint wider than the caret (a blink of the caret
// is not the answer to a key). Each iteration types a character at the top and its Backspace
// in each program, alternating which goes first, and lets each settle before the next key.
//   build/bench/bench/ui/penlark_ui_x_keystroke_bench
//
// Budget: the program's median keystroke at most 1.3x the bare editor's ("ratio", the ratio of
// the medians; "pair_ratio" is the median of the per-iteration ratios).
// With an argument the file is one line of that many characters, typed at its end: at most 2x
// the bare editor and under 16 ms on 30,000 characters; no budget on 300,000, where Qt's own
// layout of the line bounds both programs.
//
// Measured (Release, 15 cores shared with other builds and test runs): 100,000 lines, median
// 1.31-1.39 ms against 1.16-1.28 ms, ratio 1.03-1.19 (1.66-1.74 before the text-action tool bar
// stopped being laid out again and the clipboard stopped being asked on every keystroke);
// 30,000 characters, 13.4-13.8 ms against 12.5-14.3 ms, ratio 0.96-1.07; 300,000 characters,
// 70-89 ms against 71-80 ms, ratio 0.99-1.11.
// Later: 100,000 lines went back to 3.07-3.27x (3.7-3.9 ms against 1.1-1.3 ms) when the view
// placed its shown lines on every keystroke to highlight them; with nothing to highlight it no
// longer does: 1.32 ms against 1.28 ms, ratio 1.03.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "sample_text.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
using varnex::bench::spawned_program;
using varnex::bench::virtual_display;

constexpr std::size_t lines = 100000;
// Wider than the caret's repaint, narrower than a repainted line.
constexpr int caret_width = 16;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One connection to an X server: finds windows, sends keys, sees repaints.
class x_client {
 public:
  explicit x_client(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) std::abort();
    int error_base = 0;
    if (!XDamageQueryExtension(dpy_, &damage_event_, &error_base)) std::abort();
    int major = 0, minor = 0;
    if (!XTestQueryExtension(dpy_, &error_base, &error_base, &major, &minor)) std::abort();
  }
  x_client(const x_client&) = delete;
  x_client& operator=(const x_client&) = delete;
  ~x_client() {
    if (damage_) XDamageDestroy(dpy_, damage_);
    XCloseDisplay(dpy_);
  }

  // The shown top-level window whose title holds the text, waited for up to the time given.
  std::optional<Window> wait_window(const std::string& title, clock_type::duration limit = 30s) {
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
      if (auto w = find_window(title)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  std::string title(Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(dpy_, w, &name) && name) out = name;
    if (name) XFree(name);
    return out;
  }

  // Gives a window the keys, as a click would without a window manager.
  bool focus(Window w) {
    const auto deadline = clock_type::now() + 5s;
    while (clock_type::now() < deadline) {
      XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
      XSync(dpy_, False);
      Window focused = 0;
      int revert = 0;
      XGetInputFocus(dpy_, &focused, &revert);
      if (focused == w) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void key(KeySym symbol, bool shift = false, bool control = false) {
    const KeyCode code = XKeysymToKeycode(dpy_, symbol);
    if (!shift && XkbKeycodeToKeysym(dpy_, code, 0, 0) != symbol) shift = true;
    const KeyCode shift_code = XKeysymToKeycode(dpy_, XK_Shift_L);
    const KeyCode control_code = XKeysymToKeycode(dpy_, XK_Control_L);
    if (control) XTestFakeKeyEvent(dpy_, control_code, True, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy_, shift_code, False, CurrentTime);
    if (control) XTestFakeKeyEvent(dpy_, control_code, False, CurrentTime);
    XFlush(dpy_);
  }

  // Types printable ASCII, a key at a time.
  void type(const std::string& text) {
    for (const char c : text) {
      key(static_cast<KeySym>(static_cast<unsigned char>(c)));
      std::this_thread::sleep_for(5ms);
    }
  }

  // Reports the window's repaints from now on.
  void watch(Window w) {
    if (damage_) XDamageDestroy(dpy_, damage_);
    damage_ = XDamageCreate(dpy_, w, XDamageReportRawRectangles);
    XSync(dpy_, False);
  }

  // Waits for a repaint wider than the caret; false when none came in time.
  bool wait_repaint(clock_type::duration limit) {
    const auto deadline = clock_type::now() + limit;
    while (true) {
      while (XPending(dpy_)) {
        XEvent event;
        XNextEvent(dpy_, &event);
        if (event.type == damage_event_ + XDamageNotify &&
            reinterpret_cast<XDamageNotifyEvent&>(event).area.width > caret_width)
          return true;
      }
      const auto left = deadline - clock_type::now();
      if (left <= 0s) return false;
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
  }

  // Waits until the window has not been repainted for the quiet time given (at most 5 s).
  void settle(clock_type::duration quiet) {
    const auto deadline = clock_type::now() + 5s;
    while (clock_type::now() < deadline && wait_repaint(quiet)) {
    }
  }

  // A key at the focus, in milliseconds until the repaint it caused.
  std::optional<double> keystroke(KeySym symbol) {
    settle(30ms);
    const auto start = clock_type::now();
    key(symbol);
    if (!wait_repaint(5s)) return std::nullopt;
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
  }

 private:
  std::optional<Window> find_window(const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count))
      return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(dpy_, children[i], &attributes) &&
          attributes.map_state == IsViewable &&
          this->title(children[i]).find(title) != std::string::npos)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  Display* dpy_;
  int damage_event_ = 0;
  Damage damage_ = 0;
};

std::vector<std::string> environment(const std::string& display, const std::string& home) {
  return {"QT_QPA_PLATFORM=xcb",
          "DISPLAY=" + display,
          "HOME=" + home,
          "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_DATA_HOME=" + home + "/data",
          "XDG_RUNTIME_DIR=" + home,
          "ASAN_OPTIONS=detect_leaks=0"};
}

std::string fresh_home(const std::filesystem::path& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

std::string bench_dir() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// One of the two programs, shown with the file open, the caret at the top and the keys on it.
struct typing_target {
  x_client x;
  Window window = 0;

  explicit typing_target(const std::string& display) : x(display) {}

  // A character and its Backspace; false when either went unanswered.
  bool pair(std::vector<double>& out) {
    const auto typed = x.keystroke(XK_x);
    const auto erased = x.keystroke(XK_BackSpace);
    if (!typed || !erased) return false;
    out.push_back(*typed);
    out.push_back(*erased);
    return true;
  }
};

void BM_x_keystroke(benchmark::State& state) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / "penlark-x-keys";
  const std::string home = fresh_home(base / "program");
  const std::string bare_home = fresh_home(base / "bare");
  const std::string file = (base / "long.txt").string();
  // No argument: the 100,000-line file, typed at the top; else one line of that length, typed
  // at its end.
  const std::size_t line_length = static_cast<std::size_t>(state.range(0));
  {
    std::u16string text = varnex::bench::sample_text(line_length ? line_length / 50 + 1 : lines);
    if (line_length) {
      std::replace(text.begin(), text.end(), u'\n', u' ');
      text.resize(line_length);
    }
    std::ofstream out(file, std::ios::binary);
    for (const char16_t c : text)  // the sample is ASCII but for é
      if (c < 0x80) {
        out.put(static_cast<char>(c));
      } else {
        out.put(static_cast<char>(0xC0 | (c >> 6)));
        out.put(static_cast<char>(0x80 | (c & 0x3F)));
      }
  }

  const virtual_display program_display;
  const virtual_display bare_display;
  spawned_program program({PENLARK_BINARY, "--fake-cloud", "--log-level=app:info,off"},
                          environment(program_display.name(), home));
  spawned_program bare({bench_dir() + "/penlark_bare_editor", file},
                       environment(bare_display.name(), bare_home));
  if (!program.wait_for_output("Main window shown") || !bare.wait_for_output("Main window shown"))
    return state.SkipWithError("a program did not show its window");

  typing_target penlark(program_display.name());
  typing_target yardstick(bare_display.name());

  // The program opens the file through File > Open..., whose dialog takes a typed path.
  const auto untitled = penlark.x.wait_window("Untitled-1");
  if (!untitled || !penlark.x.focus(*untitled)) return state.SkipWithError("no main window");
  penlark.window = *untitled;
  penlark.x.watch(penlark.window);
  penlark.x.settle(300ms);
  penlark.x.key(XK_o, false, true);
  const auto dialog = penlark.x.wait_window("Select file to open");
  if (!dialog || !penlark.x.focus(*dialog)) return state.SkipWithError("no open dialog");
  std::this_thread::sleep_for(300ms);  // the dialog takes keys once it has its line edit
  penlark.x.type(file);
  penlark.x.key(XK_Return);
  const auto opened = penlark.x.wait_window("long.txt");
  if (opened != untitled || !penlark.x.focus(penlark.window))
    return state.SkipWithError("the file did not open");
  penlark.x.settle(500ms);
  const KeySym start = line_length ? XK_End : XK_Home;
  penlark.x.key(start, false, true);

  const auto bare_window = yardstick.x.wait_window("bare editor");
  if (!bare_window || !yardstick.x.focus(*bare_window))
    return state.SkipWithError("no bare editor");
  yardstick.window = *bare_window;
  yardstick.x.watch(yardstick.window);
  yardstick.x.settle(500ms);
  yardstick.x.key(start, false, true);

  // The first keys paint the shown glyphs for the first time and are not timed; the title's
  // mark of an edit says that they reached the text.
  std::vector<double> warm;
  for (int i = 0; i < 3; ++i)
    if (!penlark.pair(warm) || !yardstick.pair(warm))
      return state.SkipWithError("a keystroke was not answered");
  if (penlark.x.title(penlark.window).find('*') == std::string::npos)
    return state.SkipWithError("the keys did not reach the program's text");

  std::vector<double> ms, bare_ms, pair_ratios;
  bool first = true;
  for (auto _ : state) {
    std::vector<double> mine, theirs;
    const bool answered = first ? penlark.pair(mine) && yardstick.pair(theirs)
                                : yardstick.pair(theirs) && penlark.pair(mine);
    first = !first;
    if (!answered) return state.SkipWithError("a keystroke was not answered");
    state.SetIterationTime((mine[0] + mine[1]) / 1000);
    ms.insert(ms.end(), mine.begin(), mine.end());
    bare_ms.insert(bare_ms.end(), theirs.begin(), theirs.end());
    pair_ratios.push_back((mine[0] + mine[1]) / (theirs[0] + theirs[1]));
  }
  std::filesystem::remove_all(base);
  state.counters["median_ms"] = median(ms);
  state.counters["yardstick_median_ms"] = median(bare_ms);
  state.counters["ratio"] = median(ms) / median(bare_ms);
  state.counters["pair_ratio"] = median(pair_ratios);
}

}  // namespace

BENCHMARK(BM_x_keystroke)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(BM_x_keystroke)
    ->Arg(30000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

BENCHMARK_MAIN();
