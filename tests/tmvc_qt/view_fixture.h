#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <memory>
#include <string>

#include "text/text_document.h"
#include "tmvc_qt/document_view.h"

namespace penlark_test {

using tmvc::position;
using tmvc::range;
using varnex::text::text_document;
// The same tests run over both widgets the binding serves.
#ifdef PENLARK_TEST_PLAIN_TEXT_EDIT
using view_type = tmvc::qt::plain_document_view_impl;
#else
using view_type = tmvc::qt::document_view_impl;
#endif

inline std::string to_string(position p) {
  return std::to_string(p.line) + "," + std::to_string(p.column);
}

inline std::string narrow(std::u16string_view s) {
  return QString::fromStdU16String(std::u16string(s)).toStdString();
}

class view_fixture : public ::testing::Test {
 protected:
  // Lines per chunk of the documents' line index; a suite sets it in SetUpTestSuite to run
  // with chunks so small that its texts cross chunk boundaries.
  static inline std::size_t chunk_lines = text_document::model_type::default_chunk_lines;

  std::unique_ptr<text_document> owned_doc = std::make_unique<text_document>(chunk_lines);
  text_document& doc = *owned_doc;
  std::unique_ptr<view_type> view;

  void make_view() {
    view = std::make_unique<view_type>(&doc, &doc, &doc);
    view->resize(420, 300);
    view->show();
  }

  void load(std::u16string_view text) {
    doc.set_plain_text(std::u16string(text));
    doc.set_modified(false);
  }

  // Sends a key press and its release; answers whether the view accepted the press.
  bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(view.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(view.get(), &release);
    return press.isAccepted();
  }

  // The platform's first binding of a standard key.
  bool key(QKeySequence::StandardKey standard) {
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
    EXPECT_FALSE(bindings.isEmpty()) << "no binding for standard key " << int(standard);
    if (bindings.isEmpty()) return false;
    const QKeyCombination c = bindings.front()[0];
    return key(c.key(), c.keyboardModifiers());
  }

  void type(const QString& text) {
    for (QChar c : text) {
      int k = Qt::Key_unknown;
      if (c == u' ') k = Qt::Key_Space;
      if (c.isLetter()) k = c.toUpper().unicode();
      key(k, Qt::NoModifier, QString(c));
    }
  }

  // A mouse event on the viewport, where the widget receives its mouse input.
  bool mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &e);
    return e.isAccepted();
  }

  // The viewport point of a document position (the centre of its cursor rectangle).
  QPoint point_of(position p) {
    QTextCursor c(view->document());
    c.setPosition(view->document()->findBlockByNumber(int(p.line)).position() + int(p.column));
    return view->cursorRect(c).center();
  }

  static position position_of(QTextDocument* d, int widget_pos) {
    const QTextBlock b = d->findBlock(widget_pos);
    return {std::uint64_t(b.blockNumber()), std::uint64_t(widget_pos - b.position())};
  }

  // The widget shows exactly the document: the same lines, the same caret and anchor, and
  // an undo stack of its own that stays empty.
  ::testing::AssertionResult mirrors() {
    QTextDocument* w = view->document();
    if (std::uint64_t(w->blockCount()) != doc.lines_size())
      return ::testing::AssertionFailure()
             << "blocks " << w->blockCount() << " lines " << doc.lines_size();
    QTextBlock b = w->begin();
    for (std::uint64_t line = 0; line < doc.lines_size(); ++line, b = b.next()) {
      const std::u16string shown = b.text().toStdU16String();
      if (shown != doc.line_view(line))
        return ::testing::AssertionFailure() << "line " << line << " shows '" << narrow(shown)
                                             << "' for '" << narrow(doc.line_view(line)) << "'";
    }
    const QTextCursor c = view->textCursor();
    const position caret = position_of(w, c.position());
    const position anchor = position_of(w, c.anchor());
    if (caret != doc.pos() || anchor != doc.anchor_pos())
      return ::testing::AssertionFailure()
             << "widget caret " << to_string(caret) << " anchor " << to_string(anchor)
             << ", document caret " << to_string(doc.pos()) << " anchor "
             << to_string(doc.anchor_pos());
    if (w->isUndoAvailable() || w->isRedoAvailable() || w->availableUndoSteps() != 0)
      return ::testing::AssertionFailure() << "the widget keeps an undo stack";
    return ::testing::AssertionSuccess();
  }
};

}  // namespace penlark_test
