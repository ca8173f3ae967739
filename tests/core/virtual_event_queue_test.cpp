/*
 * Checks the event queue that runs on virtual time: timers fire only when a test advances the
 * clock, and a handle decides whether its action still runs. Dropping the handle cancels the
 * action, while releasing it lets the action go ahead.
 */
#include "virtual_event_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

TEST(virtual_event_queue_test, runs_timers_in_due_order_with_immediate_work_between) {
  varnex::test::virtual_event_loop loop;
  std::string log;
  varnex::async::operation_handle keep;
  auto a = loop.queue.post_action_delayed(
      300ms, [&] { log += "c@" + std::to_string(loop.time->now().count()) + " "; });
  auto b = loop.queue.post_action_delayed(100ms, [&] {
    log += "a ";
    // The handle is kept outside the lambda, since a local one would cancel the action on return.
    // The action runs before "b", although that timer is already due.
    keep = loop.queue.post_action([&] { log += "a-now "; });
  });
  auto c = loop.queue.post_action_delayed(100ms, [&] { log += "b "; });
  auto d = loop.queue.post_action([&] { log += "first "; });
  EXPECT_EQ(log, "");
  loop.advance(99ms);
  EXPECT_EQ(log, "first ");
  loop.advance(1ms);
  EXPECT_EQ(log, "first a a-now b ");
  // The clock jumps from 100 to 1100, yet the action must see 300, its own due time.
  loop.advance(1000ms);
  EXPECT_EQ(log, "first a a-now b c@300 ");
  EXPECT_EQ(loop.time->now(), 1100ms);
}

TEST(virtual_event_queue_test, dropped_handles_cancel) {
  varnex::test::virtual_event_loop loop;
  int runs = 0;
  {
    auto h = loop.queue.post_action_delayed(10ms, [&] { ++runs; });
  }
  EXPECT_TRUE(loop.time->run_until_idle());
  EXPECT_EQ(runs, 0);
}

// A released handle gives the operation up without cancelling it: it still runs, once, and
// the queue lets it go afterwards.
TEST(virtual_event_queue_test, released_handles_run_on) {
  varnex::test::virtual_event_loop loop;
  int runs = 0;
  auto h = loop.queue.post_action_delayed(10ms, [&] { ++runs; });
  h.release();
  EXPECT_FALSE(h);
  h.release();  // empty: nothing to give up
  EXPECT_TRUE(loop.time->run_until_idle());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(loop.queue.size(), 0u);
}

}  // namespace
