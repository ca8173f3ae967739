/*
 * Checks that a chat log keeps messages in the order added with their concrete types, destroys
 * them in that order, and signals before and after an append. Each test builds its own log, hands
 * messages over by unique_ptr, then inspects messages() or what its recorders collected. The
 * recorders are a message type that reports its destruction and lambdas connected to the log's
 * signals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "text/agent_log.h"

using namespace varnex::text;

namespace {

// An assistant entry of a kind the system does not make; it notes when it is destroyed.
class noting_message : public agent_message {
 public:
  noting_message(int id, std::vector<int>& destroyed) : id_(id), destroyed_(destroyed) {}
  ~noting_message() override { destroyed_.push_back(id_); }

 private:
  int id_;
  // Held by reference, so the vector must outlive the messages that write to it.
  std::vector<int>& destroyed_;
};

}  // namespace

TEST(chat_log_test, messages_keep_their_order_and_kind) {
  simple_log log;
  EXPECT_TRUE(log.messages().empty());
  log.add(std::make_unique<user_message>(u"Hello"));
  log.add(std::make_unique<agent_response>(u"Hi, how can I help?"));
  ASSERT_EQ(log.messages().size(), 2u);
  const auto* user = dynamic_cast<const user_message*>(log.messages()[0].get());
  const auto* answer = dynamic_cast<const agent_response*>(log.messages()[1].get());
  // ASSERT ends the test here on a failed cast, before the pointers are dereferenced below.
  ASSERT_NE(user, nullptr);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(user->text(), u"Hello");
  EXPECT_EQ(answer->text(), u"Hi, how can I help?");
  EXPECT_NE(dynamic_cast<const agent_message*>(answer), nullptr);
  // An empty owner is not a message.
  log.add(nullptr);
  EXPECT_EQ(log.messages().size(), 2u);
}

TEST(chat_log_test, destroying_the_log_destroys_messages_in_the_order_added) {
  std::vector<int> destroyed;
  {
    // The inner scope ends the log's life while the vector can still receive the ids.
    auto log = std::make_unique<interactive_log>();
    agent_log& base = *log;
    for (int i = 0; i < 4; ++i)
      base.add(std::make_unique<noting_message>(i, destroyed));
    EXPECT_TRUE(destroyed.empty());
  }
  EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(chat_log_test, signals_fire_around_each_append) {
  interactive_log log;
  std::vector<std::size_t> sizes_before;
  std::vector<const log_message*> added;
  // Declared after the vectors, the scoped connections disconnect before the vectors their lambdas
  // capture are destroyed.
  boost::signals2::scoped_connection adding = log.message_adding.connect(
      [&](const log_message*) { sizes_before.push_back(log.messages().size()); });
  boost::signals2::scoped_connection after = log.message_added.connect([&](const log_message* m) {
    // ASSERT returns from the lambda only, which keeps back() from running on an empty container.
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back().get(), m);
    added.push_back(m);
  });
  log.add(std::make_unique<user_message>(u"one"));
  log.add(std::make_unique<agent_response>(u"two"));
  EXPECT_EQ(sizes_before, (std::vector<std::size_t>{0, 1}));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0], log.messages()[0].get());
  EXPECT_EQ(added[1], log.messages()[1].get());

  // A receiver that connects late reads the earlier messages and is told only of later ones.
  std::vector<const log_message*> late;
  {
    boost::signals2::scoped_connection c =
        log.message_added.connect([&](const log_message* m) { late.push_back(m); });
    EXPECT_EQ(log.messages().size(), 2u);
    log.add(std::make_unique<user_message>(u"three"));
  }
  log.add(std::make_unique<user_message>(u"four"));  // after the scoped connection ended
  ASSERT_EQ(late.size(), 1u);
  // Only "three", at index 2, arrived while this receiver was connected; the outer one heard all
  // four.
  EXPECT_EQ(late[0], log.messages()[2].get());
  EXPECT_EQ(added.size(), 4u);
}
