#include "tmvc_qt/standard_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <vector>

namespace {

using tmvc::qt::impl::standard_keys;

// Every standard key of the platform, for presses of the keys a text editor meets under every
// mix of modifiers: the lookup answers as QKeyEvent::matches does.
TEST(standard_keys, answer_as_the_key_event_matches) {
  std::vector<int> keys;
  for (int k = Qt::Key_Space; k <= Qt::Key_AsciiTilde; ++k)
    keys.push_back(k);
  for (int k = Qt::Key_Escape; k <= Qt::Key_PageDown; ++k)
    keys.push_back(k);
  for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
    keys.push_back(k);
  for (int k : {Qt::Key_Menu, Qt::Key_Help, Qt::Key_Back, Qt::Key_Forward, Qt::Key_Refresh,
                Qt::Key_ZoomIn, Qt::Key_ZoomOut, Qt::Key_Copy, Qt::Key_Cut, Qt::Key_Paste,
                Qt::Key_Undo, Qt::Key_Redo, Qt::Key_Find, Qt::Key_Open, Qt::Key_Save,
                Qt::Key_Close, Qt::Key_New, Qt::Key_Cancel})
    keys.push_back(k);
  const Qt::KeyboardModifier modifiers[] = {Qt::ControlModifier, Qt::ShiftModifier,
                                            Qt::AltModifier, Qt::MetaModifier,
                                            Qt::KeypadModifier};
  int bound = 0;
  for (int key : keys) {
    for (int mix = 0; mix < 32; ++mix) {
      Qt::KeyboardModifiers m;
      for (int i = 0; i < 5; ++i)
        if (mix & (1 << i)) m |= modifiers[i];
      const QKeyEvent event(QEvent::KeyPress, key, m);
      const standard_keys found(&event);
      for (int k = QKeySequence::UnknownKey; k <= QKeySequence::Cancel + 1; ++k) {
        const auto standard = static_cast<QKeySequence::StandardKey>(k);
        const bool matches = event.matches(standard);
        bound += matches ? 1 : 0;
        EXPECT_EQ(found.has(standard), matches) << "key " << key << " modifiers " << mix
                                                << " standard key " << k;
      }
    }
  }
  // The platform binds many of them: the comparison is not of two empty answers.
  EXPECT_GT(bound, 50);
}

}  // namespace
