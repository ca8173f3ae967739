// Sends random key presses, clicks, drags, wheel turns and menu choices to the shown windows of
// one process on the X display it runs on, and checks after every input that the process still
// answers. For the robustness run of the whole program under Xvfb:
//
//   random_input --pid PID --seed N --events N [--avoid REGEX]
//   random_input --pid PID --settle | --close | --list
//   random_input --pid PID --watch MS --within MS
//   random_input --hold
//
// Only the process's own windows (those whose _NET_WM_PID is PID) get input. A window whose
// title matches --avoid never gets random input: it is closed as a window manager's close
// button closes it (the file dialogs, which could write or delete files anywhere).
//
// Whether the process answers is asked the way a window manager asks: a _NET_WM_PING client
// message to one of its windows, which the toolkit answers from its event loop by sending the
// message back to the root window. Input from this client and the ping travel in order through
// the server, so an answer also means the input before it has been taken. A process that
// answers no ping for five seconds hangs.
//
// --settle closes the topmost dialog or menu until none is left, for a clean end after the
// random phase; --close closes the largest ordinary window (the main window) as a window
// manager's close button does; --list prints the process's shown windows, top first. --watch pings
// the main window every 100 ms for the time given and fails as soon as one ping waits longer
// than --within for its answer, printing "watching" once the first answer is in (that one may
// wait behind earlier input) and "longest answer N ms" when none waited too long. --hold stays connected
// until it is ended: an X server resets when its last client goes, and a program that starts
// during the reset cannot connect.
//
// Exit codes: 0 done; 1 bad arguments or no display; 2 the process stopped answering; 3 the
// process ended or has had no shown window for five seconds; 4 an avoided window would not close.
// The number of inputs sent is printed on standard output as "sent N".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto answer_limit = 5s;
constexpr auto ping_repeat = 200ms;
constexpr auto watch_repeat = 100ms;

enum exit_code { done = 0, bad_use = 1, hung = 2, ended = 3, stuck_dialog = 4 };

struct window_info {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;
  bool normal = false;  // an ordinary top-level window, not a dialog, menu or tooltip
  bool dialog = false;
  bool menu = false;  // a menu or another popup, which Escape closes
  bool closable() const { return dialog || menu; }
  long area() const { return static_cast<long>(width) * height; }
};

int ignore_x_errors(Display*, XErrorEvent*) {
  // Windows come and go while they are looked at; a request about a gone one is harmless.
  return 0;
}

