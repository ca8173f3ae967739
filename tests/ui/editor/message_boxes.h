/*
 * Records the visible message boxes among the application's top-level windows, then hides and
 * destroys them, so that a second call reports just the boxes opened since.
 */
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <vector>

namespace varnex::test {

struct shown_box {
  QString title;
  QString text;
  bool plain_text;
  QWidget* parent;
};

// The message boxes on screen, closed and taken away, oldest first.
inline std::vector<shown_box> take_message_boxes() {
  std::vector<shown_box> boxes;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box || !box->isVisible()) continue;
    boxes.push_back(
        {box->windowTitle(), box->text(), box->textFormat() == Qt::PlainText, box->parentWidget()});
    box->hide();
    box->deleteLater();
  }
  // deleteLater waits for an event loop; this runs the pending deletions before returning.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return boxes;
}

}  // namespace varnex::test
