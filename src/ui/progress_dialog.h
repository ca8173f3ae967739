#pragma once

#include <QString>

#include "ui/dialog.h"

class QLabel;

namespace varnex::ui {

// A framed dialog without buttons: the busy spinner beside a caption. Its owner sets the title,
// the caption and whether it may be closed, and shows it while a blocking operation runs.
class progress_dialog : public dialog {
 public:
  explicit progress_dialog(QWidget* parent);
  ~progress_dialog() override;

  // Shown as plain text, so a document name in it is never read as markup.
  void set_caption(const QString& text);

 private:
  QLabel* caption_;  // owned by the body widget
};

}  // namespace varnex::ui
