/*
 * Checks the layout, caption and closing of a progress dialog through its widget tree and its
 * finished signal. Each test builds its own dialog. Nothing here waits for events, so showing and
 * accepting must take effect before the call returns.
 */
#include "ui/progress_dialog.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/circular_spinner_widget.h"

namespace {

using varnex::ui::circular_spinner_widget;
using varnex::ui::progress_dialog;

TEST(progress_dialog_test, spinner_beside_a_centred_caption_and_no_buttons) {
  // Declared before the dialog, so the parent outlives it.
  QWidget parent;
  progress_dialog dialog(&parent);
  QWidget* window = dialog.widget();
  EXPECT_EQ(window->parentWidget(), &parent);
  EXPECT_TRUE(window->isModal());
  EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(dialog.is_visible());
  EXPECT_EQ(window->findChild<QDialogButtonBox*>(), nullptr);

  // One row without margins: the spinner (a widget without a meta-object of its own, so found
  // through the layout), then the caption.
  auto* caption = window->findChild<QLabel*>();
  ASSERT_TRUE(caption);
  auto* row = qobject_cast<QHBoxLayout*>(caption->parentWidget()->layout());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->contentsMargins(), QMargins());
  ASSERT_EQ(row->count(), 2);
  auto* spinner = dynamic_cast<circular_spinner_widget*>(row->itemAt(0)->widget());
  ASSERT_TRUE(spinner);
  EXPECT_EQ(row->itemAt(1)->widget(), caption);
  // The spinner already runs although the dialog has not been shown.
  EXPECT_TRUE(spinner->is_running());
  EXPECT_EQ(spinner->thickness(), 6);
  EXPECT_TRUE(caption->text().isEmpty());
  EXPECT_EQ(caption->alignment(), Qt::AlignCenter);
}

TEST(progress_dialog_test, caption_is_plain_text) {
  progress_dialog dialog(nullptr);
  // A label left to detect the format would take this for rich text and hide the tags.
  dialog.set_caption("Saving <b>notes</b> <img src=x>...");
  auto* caption = dialog.widget()->findChild<QLabel*>();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->textFormat(), Qt::PlainText);
  EXPECT_EQ(caption->text(), "Saving <b>notes</b> <img src=x>...");
}

TEST(progress_dialog_test, saving_without_close_button_closes_as_accepted_when_done) {
  progress_dialog dialog(nullptr);
  dialog.set_title("Saving document");
  dialog.set_caption("Saving all documents...");
  dialog.set_close_enabled(false);
  // Neither 1 (accepted) nor 0 (rejected), so the check below shows that finished really fired.
  int result = -1;
  dialog.finished.connect([&](int r) { result = r; });
  dialog.show();
  EXPECT_TRUE(dialog.is_visible());
  EXPECT_FALSE(dialog.widget()->windowFlags() & Qt::WindowCloseButtonHint);
  dialog.accept();
  EXPECT_FALSE(dialog.is_visible());
  EXPECT_EQ(result, 1);
}

}  // namespace