// A deterministic generator with draws of its own, so a seed means the same choices on every
// standard library.
class random_source {
 public:
  explicit random_source(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }
  int between(int low, int high) {  // inclusive
    return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::mt19937_64 engine_;
};

class driver {
 public:
  driver(Display* display, long pid, std::optional<std::regex> avoid)
      : display_(display), pid_(pid), avoid_(std::move(avoid)) {
    root_ = DefaultRootWindow(display_);
    net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    net_wm_ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    net_wm_window_type_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    wm_delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    type_normal_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    type_dialog_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    type_tooltip_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    for (const char* name : {"_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                             "_NET_WM_WINDOW_TYPE_COMBO"})
      menu_types_.push_back(XInternAtom(display_, name, False));
    // The answers to pings come to the root window.
    XSelectInput(display_, root_, StructureNotifyMask);
    XSync(display_, False);
  }

  int run(random_source& random, int events) {
    for (sent_ = 0; sent_ < events; ++sent_) {
      if (const int code = close_avoided(); code != done) return code;
      const std::vector<window_info> windows = shown_windows();
      if (windows.empty()) {
        if (const int code = wait_answer(); code != done) return code;
        continue;
      }
      send_one(random, windows);
      if (const int code = wait_answer(); code != done) return code;
      if (sent_ % 500 == 499) std::fprintf(stderr, "random input: %d sent\n", sent_ + 1);
    }
    release_all();
    return wait_answer();
  }

  int settle() {
    for (int tries = 0; tries < 40; ++tries) {
      const std::vector<window_info> windows = shown_windows();
      const auto top = std::find_if(windows.rbegin(), windows.rend(),
                                    [](const window_info& w) { return w.closable(); });
      if (top == windows.rend()) return done;
      close(*top, tries);
      if (const int code = wait_answer(); code != done) return code;
    }
    return done;
  }

  int close_main() {
    const std::optional<window_info> main = main_window();
    if (!main) return done;
    window_info as_dialog = *main;
    as_dialog.dialog = true;
    close(as_dialog, 0);
    return wait_answer();
  }

  // Pings the main window every 100 ms for the time given, each time waiting for the answer
  // for at most `limit`; prints the longest wait. A ping left unanswered is waited for until
  // its answer comes (five seconds at most), to tell how long the process did not answer.
  int watch(std::chrono::milliseconds length, std::chrono::milliseconds limit) {
    const auto end = clock_type::now() + length;
    clock_type::duration longest{};
    bool first_answer = true;
    while (clock_type::now() < end) {
      const auto sent = clock_type::now();
      const std::optional<window_info> main = main_window();
      if (!main) {
        if (!process_alive()) return ended;
        std::this_thread::sleep_until(sent + watch_repeat);
        continue;
      }
      const unsigned long first = serial_ + 1;
      ping(main->id);
      bool got = false;
      while (!got && clock_type::now() < sent + limit) got = answered(first, sent + limit);
      while (!got && clock_type::now() < sent + answer_limit)
        got = answered(first, sent + answer_limit);
      const auto waited = clock_type::now() - sent;
      // The first answer comes once the input sent before the watch is taken; a caller that
      // starts what is watched waits for this line.
      if (first_answer) {
        if (!got) continue;
        first_answer = false;
        std::printf("watching\n");
        std::fflush(stdout);
        continue;
      }
      longest = std::max(longest, waited);
      if (waited > limit) {
        std::fprintf(stderr, "random input: a ping waited %lld ms for its answer%s\n",
                     static_cast<long long>(milliseconds(waited)), got ? "" : " and got none");
        return hung;
      }
      std::this_thread::sleep_until(sent + watch_repeat);
    }
    std::printf("longest answer %lld ms\n", static_cast<long long>(milliseconds(longest)));
    return done;
  }

  // The shown windows, top first: id, kind and title.
  void list() {
    const std::vector<window_info> windows = shown_windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w)
      std::printf("0x%lx %dx%d+%d+%d %s \"%s\"\n", w->id, w->width, w->height, w->x, w->y,
                  w->normal ? "normal" : w->dialog ? "dialog" : w->menu ? "menu" : "other",
                  w->title.c_str());
  }

  int sent() const { return sent_; }

 private:
  // The process's shown top-level windows, bottom to top.
  std::vector<window_info> shown_windows() {
    std::vector<window_info> found;
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root_, &root_back, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
      if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
      if (attributes.width < 4 || attributes.height < 4) continue;
      if (window_pid(children[i]) != pid_) continue;
      window_info info{children[i], attributes.x, attributes.y, attributes.width,
                       attributes.height, title(children[i])};
      const Atom type = window_type(children[i]);
      info.normal = type == type_normal_;
      info.dialog = type == type_dialog_;
      // A popup of no particular kind (a panel that drops down from a button) is, like a menu,
      // a window that the window manager leaves alone.
      info.menu = std::find(menu_types_.begin(), menu_types_.end(), type) != menu_types_.end() ||
                  (attributes.override_redirect && type != type_tooltip_);
      found.push_back(std::move(info));
    }
    if (children) XFree(children);
    return found;
  }

  // The largest ordinary window: the main window.
  std::optional<window_info> main_window() {
    std::optional<window_info> main;
    for (window_info& w : shown_windows())
      if (w.normal && (!main || w.area() > main->area())) main = std::move(w);
    return main;
  }

  static long long milliseconds(clock_type::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  }

  long window_pid(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  Atom window_type(Window window) {
    Atom type = 0, found = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, net_wm_window_type_, 0, 1, False, XA_ATOM, &type,
                           &format, &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
      found = static_cast<Atom>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
  }

  std::string title(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, net_wm_name_, 0, 1024, False, utf8_string_, &type,
                           &format, &items, &after, &data) == Success &&
        data && format == 8)
      text.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return text;
  }

