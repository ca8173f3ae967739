#include "ui/auto_hide_scrollbars.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "event_wait.h"

namespace {

using varnex::test::process_events_until;

constexpr int hide_ms = 40;
constexpr int fade_ms = 40;

double opacity(const QScrollBar* bar) {
  return bar->property("varnex-scrollbar-opacity").toDouble();
}

// A shown scroll area whose content is taller than it, with the controller's delays shortened.
class auto_hide_scrollbars_test : public ::testing::Test {
 protected:
  void SetUp() override {
    content->resize(80, 1000);
    area.setWidget(content);
    area.resize(100, 100);
    area.show();
    varnex::ui::install_auto_hide_scrollbars(&area);
    timer = area.findChild<QTimer*>();
    fade = area.findChild<QVariantAnimation*>();
    ASSERT_TRUE(timer && fade);
    timer->setInterval(hide_ms);
    fade->setDuration(fade_ms);
    // A loaded machine may stall longer than the whole fade, so its start is recorded rather
    // than polled for.
    QObject::connect(fade, &QAbstractAnimation::stateChanged, [this](auto state, auto) {
      if (state == QAbstractAnimation::Running) fade_started = true;
    });
  }

  QScrollBar* vbar() { return area.verticalScrollBar(); }
  QScrollBar* hbar() { return area.horizontalScrollBar(); }

  void wheel() {
    QWheelEvent event(QPointF(10, 10), area.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &event);
  }

  void enter_bar() {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), vbar()->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(vbar(), &event);
  }

  // Runs the event loop for longer than the hide delay and the fade together.
  void run_past_hide_delay() {
    bool done = false;
    QTimer::singleShot(3 * (hide_ms + fade_ms), [&] { done = true; });
    ASSERT_TRUE(process_events_until([&] { return done; }));
  }

  bool hidden() { return opacity(vbar()) == 0.0 && opacity(hbar()) == 0.0; }

  QScrollArea area;
  QWidget* content = new QWidget;
  QTimer* timer = nullptr;
  QVariantAnimation* fade = nullptr;
  bool fade_started = false;
};

TEST_F(auto_hide_scrollbars_test, start_hidden_and_install_once) {
  EXPECT_TRUE(hidden());
  EXPECT_EQ(area.property("varnex-auto-hide-scrollbar-controller"), QVariant(true));
  varnex::ui::install_auto_hide_scrollbars(&area);
  varnex::ui::install_auto_hide_scrollbars(nullptr);
  EXPECT_EQ(area.findChildren<QVariantAnimation*>().size(), 1);
}

TEST_F(auto_hide_scrollbars_test, wheel_reveals_at_once_then_fades_after_the_delay) {
  wheel();
  EXPECT_EQ(opacity(vbar()), 1.0);
  EXPECT_EQ(opacity(hbar()), 1.0);
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(process_events_until([&] { return fade_started; }));
  EXPECT_FALSE(timer->isActive());
  ASSERT_TRUE(process_events_until([&] { return hidden(); }));
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
}

TEST_F(auto_hide_scrollbars_test, value_change_and_press_reveal) {
  vbar()->setValue(50);
  EXPECT_EQ(opacity(vbar()), 1.0);
  ASSERT_TRUE(process_events_until([&] { return hidden(); }));

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 50), vbar()->mapToGlobal(QPointF(5, 50)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vbar(), &press);
  EXPECT_EQ(opacity(hbar()), 1.0);
}

TEST_F(auto_hide_scrollbars_test, dragging_keeps_the_bars_until_released) {
  vbar()->setSliderDown(true);
  EXPECT_EQ(opacity(vbar()), 1.0);
  EXPECT_FALSE(timer->isActive());
  wheel();  // activity while dragging does not arm the timer
  run_past_hide_delay();
  EXPECT_EQ(opacity(vbar()), 1.0);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);

  vbar()->setSliderDown(false);
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(process_events_until([&] { return hidden(); }));
}

TEST_F(auto_hide_scrollbars_test, range_change_hides_at_once) {
  wheel();
  vbar()->setRange(0, 2000);
  EXPECT_TRUE(hidden());
}

TEST_F(auto_hide_scrollbars_test, pointer_on_a_bar_during_the_fade_shows_it_again) {
  fade->setDuration(60'000);  // long enough to be caught while it runs, however slow the loop
  wheel();
  ASSERT_TRUE(process_events_until([&] { return fade->state() == QAbstractAnimation::Running; }));
  enter_bar();
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(opacity(vbar()), 1.0);

  fade->setDuration(fade_ms);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(vbar(), &leave);
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(process_events_until([&] { return hidden(); }));
}

TEST_F(auto_hide_scrollbars_test, content_that_fits_never_shows_a_bar) {
  content->resize(50, 50);
  ASSERT_TRUE(process_events_until([&] { return vbar()->maximum() == vbar()->minimum(); }));
  wheel();
  enter_bar();
  vbar()->setSliderDown(true);
  vbar()->setSliderDown(false);
  EXPECT_TRUE(hidden());
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
}

// A bar has no mouse tracking: the pointer moving over it without a button reaches it as
// hover moves only, and each keeps the bars up. The timer is stopped before every move, so a
// move that did not reveal shows, however slowly the loop runs.
TEST_F(auto_hide_scrollbars_test, pointer_moving_over_a_bar_keeps_the_bars) {
  timer->setInterval(60'000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  const QRect bar = vbar()->rect();
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE(step);
    bool waited = false;
    QTimer::singleShot(50, [&] { waited = true; });
    ASSERT_TRUE(process_events_until([&] { return waited; }));
    timer->stop();
    QTest::mouseMove(vbar(), QPoint(bar.center().x(), bar.top() + 10 + step * 3));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(opacity(vbar()), 1.0);
  }
  EXPECT_FALSE(fade_started);
}

}  // namespace
