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

}  // namespace varnex::ui::acc
