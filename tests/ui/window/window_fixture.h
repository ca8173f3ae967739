#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "documents/multi_document_manager.h"
#include "event_wait.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/main_window.h"

namespace varnex::test {

inline ui::desktop::desktop_application& app() {
  return *static_cast<ui::desktop::desktop_application*>(QCoreApplication::instance());
}

// The open message box with the given title, or null.
inline QMessageBox* find_box(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->windowTitle() == title)
      return box;
  return nullptr;
}

inline bool answer_box(const QString& title, QMessageBox::StandardButton button) {
  if (!process_events_until([&] { return find_box(title) != nullptr; })) return false;
  QAbstractButton* b = find_box(title)->button(button);
  if (!b) return false;
  b->click();
  return process_events_until([&] { return find_box(title) == nullptr; });
}

// Every test starts from a signed-in session with its main window shown and only the first
// document open, unmodified.
class window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(process_events_until([] { return app().window() && app().window()->isVisible(); }));
    auto& m = manager();
    // A fresh untitled document alone: earlier tests may have opened or edited others.
    while (!m.documents().empty())
      m.do_remove_document(m.documents().back().get());
    app().new_document();
    ASSERT_EQ(m.documents().size(), 1u);
    ASSERT_TRUE(process_events_until([&] { return m.selected_loaded_document() != nullptr; }));
    process_pending_events();
  }
  static multi_document_manager& manager() { return app().multi_doc_manager(); }
  static ui::desktop::main_window& window() { return *app().window(); }
};

}  // namespace varnex::test
