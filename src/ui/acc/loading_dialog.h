#pragma once

#include "acc/loading_dialog.h"
#include "ui/dialog.h"

class QWidget;

namespace varnex::ui::acc {

// The borderless "Signing in…" screen shown while the signed-in user is fetched: the product's
// mark and name, and an Exit link that ends the program. It cannot be closed otherwise.
class loading_dialog : public dialog, public varnex::acc::loading_dialog {
 public:
  explicit loading_dialog(QWidget* parent = nullptr);
  ~loading_dialog() override;

  void delete_later() override;
};

}  // namespace varnex::ui::acc
