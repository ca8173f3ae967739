#include "ui/editor/key_combination_edit.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace varnex::ui {

key_combination_edit::key_combination_edit(QWidget* parent) : QKeySequenceEdit(parent) {}

void key_combination_edit::keyPressEvent(QKeyEvent* event) {
  // A modifier alone is not a combination yet: the base field would start a new recording
  // with it and wipe the shortcut, as the Shift of a Shift+Tab that only passes by does.
  switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
      event->accept();
      return;
    default:
      break;
  }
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
