#pragma once

#include "ui/dialog.h"

namespace varnex::ui {

// "About Penlark": the icon, name and version, and links to the maker's contact, licensing,
// terms and privacy pages, which open in the web browser.
class about_dialog : public dialog {
 public:
  explicit about_dialog(QWidget* parent);
  ~about_dialog() override;
};

}  // namespace varnex::ui
