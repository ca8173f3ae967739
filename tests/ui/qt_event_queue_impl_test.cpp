/*
 * Runs the general event queue on Qt's event loop and checks that actions arrive from the loop in
 * posting order, and that none runs once it is cancelled or its queue is gone. The queue tests put
 * an event_queue on a new backend bound to the running application, then process events until a
 * condition holds. The timer helpers and the callback event are tested directly, without a loop.
 */
#include "ui/qt_event_queue_impl.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <optional>
#include <vector>

#include "core/async/event_queue.h"
#include "ui/ui_application.h"
#include "event_wait.h"

using namespace std::chrono_literals;
using varnex::async::event_queue;
using varnex::async::operation_handle;
using varnex::ui::qt_event_queue_impl;

namespace {

// The cast is unchecked: the test program must have created a ui_application before any test calls
// this.
varnex::ui::ui_application& app() {
  return *static_cast<varnex::ui::ui_application*>(QCoreApplication::instance());
}

std::unique_ptr<qt_event_queue_impl> backend() {
  return std::make_unique<qt_event_queue_impl>(app());
}

}  // namespace

TEST(qt_event_queue_test, posts_run_from_the_loop_in_order_also_in_a_nested_loop) {
  event_queue queue(backend());
  std::vector<int> ran;
  operation_handle inner1, inner2;
  auto outer = queue.post_action([&] {
    ran.push_back(1);
    // A nested loop (as a modal dialog runs) still delivers in posting order.
    QEventLoop nested;
    // The handles are kept because letting go of one cancels its action.
    inner1 = queue.post_action([&] { ran.push_back(2); });
    inner2 = queue.post_action([&] {
      ran.push_back(3);
      nested.quit();
    });
    nested.exec();
    // Reached only after nested.quit() ends the inner loop, so 4 comes last.
    ran.push_back(4);
  });
  auto after = queue.post_action([&] { ran.push_back(5); });
  // Posting never runs an action on the spot, only the loop does.
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(varnex::test::process_events_until([&] { return ran.size() == 5; }));
  // 5 was posted before the nested posts, so the nested loop delivers it first.
  EXPECT_EQ(ran, (std::vector<int>{1, 5, 2, 3, 4}));
}

TEST(qt_event_queue_test, delayed_action_runs_after_its_delay_and_cancel_stops_it) {
  event_queue queue(backend());
  int ran = 0, cancelled_ran = 0;
  auto kept = queue.post_action_delayed(1ms, [&] { ++ran; });
  auto dropped = queue.post_action_delayed(0ms, [&] { ++cancelled_ran; });
  // No events are processed between posting and cancelling, so even a delay of 0 cannot fire
  // first.
  dropped.reset();
  ASSERT_TRUE(varnex::test::process_events_until([&] { return ran == 1 && queue.size() == 1; }));
  EXPECT_EQ(cancelled_ran, 0);
}

TEST(qt_event_queue_test, timer_choice_and_delay_clamping) {
  EXPECT_EQ(qt_event_queue_impl::timer_type(1999), Qt::PreciseTimer);
  EXPECT_EQ(qt_event_queue_impl::timer_type(2000), Qt::CoarseTimer);
  EXPECT_EQ(qt_event_queue_impl::clamp_delay(60000ms), 60000);
  EXPECT_EQ(qt_event_queue_impl::clamp_delay(-5ms), 0);
  // 2^40 has 32 zero low bits, so a plain cast to a 32-bit int would turn this huge delay into 0.
  EXPECT_EQ(qt_event_queue_impl::clamp_delay(std::chrono::milliseconds(1LL << 40)),
            std::numeric_limits<int>::max());
}

TEST(qt_event_queue_test, deliveries_left_in_the_loop_after_the_queue_is_gone_do_nothing) {
  int ran = 0;
  {
    event_queue queue(backend());
    (void)queue.post_action([&] { ++ran; });
    auto h = queue.post_action([&] { ++ran; });
    auto d = queue.post_action_delayed(0ms, [&] { ++ran; });
  }
  // The posted events and the timer still fire; they must not touch the destroyed queue.
  bool marker = false;
  // Posted after the others, so its delivery shows that the loop has passed them. The extra
  // processEvents() gives the timer another turn.
  app().post([&] { marker = true; });
  ASSERT_TRUE(varnex::test::process_events_until([&] { return marker; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
}

TEST(callback_event_test, undelivered_event_drops_its_function_uncalled) {
  int calls = 0;
  // The lambda's copy raises the count to 2; back at 1, the function is destroyed.
  auto owned = std::make_shared<int>(0);
  {
    varnex::ui::callback_event e([&calls, owned] { ++calls; });
    EXPECT_EQ(e.type(), varnex::ui::callback_event::event_type());
    EXPECT_EQ(owned.use_count(), 2);
  }
  EXPECT_EQ(owned.use_count(), 1);
  EXPECT_EQ(calls, 0);
}
