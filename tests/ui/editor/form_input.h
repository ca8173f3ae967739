#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace varnex::test {

// One key stroke as the user types it: press and release on the widget.
inline void press_key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}

inline void type_text(QWidget* widget, const QString& text) {
  for (const QChar c : text)
    press_key(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

}  // namespace varnex::test
