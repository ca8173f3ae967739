#pragma once

#include "acc/logout_dialog.h"
#include "ui/dialog.h"

class QWidget;

namespace varnex::ui::acc {

// "Signing out..." while the service is told; it cannot be closed, not even with Escape.
class logout_dialog : public dialog, public varnex::acc::logout_dialog {
 public:
  explicit logout_dialog(QWidget* parent = nullptr);
  ~logout_dialog() override;

  void delete_later() override;
};

}  // namespace varnex::ui::acc
