#include "core/async/event_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/async/async_result.h"
#include "manual_event_queue_impl.h"

using namespace std::chrono_literals;
using varnex::async::event_queue;
using varnex::async::operation_handle;

namespace {

// Counts cancel and release calls to check the handle's duty of exactly one of each.
struct counting_operation : varnex::async::abstract_async_operation {
  std::vector<std::string>* calls;
  explicit counting_operation(std::vector<std::string>* c) : calls(c) {}
  void cancel() override { calls->push_back("cancel"); }
  void release_operation() override { calls->push_back("release"); }
};

class event_queue_test : public ::testing::Test {
 protected:
  std::shared_ptr<varnex::test::manual_deliveries> backend =
      std::make_shared<varnex::test::manual_deliveries>();
  std::optional<event_queue> queue{
      std::in_place, std::make_unique<varnex::test::manual_event_queue_impl>(backend)};
  std::vector<int> ran;
};

}  // namespace

TEST(async_result_test, success_and_failure_shapes) {
  auto ok = varnex::async::async_result<int>::success(7);
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), 7);
  EXPECT_TRUE(ok.error().empty());

  auto bad = varnex::async::async_result<int>::failure(u"boom");
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.optional_value().has_value());
  EXPECT_EQ(bad.error(), u"boom");

  EXPECT_TRUE(varnex::async::async_result<void>::success().ok());
  auto void_bad = varnex::async::async_result<void>::failure(u"x");
  EXPECT_FALSE(void_bad.ok());
  EXPECT_EQ(void_bad.error(), u"x");
}

