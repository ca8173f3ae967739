#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

namespace varnex::test {

// Types a whole text into a field, as the user would end up with it.
void type_into(QWidget* field, const QString& text);

// A key press (and its release) sent to the widget, propagating as a real one would.
void press_key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               bool auto_repeat = false);

// Shows the window and waits until it is the active window, so that focus moves for real.
bool show_active(QWidget* window);

// The label among the widget's descendants whose text contains the fragment; null when none.
QLabel* label_with(const QWidget& root, const QString& fragment);

// Activates the label's link as a click on it does.
void follow_link(QLabel* label, const QString& href = QStringLiteral("#"));

// Runs the application's event loop, as the program does, and follows the label's link from
// it: true when that ends the loop (with exit code 0) before a safety deadline.
bool link_ends_the_event_loop(QLabel* label);

// The message boxes open now, oldest first.
std::vector<QMessageBox*> open_message_boxes();
// The one message box open now as "title | text", which must show its text as plain text;
// the box is then closed. Anything but one box gives a note of how many there were.
std::string shown_message();
// Closes and deletes every open message box.
void close_message_boxes();


}  // namespace varnex::test
