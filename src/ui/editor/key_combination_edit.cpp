#include "ui/editor/key_combination_edit.h"

#include <QKeyEvent>

namespace varnex::ui {

key_combination_edit::key_combination_edit(QWidget* parent) : QKeySequenceEdit(parent) {}

void key_combination_edit::keyPressEvent(QKeyEvent* event) {
  QKeySequenceEdit::keyPressEvent(event);
  const QKeySequence sequence = keySequence();
  if (sequence.isEmpty()) return;
  // Setting a sequence ends the recording at once (the field would otherwise wait for up to
  // three more combinations); the same sequence again changes nothing and emits nothing.
  setKeySequence(sequence.count() > 1 ? QKeySequence(sequence[0]) : sequence);
}

}  // namespace varnex::ui