TEST(async_operation_handle_test, cancels_then_releases_exactly_once) {
  std::vector<std::string> calls;
  counting_operation a(&calls), b(&calls);
  {
    operation_handle h(&a);
    operation_handle moved(std::move(h));
    EXPECT_FALSE(h);
    EXPECT_TRUE(calls.empty());
    moved = std::move(moved);  // self-assignment: nothing happens
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(moved.get(), &a);
    moved = operation_handle(&b);  // reassignment gives up a first
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel", "release"}));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"cancel", "release", "cancel", "release"}));
}

TEST_F(event_queue_test, posts_run_later_in_posting_order) {
  operation_handle nested;
  auto h1 = queue->post_action([&] { ran.push_back(1); });
  auto h2 = queue->post_action([&] {
    ran.push_back(2);
    // Posted from inside a running action: runs after this delivery has returned.
    nested = queue->post_action([&] { ran.push_back(4); });
    ran.push_back(3);
  });
  EXPECT_TRUE(ran.empty());  // never inside the posting call
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(event_queue_test, discarded_handle_cancels_and_delivery_frees_the_operation) {
  (void)queue->post_action([&] { ran.push_back(1); });
  EXPECT_EQ(queue->size(), 1u);  // stays until its delivery comes
  backend->run_all();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(queue->size(), 0u);
}

TEST_F(event_queue_test, reassigning_a_member_handle_runs_only_the_newer_action) {
  operation_handle member = queue->post_action([&] { ran.push_back(1); });
  member = queue->post_action([&] { ran.push_back(2); });
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_EQ(queue->size(), 1u);  // the newer one is done but still held
  member.reset();
  EXPECT_EQ(queue->size(), 0u);
}

TEST_F(event_queue_test, handle_dropped_inside_its_own_action_lets_it_finish) {
  operation_handle self;
  self = queue->post_action([&] {
    ran.push_back(1);
    self.reset();
    EXPECT_EQ(queue->size(), 1u);  // not deleted while running
    ran.push_back(2);
  });
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue->size(), 0u);
}

TEST_F(event_queue_test, cancel_after_the_action_ran_changes_nothing) {
  operation_handle h = queue->post_action([&] { ran.push_back(1); });
  backend->run_all();
  h.get()->cancel();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_EQ(queue->size(), 1u);
}

TEST_F(event_queue_test, empty_action_completes_normally) {
  operation_handle h = queue->post_action({});
  backend->run_all();
  h.reset();
  EXPECT_EQ(queue->size(), 0u);
}

TEST_F(event_queue_test, delayed_post_hands_its_delay_unchanged) {
  operation_handle h = queue->post_action_delayed(60000ms, [&] { ran.push_back(1); });
  ASSERT_EQ(backend->delayed.size(), 1u);
  EXPECT_EQ(backend->delayed[0].first, 60000ms);
  EXPECT_TRUE(backend->immediate.empty());
  backend->delayed[0].second();
  EXPECT_EQ(ran, (std::vector<int>{1}));
}

TEST_F(event_queue_test, destruction_deletes_pending_operations_and_late_deliveries_do_nothing) {
  (void)queue->post_action([&] { ran.push_back(1); });
  operation_handle delayed = queue->post_action_delayed(5ms, [&] { ran.push_back(2); });
  delayed.reset();  // handles must be dropped before their queue
  queue.reset();
  EXPECT_TRUE(backend->destroyed);
  // A back end that still holds deliveries (a posted event, a timer) must find them inert.
  backend->run_all();
  backend->delayed[0].second();
  EXPECT_TRUE(ran.empty());
}

TEST_F(event_queue_test, handles_may_be_reset_or_destroyed_after_their_queue) {
  operation_handle pending = queue->post_action([&] { ran.push_back(1); });
  operation_handle delayed = queue->post_action_delayed(5ms, [&] { ran.push_back(2); });
  operation_handle done = queue->post_action([&] { ran.push_back(3); });
  operation_handle cancelled = queue->post_action([&] { ran.push_back(4); });
  cancelled.get()->cancel();
  ASSERT_EQ(backend->run_all(), 3);
  ASSERT_EQ(ran, (std::vector<int>{1, 3}));
  operation_handle late = queue->post_action([&] { ran.push_back(5); });

  queue.reset();
  // The queue is gone: every call a holder can still make is harmless, nothing runs.
  late.get()->cancel();
  pending.reset();
  done.reset();
  backend->run_all();
  backend->delayed[0].second();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  // `delayed` and `cancelled` are destroyed at the end of the test, after the queue.
}

TEST_F(event_queue_test, action_that_destroys_its_queue_leaves_nothing_to_touch) {
  // As when an action closes the object that owns the queue.
  operation_handle kept;
  kept = queue->post_action([&] {
    queue.reset();
    ran.push_back(1);
  });
  operation_handle second = queue->post_action([&] {
    ran.push_back(2);  // never runs: its queue is gone before its delivery
  });
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  kept.reset();

  // The same with the handle dropped inside the action before the queue goes.
  queue.emplace(std::make_unique<varnex::test::manual_event_queue_impl>(backend));
  operation_handle self;
  self = queue->post_action([&] {
    self.reset();
    queue.reset();
    ran.push_back(3);
  });
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(event_queue_test, action_captures_live_until_the_action_returns) {
  // The queue destroyed inside the action must not destroy the running action itself.
  auto token = std::make_shared<int>(7);
  operation_handle kept = queue->post_action([&, token] {
    queue.reset();
    ran.push_back(*token);  // the capture is still there
  });
  backend->run_all();
  EXPECT_EQ(ran, (std::vector<int>{7}));
  EXPECT_EQ(token.use_count(), 1) << "the action went when it returned";
}

namespace {

// Records when an action's captures go.
struct destruction_mark {
  std::vector<int>* log;
  int id;
  destruction_mark(std::vector<int>* l, int i) : log(l), id(i) {}
  destruction_mark(const destruction_mark&) = delete;
  ~destruction_mark() { log->push_back(id); }
};

}  // namespace

// Operations finished in any order leave just the others, which the queue's end still deletes
// in the order they were posted.
TEST_F(event_queue_test, operations_finished_out_of_order_leave_the_rest_in_posting_order) {
  std::vector<int> gone;
  std::vector<operation_handle> handles;
  for (int i = 0; i < 6; ++i) {
    auto mark = std::make_shared<destruction_mark>(&gone, i);
    handles.push_back(queue->post_action_delayed(5ms, [&, mark] { ran.push_back(mark->id); }));
  }
  ASSERT_EQ(backend->delayed.size(), 6u);
  // 4 released before its delivery, 1 after it, 2 delivered while still held.
  handles[4].reset();
  backend->delayed[4].second();
  backend->delayed[1].second();
  handles[1].reset();
  backend->delayed[2].second();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(gone, (std::vector<int>{4, 1, 2}));
  EXPECT_EQ(queue->size(), 4u);  // 0, 2 (done, held), 3 and 5
  handles[2].reset();
  EXPECT_EQ(queue->size(), 3u);

  // Enough finished from the back that the list closes its gaps: every third one stays.
  for (int i = 6; i < 100; ++i) {
    auto mark = std::make_shared<destruction_mark>(&gone, i);
    handles.push_back(queue->post_action_delayed(5ms, [&, mark] { ran.push_back(mark->id); }));
  }
  std::vector<int> kept{0, 3, 5};
  for (int i = 99; i >= 6; --i) {
    if (i % 3 == 0) {
      kept.insert(kept.begin() + 3, i);
      continue;
    }
    handles[static_cast<std::size_t>(i)].reset();
    backend->delayed[static_cast<std::size_t>(i)].second();
  }
  EXPECT_EQ(queue->size(), kept.size());

  gone.clear();
  queue.reset();
  EXPECT_EQ(gone, kept);
  handles.clear();
  ran.clear();
  for (const auto& [delay, delivery] : backend->delayed)
    delivery();  // late deliveries find the queue gone
  EXPECT_TRUE(ran.empty());
}
