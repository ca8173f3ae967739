#pragma once

#include "ui/dialog.h"

namespace varnex::ui {

// A dialog whose Ok and Apply start an asynchronous operation. The dialog is disabled while
// apply() runs; the subclass enables it again when the operation ends and, after a success
// that Ok started (accept_after_apply), closes it with accept().
class async_dialog : public dialog {
 public:
  explicit async_dialog(buttons set, QWidget* parent = nullptr);

 protected:
  bool on_accept_clicked() override;
  void on_apply_clicked() override;
  virtual void apply() = 0;

  bool accept_after_apply = false;
};

}  // namespace varnex::ui
