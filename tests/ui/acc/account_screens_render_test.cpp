// Pictures of every account screen. With PENLARK_RENDER_DIR set, each is written there as a
// PNG for a look by eye; the checks below catch what the eye would: a widget cut off by its
// window or a text wider than its label.
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "account_screen_support.h"
#include "event_wait.h"
#include "ui/acc/loading_dialog.h"
#include "ui/acc/login_page.h"
#include "ui/acc/logout_dialog.h"
#include "ui/acc/password_recovery_page.h"
#include "ui/acc/password_reset_page.h"
#include "ui/acc/register_page.h"
#include "ui/acc/ui_email_verification_dialog.h"
#include "ui/acc/ui_login_dialog.h"

namespace varnex::test {
namespace {

// Saves the picture before checking the layout, so a screen that fails the checks can still be
// looked at. The ASSERT returns from this function only, so the calling test goes on to its next
// screen.
void render(QWidget* window, const QString& name) {
  window->show();
  // The window takes its preferred size before the pending events run, so the layouts have settled
  // when the grab and the checks read the geometry.
  window->adjustSize();
  process_pending_events();
  const QImage image = window->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString dir = qEnvironmentVariable("PENLARK_RENDER_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/" + name + ".png"));
  }
  const QRect frame = window->rect();
  for (QWidget* child : window->findChildren<QWidget*>()) {
    // Hidden children, such as the pages of a stack that are not current, are no part of the
    // picture, and a child that is itself a window is not bound by this frame.
    if (!child->isVisibleTo(window) || child->isWindow()) continue;
    // In window coordinates a child at x 290 that is 20 wide reaches past a window 300 wide, and
    // so counts as cut off.
    const QRect at(child->mapTo(window, QPoint(0, 0)), child->size());
    EXPECT_TRUE(frame.contains(at))
        << name.toStdString() << ": " << child->metaObject()->className() << " cut off";
    // A label with word wrap may be narrower than its text, so only the others are held to their
    // minimum width.
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->wordWrap()) {
      EXPECT_GE(label->width(), label->minimumSizeHint().width())
          << name.toStdString() << ": " << label->text().toStdString();
    }
  }
}

TEST(account_screens_render, sign_in_dialog_pages) {
  ui::acc::ui_login_dialog dialog;
  type_into(dialog.sign_in_page()->email_field(), "ada@example.org");
  type_into(dialog.sign_in_page()->password_field(), "secret");
  render(dialog.widget(), "login-sign-in");
  dialog.pages()->setCurrentWidget(dialog.sign_up_page());
  render(dialog.widget(), "login-sign-up");
  dialog.pages()->setCurrentWidget(dialog.recovery_page());
  render(dialog.widget(), "login-recovery");
  dialog.pages()->setCurrentWidget(dialog.reset_page());
  type_into(dialog.reset_page()->password_field(), "shown");
  dialog.reset_page()->password_field()->actions().front()->trigger();
  render(dialog.widget(), "login-reset");
  // The same dialog serves every picture here. The disabled sign-in page comes last because
  // nothing enables it again.
  dialog.pages()->setCurrentWidget(dialog.sign_in_page());
  dialog.sign_in_page()->setEnabled(false);
  render(dialog.widget(), "login-sign-in-waiting");
}

TEST(account_screens_render, verification_and_busy_dialogs) {
  ui::acc::ui_email_verification_dialog verification;
  render(verification.widget(), "email-verification");
  ui::acc::loading_dialog loading;
  render(loading.widget(), "loading");
  ui::acc::logout_dialog logout;
  render(logout.widget(), "signing-out");
}

}  // namespace
}  // namespace varnex::test
