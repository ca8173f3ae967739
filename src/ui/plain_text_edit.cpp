/*
 * Puts one test, that the data exists and lists a format, before both of Qt's paste hooks: the
 * question whether to insert and the insertion itself.
 */
#include "ui/plain_text_edit.h"

#include <QMimeData>

namespace varnex::ui {

namespace {

bool has_format(const QMimeData* source) {
  return source && !source->formats().isEmpty();
}

}  // namespace

bool plain_text_edit::canInsertFromMimeData(const QMimeData* source) const {
  return has_format(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void plain_text_edit::insertFromMimeData(const QMimeData* source) {
  if (has_format(source)) QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace varnex::ui
