#pragma once

#include <string>

namespace varnex::ui::acc {

// Where the Google sign-in sends the user: the system browser, or a test's stand-in.
class qt_oauth_browser {
 public:
  virtual ~qt_oauth_browser() = default;
  // `url`: UTF-8 text.
  virtual void open(const std::string& url) = 0;
};

// Opens the address with the desktop's own handler, for http and https addresses only: any
// other scheme could start a program of the desktop's choosing.
class qt_oauth_desktop_browser : public qt_oauth_browser {
 public:
  void open(const std::string& url) override;
};

}  // namespace varnex::ui::acc
