#include "ui/chat/selected_ai_chat.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chat_selection_fixture.h"

namespace varnex::test {
namespace {

class selected_ai_chat_test : public chat_selection_fixture {
 protected:
  void watch(ui::selected_ai_chat& chat) {
    connections.emplace_back(chat.before_chat_changed.connect([this] { log.push_back("before"); }));
    connections.emplace_back(chat.after_chat_changed.connect(
        [this, &chat] { log.push_back(chat.chat() ? "after with chat" : "after without chat"); }));
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::vector<boost::signals2::scoped_connection> connections;
};

TEST_F(selected_ai_chat_test, a_loaded_selection_is_followed_at_once) {
  test_ai_loader* loader = add_loaded({said(u"user", u"hi")});
  ui::selected_ai_chat chat(*manager);
  EXPECT_EQ(chat.chat(), agent_of(loader));
  ASSERT_NE(chat.messages(), nullptr);
  EXPECT_EQ(chat.messages()->size(), 1u);
}

TEST_F(selected_ai_chat_test, nothing_selected_gives_no_chat) {
  ui::selected_ai_chat chat(*manager);
  EXPECT_EQ(chat.chat(), nullptr);
  EXPECT_EQ(chat.messages(), nullptr);
  watch(chat);
  chat.reset_chat();
  EXPECT_TRUE(take().empty()) << "a reset without an AI document does nothing";
}

TEST_F(selected_ai_chat_test, a_loading_selection_is_followed_once_it_has_loaded) {
  ui::selected_ai_chat chat(*manager);
  watch(chat);
  test_ai_loader* loader = add_loading();
  EXPECT_EQ(take(), std::vector<std::string>{"before"});
  EXPECT_EQ(chat.chat(), nullptr);
  finish(loader);
  EXPECT_EQ(take(), std::vector<std::string>{"after with chat"});
  EXPECT_EQ(chat.chat(), agent_of(loader));
}

TEST_F(selected_ai_chat_test, a_placeholder_left_while_loading_is_no_longer_heard) {
  ui::selected_ai_chat chat(*manager);
  watch(chat);
  test_ai_loader* first = add_loading();
  test_ai_loader* second = add_loaded();
  EXPECT_EQ(take(), (std::vector<std::string>{"before", "before", "after with chat"}));
  finish(first);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(chat.chat(), agent_of(second));

  manager->set_selected_document(first);
  EXPECT_EQ(take(), (std::vector<std::string>{"before", "after with chat"}));
  EXPECT_EQ(chat.chat(), agent_of(first));
}

TEST_F(selected_ai_chat_test, a_document_without_chat_and_closing_the_last) {
  ui::selected_ai_chat chat(*manager);
  watch(chat);
  manager->add_document(
      [&] { return std::make_unique<test_file_document>(loop.queue, "/tmp/plain.txt"); });
  EXPECT_EQ(take(), (std::vector<std::string>{"before", "after without chat"}));
  manager->do_remove_document(manager->documents().front().get());
  EXPECT_EQ(take(), (std::vector<std::string>{"before", "after without chat"}));
  EXPECT_EQ(chat.chat(), nullptr);
}

TEST_F(selected_ai_chat_test, reset_gives_the_new_agent_after_the_reset_has_ended) {
  test_ai_loader* loader = add_loaded({said(u"user", u"old")});
  ui::selected_ai_chat chat(*manager);
  watch(chat);
  text::text_agent* old_agent = agent_of(loader);
  cloud.script("create_chat", scripted_cloud_client::ok(u"chat-2"));
  chat.reset_chat();
  EXPECT_EQ(take(), std::vector<std::string>{"before"});
  loop.run_pending();
  EXPECT_EQ(take(), std::vector<std::string>{"after with chat"});
  EXPECT_NE(chat.chat(), nullptr);
  EXPECT_NE(chat.chat(), static_cast<ai::agent*>(old_agent));
  EXPECT_TRUE(agent_of(loader)->chat_log.messages().empty());

  cloud.script("create_chat", scripted_cloud_client::failure(u"offline"));
  ai::agent* kept = chat.chat();
  chat.reset_chat();
  loop.run_pending();
  EXPECT_EQ(take(), (std::vector<std::string>{"before", "after with chat"}))
      << "a failed reset brings the listeners back to the old agent";
  EXPECT_EQ(chat.chat(), kept);
}

}  // namespace
}  // namespace varnex::test
