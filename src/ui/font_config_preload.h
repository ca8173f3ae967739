#pragma once

namespace varnex::ui {

// Reads the system's font configuration on a thread of its own while the application object
// connects to the display. Reading it takes several milliseconds, which otherwise come before
// the first text is laid out on the GUI thread. The configuration is the font library's own,
// process-wide and safe to read from any thread; nothing else runs on the thread.
class font_config_preload {
 public:
  // Starts reading; one at a time.
  font_config_preload();
  // Waits for the reading.
  ~font_config_preload();
  font_config_preload(const font_config_preload&) = delete;
  font_config_preload& operator=(const font_config_preload&) = delete;

  // Waits for the reading that runs, if any, so that the GUI thread's first use of fonts finds
  // the configuration read instead of reading it a second time.
  static void wait();
};

}  // namespace varnex::ui
