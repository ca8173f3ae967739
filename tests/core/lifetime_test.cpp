/*
 * Exercises callbacks that fall silent once their owner or request is out of date, and operations
 * that delete themselves. The guard and request tests keep callbacks, watches or tickets past the
 * moment the owner is destroyed, retired or superseded, then use them. The operation tests order
 * release and finish differently and count destructor runs in an int that outlives the operation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/latest_request.h"
#include "core/async/lifetime_guard.h"
#include "core/async/self_deleting_operation.h"

using varnex::async::latest_request;
using varnex::async::lifetime_guard;

namespace {

struct owner {
  std::vector<int> heard;
  lifetime_guard lifetime;
  std::function<void(int)> callback() {
    // The lambda captures a raw this, so only the guard's wrapper keeps a late call from writing
    // to a destroyed vector.
    return lifetime.guard([this](int v) { heard.push_back(v); });
  }
};

TEST(lifetime_guard_test, answers_reach_the_owner_only_while_it_lives) {
  std::optional<owner> o(std::in_place);
  // Points into the optional's own storage, so it may be read only before o.reset().
  std::vector<int>* heard = &o->heard;
  const std::function<void(int)> first = o->callback();
  const std::function<void(int)> copy = first;  // a copy shares the owner's fate
  first(1);
  copy(2);
  EXPECT_EQ(*heard, (std::vector<int>{1, 2}));
  o.reset();
  first(3);  // ASan reports a use after free if the owner were reached
  copy(4);
}

TEST(lifetime_guard_test, retire_ends_callbacks_and_watches_before_the_owner_goes) {
  owner o;
  const auto callback = o.callback();
  const auto watch = o.lifetime.watch_owner();
  EXPECT_TRUE(watch);
  o.lifetime.retire();
  callback(1);
  EXPECT_TRUE(o.heard.empty());
  EXPECT_TRUE(watch.owner_gone());
  // A watch taken after retire reports the owner gone at once, although o itself still exists.
  EXPECT_TRUE(o.lifetime.watch_owner().owner_gone());
}

TEST(lifetime_guard_test, a_watch_sees_the_owner_destroyed_by_the_call_it_brackets) {
  auto* o = new owner;
  const std::function<void()> destroys = [o] { delete o; };
  const std::function<void()> keeps = [] {};
  const auto kept = o->lifetime.watch_owner();
  keeps();
  EXPECT_FALSE(kept.owner_gone());
  // The watch is a local outside the owner, so it can still be asked after the delete, when o
  // itself dangles.
  const auto watched = o->lifetime.watch_owner();
  destroys();
  EXPECT_TRUE(watched.owner_gone());
}

TEST(latest_request_test, only_the_latest_request_answers) {
  std::vector<int> heard;
  std::optional<latest_request> slot(std::in_place);
  const auto answer = [&heard](int v) { heard.push_back(v); };
  auto older = slot->guard(answer);
  auto newer = slot->guard(answer);
  older(1);  // superseded by the newer request
  newer(2);
  newer(3);  // a ticket stays current until something newer comes
  EXPECT_EQ(heard, (std::vector<int>{2, 3}));

  auto cancelled = slot->guard(answer);
  // Ends the current request without starting another, so the answer to it is dropped just as if a
  // newer one had come.
  slot->supersede();
  cancelled(4);
  auto latest = slot->guard(answer);
  const auto copy = latest;
  slot.reset();
  latest(5);  // the slot and its owner have gone
  copy(6);
  EXPECT_EQ(heard, (std::vector<int>{2, 3}));
}

TEST(latest_request_test, tickets_tell_their_request_from_every_other) {
  latest_request slot;
  const auto a = slot.next();
  EXPECT_TRUE(a.current());
  const auto b = slot.next();
  EXPECT_FALSE(a.current());
  EXPECT_TRUE(b.current());
  slot.supersede();
  EXPECT_FALSE(b.current());
  EXPECT_TRUE(slot.next().current());
}

}  // namespace

namespace {

using varnex::async::operation_handle;
using varnex::async::self_deleting_operation;

// Counts its deletions; ASan reports a second one, and a leak if there is none.
struct counted_operation final : self_deleting_operation {
  int* deleted;
  explicit counted_operation(int* d) : deleted(d) {}
  ~counted_operation() override { ++*deleted; }
};

// The holder cancels (or not) before its one release; the work side finishes at any point.
TEST(self_deleting_operation_test, deletes_once_when_released_and_finished_in_every_order) {
  // Each letter is one call: c cancels, f finishes, r releases. Cancelling is optional and never
  // deletes by itself.
  for (const std::string events : {"fcr", "cfr", "crf", "fr", "rf"}) {
    SCOPED_TRACE(events);
    int deleted = 0;
    auto* op = new counted_operation(&deleted);
    for (std::size_t i = 0; i < events.size(); ++i) {
      switch (events[i]) {
        case 'c':
          op->cancel();
          EXPECT_TRUE(op->cancelled());
          break;
        case 'f':
          op->finish();
          break;
        case 'r':
          op->release_operation();
          break;
      }
      // Deletion needs both release and finish, so it falls on the last letter: "crf" counts 0, 0,
      // 1. The operation must not be touched after that.
      EXPECT_EQ(deleted, i + 1 == events.size() ? 1 : 0);
    }
  }
}

TEST(self_deleting_operation_test, a_hold_defers_the_deletion_to_its_end) {
  for (const bool release_first : {true, false}) {
    int deleted = 0;
    operation_handle handle(new counted_operation(&deleted));
    // Taken while the handle is still full, because the handle forgets the pointer on reset. The
    // holds keep it valid until the outer one ends.
    auto* op = static_cast<counted_operation*>(handle.get());
    {
      const self_deleting_operation::hold outer(*op);
      {
        const self_deleting_operation::hold inner(*op);
        if (release_first) handle.reset();  // the callback drops its own handle
        op->finish();
        if (!release_first) handle.reset();
      }
      // Released and finished by now, yet the end of the inner hold must not delete while the
      // outer one stands.
      EXPECT_EQ(deleted, 0);
      EXPECT_TRUE(op->cancelled());
    }
    EXPECT_EQ(deleted, 1);
  }
}

}  // namespace
