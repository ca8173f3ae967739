/*
 * Tests a cloud client that replies with answers scripted per operation name. Calls and answers
 * pair up in order within an operation, whichever side comes first, and callbacks run only when
 * the loop is run. Dropping a handle or destroying the client silences the callback.
 */
#include "scripted_cloud_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "virtual_event_queue.h"

namespace {

using testing::ElementsAre;
using varnex::wstring;
using varnex::async::async_result;
using varnex::test::scripted_cloud_client;

class scripted_cloud_client_test : public testing::Test {
 protected:
  // Turns a result into one log line, such as "first chat-1" for a success or "message error busy"
  // for a failure.
  varnex::net::cloud_client::callback<wstring> note(std::string what) {
    return [this, what](const async_result<wstring>& r) {
      log.push_back(what + (r ? " " : " error ") + varnex::to_utf8(r ? r.value() : r.error()));
    };
  }

  // The client is built on this loop's queue, so the loop must be declared before it and is
  // destroyed after it.
  varnex::test::virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  std::vector<std::string> log;
};

TEST_F(scripted_cloud_client_test, calls_take_their_operations_answers_in_order_on_a_later_turn) {
  cloud.script("create_chat", scripted_cloud_client::ok(u"chat-1"));
  auto a = cloud.create_chat(note("first"));
  auto b = cloud.create_chat(note("second"));
  auto c = cloud.send_chat_message(u"chat-1", u"hi", note("message"));
  EXPECT_EQ(cloud.waiting("create_chat"), 1u);
  cloud.script("send_chat_message", scripted_cloud_client::failure(u"busy"));
  cloud.script("create_chat", scripted_cloud_client::ok(u"chat-2"));
  EXPECT_TRUE(log.empty());
  loop.run_pending();
  // Delivery follows the order in which calls got their answers, not the order of the calls: the
  // second create_chat had to wait for chat-2, scripted after "busy".
  EXPECT_THAT(log, ElementsAre("first chat-1", "message error busy", "second chat-2"));
  EXPECT_THAT(cloud.operations(), ElementsAre("create_chat", "create_chat", "send_chat_message"));
  EXPECT_EQ(cloud.calls()[2].args, nlohmann::json({{"chat_id", "chat-1"}, {"text", "hi"}}));
  EXPECT_TRUE(cloud.calls()[2].answered);
}

TEST_F(scripted_cloud_client_test, held_answers_wait_for_release_and_dropped_handles_stay_silent) {
  // The first call takes this held answer, which does not block the second call from getting k2.
  cloud.script("reset_api_key", scripted_cloud_client::held(scripted_cloud_client::ok(u"k1")));
  cloud.script("reset_api_key", scripted_cloud_client::ok(u"k2"));
  auto held = cloud.reset_api_key(note("held"));
  auto next = cloud.reset_api_key(note("next"));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("next k2"));
  EXPECT_EQ(cloud.waiting("reset_api_key"), 1u);
  EXPECT_TRUE(cloud.release("reset_api_key"));
  // Nothing is held any more, so a second release returns false. The released answer still needs a
  // run of the loop.
  EXPECT_FALSE(cloud.release("reset_api_key"));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("next k2", "held k1"));

  cloud.script("reset_api_key", scripted_cloud_client::ok(u"k3"));
  // The returned handle dies at the end of this statement, cancelling the call although k3 was
  // ready for it.
  cloud.reset_api_key(note("dropped"));
  auto waiting = cloud.reset_api_key(note("dropped while waiting"));
  waiting = {};
  loop.run_pending();
  cloud.script("reset_api_key", scripted_cloud_client::ok(u"k4"));
  loop.run_pending();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(cloud.calls()[2].cancelled && cloud.calls()[3].cancelled);
}

TEST_F(scripted_cloud_client_test, an_answer_of_the_wrong_type_fails_the_test_and_the_call) {
  cloud.script("create_chat", scripted_cloud_client::ok(true));
  auto h = cloud.create_chat(note("chat"));
  // The mismatch, a bool where a string is expected, shows only on delivery. The callback still
  // gets an error, so the caller is not left waiting.
  EXPECT_NONFATAL_FAILURE(loop.run_pending(), "is not a");
  EXPECT_THAT(log, ElementsAre("chat error scripted answer of the wrong type"));
}

TEST(scripted_cloud_client_lifetime, handles_outlive_the_client) {
  varnex::test::virtual_event_loop loop;
  // Declared outside the block so that both outlive the client, one with its answer already queued
  // and the other still without one.
  varnex::net::cloud_client::handle waiting, answered;
  int calls = 0;
  {
    scripted_cloud_client cloud(loop.queue);
    cloud.script("logout", scripted_cloud_client::ok(true));
    answered = cloud.logout([&](const auto&) { ++calls; });
    waiting = cloud.logout([&](const auto&) { ++calls; });
  }
  loop.run_pending();
  waiting.reset();
  answered.reset();
  EXPECT_EQ(calls, 0);
}

}  // namespace
