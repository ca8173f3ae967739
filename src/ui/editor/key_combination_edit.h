#pragma once

#include <QKeySequenceEdit>

class QKeyEvent;

namespace varnex::ui {

// A shortcut field that records one key combination: the first combination ends the
// recording, and the next combination starts a new one in its place.
class key_combination_edit : public QKeySequenceEdit {
 public:
  explicit key_combination_edit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace varnex::ui