  bool avoided(const window_info& window) const {
    return avoid_ && std::regex_search(window.title, *avoid_);
  }

  int close_avoided() {
    for (int tries = 0; tries < 20; ++tries) {
      const std::vector<window_info> windows = shown_windows();
      const auto it = std::find_if(windows.rbegin(), windows.rend(),
                                   [this](const window_info& w) { return avoided(w); });
      if (it == windows.rend()) return done;
      if (tries == 0) std::fprintf(stderr, "random input: closing \"%s\"\n", it->title.c_str());
      close(*it, tries);
      if (const int code = wait_answer(); code != done) return code;
    }
    std::fprintf(stderr, "random input: a window that gets no input would not close\n");
    return stuck_dialog;
  }

  // Closes a dialog as a window manager's close button does, or a menu with Escape (a dialog
  // that ignores the close gets Escape every other try, a field that records keys takes it).
  void close(const window_info& window, int attempt) {
    if (window.dialog && attempt % 2 == 0) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window.id;
      event.xclient.message_type = wm_protocols_;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(wm_delete_window_);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, window.id, False, NoEventMask, &event);
      return;
    }
    // Without a window manager nobody else gives a window the keys.
    XSetInputFocus(display_, window.id, RevertToPointerRoot, CurrentTime);
    key(XK_Escape, {});
  }

  // Whether the process is still there: a process that ended but was not yet waited for by
  // its parent is a zombie.
  bool process_alive() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
  }

  // Pings the topmost window until an answer comes, for at most five seconds; the ping is
  // repeated (to the topmost window of the moment) in case its window went before it was read.
  int wait_answer() {
    XFlush(display_);
    const auto start = clock_type::now();
    const unsigned long first = serial_ + 1;
    bool had_window = false;
    while (clock_type::now() - start < answer_limit) {
      const std::vector<window_info> windows = shown_windows();
      if (!windows.empty()) {
        had_window = true;
        ping(windows.back().id);
      } else if (!process_alive()) {
        std::fprintf(stderr, "random input: the process ended\n");
        return ended;
      }
      const auto until = clock_type::now() + ping_repeat;
      while (clock_type::now() < until) {
        if (answered(first, until)) return done;
      }
    }
    if (!process_alive()) {
      std::fprintf(stderr, "random input: the process ended\n");
      return ended;
    }
    if (!had_window) {
      std::fprintf(stderr, "random input: the process has shown no window for 5 s\n");
      return ended;
    }
    std::fprintf(stderr, "random input: the process has not answered for 5 s (after %d inputs)\n",
                 sent_);
    return hung;
  }

  void ping(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(net_wm_ping_);
    event.xclient.data.l[1] = static_cast<long>(++serial_);  // in the place of the time
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Reads the events that came until the time given; true once a ping from `first` on is
  // answered.
  bool answered(unsigned long first, clock_type::time_point until) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && event.xclient.message_type == wm_protocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == net_wm_ping_ &&
          static_cast<unsigned long>(event.xclient.data.l[1]) >= first)
        return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
    return false;
  }

  // ---- input

  struct modifiers {
    bool control = false, shift = false, alt = false;
  };

  void key(KeySym symbol, modifiers with) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    if (code == 0) return;
    std::vector<KeyCode> held;
    if (with.control) held.push_back(XKeysymToKeycode(display_, XK_Control_L));
    if (with.shift) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    if (with.alt) held.push_back(XKeysymToKeycode(display_, XK_Alt_L));
    for (KeyCode m : held) XTestFakeKeyEvent(display_, m, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
      XTestFakeKeyEvent(display_, *m, False, CurrentTime);
  }

  void move(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime); }
  void button(unsigned int which, bool down) {
    XTestFakeButtonEvent(display_, which, down ? True : False, CurrentTime);
  }

  struct point {
    int x, y;
  };
  static point inside(random_source& random, const window_info& window) {
    return {window.x + random.between(1, window.width - 2),
            window.y + random.between(1, window.height - 2)};
  }

  void release_all() {
    for (unsigned int b = 1; b <= 3; ++b) button(b, false);
    for (KeySym m : {XK_Control_L, XK_Shift_L, XK_Alt_L})
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, CurrentTime);
    XFlush(display_);
  }

  void send_one(random_source& random, const std::vector<window_info>& windows) {
    // Mostly the topmost window (an open menu or dialog), sometimes any other.
    std::vector<const window_info*> open;
    for (const window_info& w : windows)
      if (!avoided(w)) open.push_back(&w);
    if (open.empty()) return;
    const window_info& target = random.chance(60) ? *open.back() : *open[random.below(open.size())];
    const window_info* main = nullptr;
    for (const window_info* w : open)
      if (w->normal && (!main || w->area() > main->area())) main = w;

    const int kind = random.between(0, 99);
    if (kind < 36) {
      random_key(random);
    } else if (kind < 46) {
      typed_word(random);
    } else if (kind < 66) {
      const point at = inside(random, target);
      move(at.x, at.y);
      const unsigned int which = random.chance(75) ? 1 : random.chance(80) ? 3 : 2;
      const int clicks = random.chance(20) ? 2 : 1;
      for (int i = 0; i < clicks; ++i) {
        button(which, true);
        button(which, false);
      }
    } else if (kind < 76) {
      drag(random, target, *open[random.below(open.size())]);
    } else if (kind < 84 && main) {
      menu_choice(random, *main);
    } else if (kind < 87) {
      // A pause over one point, for hover popups and tooltips.
      const point at = inside(random, target);
      move(at.x, at.y);
      XFlush(display_);
      std::this_thread::sleep_for(std::chrono::milliseconds(random.between(300, 1000)));
    } else if (kind < 89) {
      // The close button a window manager would give the topmost dialog; not to the sign-in
      // window alone, which ends the program with it.
      if (open.back()->dialog && main) close(*open.back(), 0);
    } else {
      const point at = inside(random, target);
      move(at.x, at.y);
      const unsigned int wheel = random.chance(50) ? 4 : 5;
      for (int i = random.between(1, 5); i > 0; --i) {
        button(wheel, true);
        button(wheel, false);
      }
    }
    XFlush(display_);
  }

  void random_key(random_source& random) {
    static constexpr std::array<KeySym, 46> keys = {
        XK_a,      XK_b,         XK_c,        XK_d,    XK_e,     XK_f,      XK_g,     XK_h,
        XK_i,      XK_j,         XK_k,        XK_l,    XK_m,     XK_n,      XK_o,     XK_p,
        XK_r,      XK_s,         XK_t,        XK_u,    XK_v,     XK_w,      XK_x,     XK_y,
        XK_z,      XK_1,         XK_space,    XK_period, XK_Return, XK_BackSpace, XK_Delete,
        XK_Tab,    XK_Left,      XK_Right,    XK_Up,   XK_Down,  XK_Home,   XK_End,   XK_Prior,
        XK_Next,   XK_Escape,    XK_Menu,     XK_F1,   XK_F2,    XK_F3,     XK_Insert};
    const KeySym symbol = random.pick(keys);
    // Escape closes dialogs and the sign-in window ends the program with it: rarer.
    if (symbol == XK_Escape && random.chance(60)) return random_key(random);
    modifiers with;
    const int roll = random.between(0, 99);
    with.shift = roll >= 55 && roll < 70;
    with.control = roll >= 70 && roll < 95;
    with.shift = with.shift || (roll >= 85 && roll < 95);
    with.alt = roll >= 95;
    // Control+Q ends the program at once; the menus still reach Exit now and then.
    if (with.control && symbol == XK_q) return;
    key(symbol, with);
  }

  void typed_word(random_source& random) {
    const int length = random.between(1, 8);
    for (int i = 0; i < length; ++i) key(XK_a + random.between(0, 25), {});
    if (random.chance(40)) key(XK_space, {});
  }

  void drag(random_source& random, const window_info& from, const window_info& to) {
    const point start = inside(random, from);
    const point end = inside(random, to);
    move(start.x, start.y);
    button(1, true);
    XFlush(display_);
    const int steps = random.between(2, 8);
    for (int i = 1; i <= steps; ++i)
      move(start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps);
    button(1, false);
  }

  // A menu of the main window's menu bar opened by a click on its row, then an item picked
  // with the arrow keys (or the menu closed).
  void menu_choice(random_source& random, const window_info& main) {
    move(main.x + random.between(4, 260), main.y + 8);
    button(1, true);
    button(1, false);
    if (wait_answer() != done) return;  // the next answer wait reports it
    for (int i = random.between(0, 9); i > 0; --i) {
      const int roll = random.between(0, 9);
      key(roll < 7 ? XK_Down : roll < 8 ? XK_Up : roll < 9 ? XK_Right : XK_Left, {});
    }
    key(random.chance(85) ? XK_Return : XK_Escape, {});
  }

  Display* display_;
  long pid_;
  std::optional<std::regex> avoid_;
  Window root_ = 0;
  Atom net_wm_pid_ = 0, net_wm_name_ = 0, utf8_string_ = 0, wm_protocols_ = 0, net_wm_ping_ = 0;
  Atom wm_delete_window_ = 0, net_wm_window_type_ = 0, type_normal_ = 0, type_dialog_ = 0,
       type_tooltip_ = 0;
  std::vector<Atom> menu_types_;
  unsigned long serial_ = 0;
  int sent_ = 0;
};

