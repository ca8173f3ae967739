#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace varnex::test {

// The visible top-level window with this title, or null.
inline QWidget* visible_window_titled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

// Grabs the widget and saves it as `name` in PENLARK_RENDER_DIR when that is set, to be looked at.
inline void render_to_png(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QByteArray dir = qgetenv("PENLARK_RENDER_DIR");
  if (!dir.isEmpty()) image.save(QDir(QString::fromUtf8(dir)).filePath(QString::fromLatin1(name)));
}

}  // namespace varnex::test
