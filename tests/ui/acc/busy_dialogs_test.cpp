/*
 * Checks the two dialogs shown while the program is busy: that the user cannot dismiss them, how
 * they look, and how they end. The tests send real Qt events to a dialog's widget and then read
 * its visibility, its labels and its finished signal. Where deletion or the end of the event loop
 * matters, the test runs the loop itself, since neither happens without it.
 */
#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "account_screen_support.h"
#include "core/product.h"
#include "event_wait.h"
#include "ui/acc/account_dialogs.h"
#include "ui/acc/loading_dialog.h"
#include "ui/acc/logout_dialog.h"

namespace varnex::test {
namespace {

using ui::acc::loading_dialog;
using ui::acc::logout_dialog;

// Delivers the event that a window system's close request leads to. Unlike QWidget::close(), it
// hides nothing by itself, so what happens next is up to the window's own handler.
void request_close(QWidget* window) {
  QCloseEvent close;
  QCoreApplication::sendEvent(window, &close);
}

// Neither busy dialog gives way: no close button, a close request ignored, and Escape (which
// rejects any other dialog, and with the only window would end the program) does nothing.
TEST(busy_dialogs, cannot_be_closed_by_the_user) {
  // Factories rather than finished dialogs, so that each kind is made inside its own pass and is
  // gone before the next one has to become the active window.
  const std::pair<const char*, std::function<std::unique_ptr<ui::dialog>()>> kinds[] = {
      {"loading", [] { return std::make_unique<loading_dialog>(); }},
      {"signing out", [] { return std::make_unique<logout_dialog>(); }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    auto d = make();
    // Stands for "not finished": QDialog's own results are 0 for rejected and 1 for accepted, so
    // -1 at the end shows that the signal never came.
    int finished = -1;
    d->finished.connect([&](int result) { finished = result; });
    ASSERT_TRUE(show_active(d->widget()));
    EXPECT_TRUE(d->widget()->isModal());
    EXPECT_FALSE(d->widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(d->widget()->findChildren<QDialogButtonBox*>().isEmpty());

    request_close(d->widget());
    EXPECT_TRUE(d->is_visible());
    press_key(d->widget(), Qt::Key_Escape);
    EXPECT_TRUE(d->is_visible());
    // A key goes to the focused widget first and then up through its parents, so Escape is tried
    // from the Exit label as well. A dialog without such a label skips this step.
    if (QLabel* exit = label_with(*d->widget(), "Exit")) {
      exit->setFocus();
      press_key(exit, Qt::Key_Escape);
      EXPECT_TRUE(d->is_visible());
    }
    EXPECT_EQ(finished, -1);
  }
}

TEST(busy_dialogs, loading_dialog_shows_the_product_and_has_no_title_bar) {
  loading_dialog d;
  EXPECT_TRUE(d.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(d.widget()->windowTitle().isEmpty());
  QLabel* name = label_with(*d.widget(), QString::fromStdU16String(product_name()));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->font().pixelSize(), 36);
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_NE(label_with(*d.widget(), QString::fromUtf8("Signing in\u2026")), nullptr);
  bool has_icon = false;
  for (QLabel* label : d.widget()->findChildren<QLabel*>())
    if (const QPixmap icon = label->pixmap(); !icon.isNull())
      has_icon = std::max(icon.width(), icon.height()) == 128;  // fitted into 128 by 128
  EXPECT_TRUE(has_icon);
}

// Made ahead while the program waits for its settings, the loading screen stays hidden, and
// shown later it is the screen that showing one at once gives: the same place, size and look.
TEST(busy_dialogs, loading_dialog_made_ahead_shows_as_one_made_at_once) {
  std::unique_ptr<loading_dialog> ahead = ui::acc::prepare_loading_dialog();
  ASSERT_NE(ahead, nullptr);
  QWidget* ahead_window = ahead->widget();
  EXPECT_FALSE(ahead_window->isVisible());
  // A widget gets its window handle when its native window is created, so this shows that the
  // costly part is done while the dialog is still hidden.
  EXPECT_NE(ahead_window->windowHandle(), nullptr);

  acc::loading_dialog* shown = ui::acc::show_prepared_loading_dialog(std::move(ahead));
  // Both dialogs are up at the same time, so they are placed and painted under the same conditions
  // and can be compared pixel by pixel.
  acc::loading_dialog* at_once = ui::acc::show_loading_dialog();
  QWidget* at_once_window = static_cast<loading_dialog*>(at_once)->widget();
  EXPECT_TRUE(ahead_window->isVisible());
  EXPECT_EQ(ahead_window->geometry(), at_once_window->geometry());
  EXPECT_EQ(ahead_window->grab().toImage(), at_once_window->grab().toImage());
  // Both are reached through plain pointers here, so each has to be told to delete itself.
  shown->delete_later();
  at_once->delete_later();
}

TEST(busy_dialogs, signing_out_dialog_has_its_title) {
  logout_dialog d;
  EXPECT_FALSE(d.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(d.widget()->windowTitle(), "Signing Out");
  EXPECT_NE(label_with(*d.widget(), "Signing out..."), nullptr);
}

// Exit ends the event loop that runs the program, even while the user is still being fetched.
TEST(busy_dialogs, exit_on_the_loading_dialog_ends_the_event_loop) {
  loading_dialog d;
  d.show();
  QLabel* exit = label_with(*d.widget(), ">Exit<");
  ASSERT_NE(exit, nullptr);
  // The dialog is only shown and no user is ever fetched, so the link has to work without any
  // account activity to help it.
  EXPECT_TRUE(link_ends_the_event_loop(exit));
}

TEST(busy_dialogs, delete_later_keeps_them_until_the_event_loop_runs) {
  for (bool loading : {true, false}) {
    SCOPED_TRACE(loading ? "loading" : "signing out");
    ui::dialog* d = nullptr;
    if (loading) {
      auto* made = new loading_dialog;
      d = made;
      made->show();
      // The cast makes the call through the account interface, the way code that knows only that
      // interface would make it.
      static_cast<acc::loading_dialog*>(made)->delete_later();
    } else {
      auto* made = new logout_dialog;
      d = made;
      made->show();
      static_cast<acc::logout_dialog*>(made)->delete_later();
    }
    bool destroyed = false;
    // Connecting after delete_later() is possible only because the widget is still there. The flag
    // then turns true once the event loop carries out the deletion.
    QObject::connect(d->widget(), &QObject::destroyed, [&] { destroyed = true; });
    EXPECT_TRUE(d->is_visible());
    EXPECT_TRUE(process_events_until([&] { return destroyed; }));
  }
}

}  // namespace
}  // namespace varnex::test
