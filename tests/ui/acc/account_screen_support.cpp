/*
 * Drives widgets through Qt's own events and signals and reads back what they show, so a test can
 * act on a screen without a user. Input goes straight to the widget given, and the helpers that
 * wait do so by running events. Message boxes are found among the application's top-level widgets,
 * so no test has to hold a pointer to one.
 */
#include "account_screen_support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QTimer>

#include "event_wait.h"

namespace varnex::test {

void type_into(QWidget* field, const QString& text) {
  auto* line = qobject_cast<QLineEdit*>(field);
  if (line) line->setText(text);
}

void press_key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool auto_repeat) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), auto_repeat);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), auto_repeat);
  QCoreApplication::sendEvent(target, &release);
}

bool show_active(QWidget* window) {
  window->show();
  window->activateWindow();
  return process_events_until([window] { return QApplication::activeWindow() == window; });
}

QLabel* label_with(const QWidget& root, const QString& fragment) {
  for (QLabel* label : root.findChildren<QLabel*>())
    if (label->text().contains(fragment)) return label;
  return nullptr;
}

void follow_link(QLabel* label, const QString& href) {
  emit label->linkActivated(href);
}

// Timers fire only once exec() runs, so the link is followed from inside the loop. If that does
// not end it, the guard calls exit(1) after 10 seconds and the result is false instead of a hang.
bool link_ends_the_event_loop(QLabel* label) {
  QTimer::singleShot(0, label, [label] { follow_link(label); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  return QCoreApplication::exec() == 0;
}

std::vector<QMessageBox*> open_message_boxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) boxes.push_back(box);
  return boxes;
}

// The text is copied before the box is closed, as the pointer may not outlive that. With two boxes
// open the result is "<2 boxes>" and both stay open.
std::string shown_message() {
  const auto boxes = open_message_boxes();
  if (boxes.size() != 1) return "<" + std::to_string(boxes.size()) + " boxes>";
  EXPECT_EQ(boxes[0]->textFormat(), Qt::PlainText);
  const std::string text =
      boxes[0]->windowTitle().toStdString() + " | " + boxes[0]->text().toStdString();
  close_message_boxes();
  return text;
}

void close_message_boxes() {
  for (QMessageBox* box : open_message_boxes()) {
    box->close();
  }
  process_pending_events();
}

}  // namespace varnex::test