std::optional<long> number(const char* text) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (!*text || *end || value < 0) return std::nullopt;
  return static_cast<long>(value);
}

}  // namespace

int main(int argc, char** argv) {
  long pid = -1, events = -1, watch_ms = -1, within_ms = -1;
  std::uint64_t seed = 0;
  bool has_seed = false, settle = false, close = false, list = false, hold = false;
  std::optional<std::regex> avoid;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--settle") {
      settle = true;
    } else if (arg == "--close") {
      close = true;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--hold") {
      hold = true;
    } else if (arg == "--pid" && has_value) {
      pid = number(argv[++i]).value_or(-1);
    } else if (arg == "--watch" && has_value) {
      watch_ms = number(argv[++i]).value_or(-1);
    } else if (arg == "--within" && has_value) {
      within_ms = number(argv[++i]).value_or(-1);
    } else if (arg == "--events" && has_value) {
      events = number(argv[++i]).value_or(-1);
    } else if (arg == "--seed" && has_value) {
      const auto value = number(argv[++i]);
      has_seed = value.has_value();
      seed = static_cast<std::uint64_t>(value.value_or(0));
    } else if (arg == "--avoid" && has_value) {
      avoid.emplace(argv[++i], std::regex::extended);
    } else {
      pid = -1;
      break;
    }
  }
  const bool watch = watch_ms >= 0 || within_ms >= 0;
  if (watch && (watch_ms < 0 || within_ms <= 0)) pid = -1;
  if (!hold &&
      (pid <= 0 || (!settle && !close && !list && !watch && (events < 0 || !has_seed)))) {
    std::fprintf(stderr,
                 "usage: random_input --pid PID --seed N --events N [--avoid REGEX]\n"
                 "       random_input --pid PID --settle | --close | --list\n"
                 "       random_input --pid PID --watch MS --within MS\n"
                 "       random_input --hold\n");
    return bad_use;
  }
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "random input: no display with the XTEST extension\n");
    return bad_use;
  }
  XSetErrorHandler(ignore_x_errors);
  if (hold) {
    // Xlib ends the process when the server goes.
    for (XEvent event;;) XNextEvent(display, &event);
  }
  driver input(display, pid, std::move(avoid));
  int code = done;
  if (list) {
    input.list();
  } else if (settle) {
    code = input.settle();
  } else if (close) {
    code = input.close_main();
  } else if (watch) {
    code = input.watch(std::chrono::milliseconds(watch_ms), std::chrono::milliseconds(within_ms));
  } else {
    random_source random(seed);
    code = input.run(random, static_cast<int>(events));
    std::printf("sent %d\n", input.sent());
  }
  XCloseDisplay(display);
  return code;
}
