/*
 * Runs the subclass's apply() from either button, recording first which one it was and disabling
 * the dialog beforehand, so that an apply() that ends at once can already read the flag and enable
 * the dialog.
 */
#include "ui/async_dialog.h"

namespace varnex::ui {

async_dialog::async_dialog(buttons set, QWidget* parent) : dialog(set, parent, true) {}

bool async_dialog::on_accept_clicked() {
  accept_after_apply = true;
  set_enabled(false);
  apply();
  return false;
}

void async_dialog::on_apply_clicked() {
  accept_after_apply = false;
  set_enabled(false);
  apply();
}

}  // namespace varnex::ui
