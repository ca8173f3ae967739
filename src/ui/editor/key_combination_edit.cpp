#include "ui/editor/key_combination_edit.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace varnex::ui {

key_combination_edit::key_combination_edit(QWidget* parent) : QKeySequenceEdit(parent) {}

void key_combination_edit::keyPressEvent(QKeyEvent* event) {
  const QKeySequence before = keySequence();
  {
    // The base field reports only when it finishes a sequence of up to four combinations.
    // Here the first combination finishes it: setting a sequence ends the recording, so the
    // next key press starts a new one in its place.
    const QSignalBlocker blocker(this);
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence recorded = keySequence();
    if (!recorded.isEmpty()) {
      setKeySequence(QKeySequence());
      setKeySequence(QKeySequence(recorded[0]));
    }
  }
  if (keySequence() != before) emit keySequenceChanged(keySequence());
}

}  // namespace varnex::ui
