#include "ui/ui_application.h"

#include <gtest/gtest.h>

#include <QEvent>

#include "event_wait.h"

using varnex::ui::callback_event;
using varnex::ui::ui_application;

namespace {

ui_application& app() {
  return *static_cast<ui_application*>(QCoreApplication::instance());
}

}  // namespace

TEST(ui_application_test, runs_its_own_events_and_leaves_other_user_events_alone) {
  // Its event type is registered, so other code's events of the raw user type are not taken
  // for callback events (and never cast to one).
  EXPECT_NE(callback_event::event_type(), QEvent::User);
  EXPECT_GE(callback_event::event_type(), QEvent::User);
  EXPECT_LE(callback_event::event_type(), QEvent::MaxUser);

  // Another event of the raw user type goes to Qt's own handling, not to a callback.
  QEvent foreign(QEvent::User);
  QCoreApplication::sendEvent(&app(), &foreign);

  int ran = 0;
  app().post([&] { ++ran; });
  QCoreApplication::postEvent(&app(), new QEvent(QEvent::User));
  ASSERT_TRUE(varnex::test::process_events_until([&] { return ran == 1; }));
  varnex::test::process_pending_events();
  EXPECT_EQ(ran, 1);
}
