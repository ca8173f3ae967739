#pragma once

namespace varnex::ui {

// Reads what the first windows need on a thread of its own while the application object
// connects to the display: the system's font configuration and the window icon's pixels. Each
// takes milliseconds that otherwise come on the GUI thread before the first window shows. The
// configuration is the font library's own, process-wide and safe to read from any thread; the
// icon's pixels are inflated into plain images, which the GUI thread takes over only once the
// thread has ended (inflate_window_icon_ahead). Nothing else runs on the thread.
class startup_preload {
 public:
  // Starts reading; one at a time.
  startup_preload();
  // Waits for the reading.
  ~startup_preload();
  startup_preload(const startup_preload&) = delete;
  startup_preload& operator=(const startup_preload&) = delete;

  // Waits for the reading that runs, if any, so that the GUI thread's first use of fonts finds
  // the configuration read instead of reading it a second time, and the window icon finds its
  // pixels.
  static void wait();
};

}  // namespace varnex::ui
