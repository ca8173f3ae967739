#pragma once

#include "ui/acc/qt_oauth_browser.h"

namespace varnex::ui::acc {

// Opens the address with the desktop's own handler, for http and https addresses only: any
// other scheme could start a program of the desktop's choosing.
class qt_oauth_desktop_browser : public qt_oauth_browser {
 public:
  void open(const std::string& url) override;
};

}  // namespace varnex::ui::acc
