/*
 * Checks the base behaviour of a text document with an AI assistant: replaying a stored chat,
 * passing on the modified state, searching, and swapping the agent. The fixture builds a text
 * document, an agent that refers to it, and a minimal concrete class that takes over both along
 * with the history. The cloud client is scripted and runs on a virtual loop, so nothing reaches a
 * network.
 */
#include "documents/ai_text_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/text_agent.h"
#include "ai/cloud_agent_impl.h"
#include "document_test_support.h"
#include "text/log_message.h"
#include "text/text_document.h"

// The documents library links no Qt, not even through a dependency.
#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "the documents library pulled in Qt"
#endif

namespace {

using testing::ElementsAre;
using varnex::chat_history;
using varnex::wstring;
using varnex::test::message;

// The smallest concrete AI text document.
class test_ai_document : public varnex::ai_text_document {
 public:
  using ai_text_document::ai_text_document;
  wstring name() const override { return u"test"; }
  varnex::async::operation_handle save(const save_callback&) override { return {}; }
};

struct ai_text_document_test : testing::Test {
  // Declared before the client, which takes the loop's queue in its initializer; members are set
  // up in this order and destroyed in reverse.
  varnex::test::virtual_event_loop loop;
  varnex::test::scripted_cloud_client cloud{loop.queue};

  std::unique_ptr<varnex::text::text_agent> agent_for(varnex::text::text_document& doc,
                                                      const wstring& chat) {
    return std::make_unique<varnex::text::text_agent>(
        std::make_unique<varnex::cloud_agent_impl>(cloud, chat), loop.queue, doc,
        varnex::text::doc_access_mode::read);
  }

  std::unique_ptr<test_ai_document> make(const wstring& text, chat_history history) {
    auto doc = std::make_unique<varnex::text::text_document>();
    doc->set_plain_text(text);
    // Starts the document off as unmodified, so that a later edit shows up as a change of state.
    doc->set_modified(false);
    // The agent keeps working on the same text document after the pointer is moved below, because
    // moving a unique_ptr does not move the object it owns.
    auto agent = agent_for(*doc, u"chat-1");
    return std::make_unique<test_ai_document>(std::move(doc), std::move(agent), std::move(history));
  }

  // The agent's chat log as "user: text" and "assistant: text".
  static std::vector<std::string> log_of(varnex::text::text_agent& agent) {
    std::vector<std::string> out;
    for (const auto& m : agent.chat_log.messages()) {
      // Tells the kinds of message apart by their dynamic type; a message of neither kind is left
      // out of the result.
      if (auto* u = dynamic_cast<const varnex::text::user_message*>(m.get()))
        out.push_back("user: " + varnex::to_utf8(u->text()));
      else if (auto* a = dynamic_cast<const varnex::text::agent_response*>(m.get()))
        out.push_back("assistant: " + varnex::to_utf8(a->text()));
    }
    return out;
  }
};

TEST_F(ai_text_document_test, replays_the_history_by_role) {
  // Roles are compared without regard to case, so "USER" and "User" are user messages. Any other
  // role here, even an empty one or "system", is replayed as the assistant.
  auto d = make(u"", {message(u"user", u"a"), message(u"assistant", u"b"), message(u"USER", u"c"),
                      message(u"User", u"d"), message(u"", u"e"), message(u"system", u"f")});
  EXPECT_THAT(log_of(d->text_agent()), ElementsAre("user: a", "assistant: b", "user: c",
                                                   "assistant: d", "assistant: e", "assistant: f"));
  EXPECT_EQ(d->messages().size(), 6u);
  EXPECT_EQ(d->chat(), &d->text_agent());
  EXPECT_TRUE(d->supports_find());
  EXPECT_TRUE(make(u"", {})->text_agent().chat_log.messages().empty());
}

TEST_F(ai_text_document_test, forwards_the_modified_state) {
  auto d = make(u"abc", {});
  std::vector<bool> seen;
  d->modified_changed.connect([&](bool m) { seen.push_back(m); });
  EXPECT_FALSE(d->is_modified());
  d->text_doc().insert({0, 0}, u"x");
  EXPECT_TRUE(d->is_modified());
  d->text_doc().set_modified(false);
  EXPECT_THAT(seen, ElementsAre(true, false));
}

TEST_F(ai_text_document_test, find_sets_the_search_every_time) {
  auto d = make(u"Word word sword\nword", {});
  int search_changes = 0;
  d->search_changed.connect([&] { ++search_changes; });
  auto& doc = d->text_doc();

  // The first flag asks for exact case and the second for whole words. With (true, false), "Word"
  // is left out but the end of "sword" counts.
  d->find(u"word", true, false);
  EXPECT_EQ(search_changes, 1);
  EXPECT_EQ(doc.find_results().size(), 3u) << "exact case: word, sword, word";
  EXPECT_FALSE(doc.has_selection()) << "find selects nothing";

  d->find_next(u"word", false, true);
  EXPECT_EQ(search_changes, 1) << "only find tells";
  EXPECT_EQ(doc.find_results().size(), 3u) << "folded case, whole words: Word, word, word";
  EXPECT_EQ(doc.selection_range(), (tmvc::range{{0, 0}, {0, 4}}));
  // The search goes on from the current selection: from columns 0 to 4 it moves to the next whole
  // word at 5 to 9, passing over nothing in between.
  d->find_next(u"word", false, true);
  EXPECT_EQ(doc.selection_range(), (tmvc::range{{0, 5}, {0, 9}}));
  d->find_prev(u"word", false, true);
  EXPECT_EQ(doc.selection_range(), (tmvc::range{{0, 0}, {0, 4}}));

  // Replaces the match that find_prev has just selected, "Word" at the start, and leaves the
  // others for replace_all. That one skips "sword", because whole words are asked for.
  d->replace(u"word", u"W", false, true);
  EXPECT_EQ(doc.plain_text(), u"W word sword\nword");
  d->replace_all(u"word", u"X", false, true);
  EXPECT_EQ(doc.plain_text(), u"W X sword\nX");
}

TEST_F(ai_text_document_test, replace_agent_takes_the_new_history) {
  auto d = make(u"", {message(u"user", u"old")});
  auto fresh = agent_for(d->text_doc(), u"chat-2");
  // Remembered before the move, so the test can check that the document now uses this very agent.
  auto* raw = fresh.get();
  d->replace_agent(std::move(fresh), {message(u"assistant", u"new")});
  EXPECT_EQ(d->chat(), raw);
  ASSERT_EQ(d->messages().size(), 1u);
  EXPECT_EQ(d->messages()[0].text, u"new");
  EXPECT_THAT(log_of(d->text_agent()), ElementsAre("assistant: new"));
}

}  // namespace
