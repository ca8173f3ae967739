/*
 * Follows a cloud document from loading, through chat reset, to explicit saves and autosaves, and
 * checks what is sent, what is signalled and in which order. A loader fetches the content, gets or
 * creates the chat and then hands out the document; saves go through the shared document list to a
 * scripted client. Answers can be held back, which lets a test edit, save again or destroy the
 * document while a call is open. Signals and save callbacks land in one log, and taking it also
 * empties it.
 */
#include "documents/cloud_ai_text_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "documents/cloud_document_storage.h"
#include "documents/loadable_cloud_ai_text_document.h"
#include "text/text_document.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using varnex::wstring;
using varnex::net::cloud_client;
using answer = varnex::test::scripted_cloud_client;

cloud_client::bytes bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

cloud_client::document record(std::int32_t id, wstring name,
                              std::optional<wstring> chat = std::nullopt) {
  cloud_client::document d;
  d.id = id;
  d.name = std::move(name);
  d.associated_chat_session_id = std::move(chat);
  return d;
}

// The order of the members matters: they are destroyed in reverse, so the loader goes before the
// log it reports to, the list it refers to, the client and the loop.
struct cloud_document_test : testing::Test {
  varnex::test::virtual_event_loop loop;
  varnex::test::scripted_cloud_client cloud{loop.queue};
  std::unique_ptr<varnex::cloud_document_list> list;
  varnex::test::signal_log log;
  std::unique_ptr<varnex::loadable_cloud_ai_text_document> loader;

  void SetUp() override {
    // The two documents take different paths when opened: "Notes" has a chat whose log is fetched,
    // while "Fresh" has none and needs one created.
    cloud.script("get_documents", answer::ok(std::vector<cloud_client::document>{
                                      record(1, u"Notes", u"chat-1"), record(2, u"Fresh")}));
    list = std::make_unique<varnex::cloud_document_list>(
        loop.queue, std::make_unique<varnex::cloud_document_storage>(cloud, loop.queue), nullptr);
    // Finishes the list's own load, without which item() would find no entries and throw.
    loop.run_pending();
  }

  varnex::cloud_document_list_item* item(std::size_t i) { return list->items().at(i).get(); }

  void start(varnex::cloud_document_list_item* it) {
    // Assigning a new loader destroys the one before it, so a test can start several in turn.
    loader = std::make_unique<varnex::loadable_cloud_ai_text_document>(cloud, loop.queue, *list, it,
                                                                       std::nullopt);
    log.watch(*loader);
  }

  // Opens "Notes" with the given content; the log then starts empty.
  varnex::cloud_ai_text_document& open(const std::string& content = "hello") {
    cloud.script("load_document", answer::ok(bytes_of(content)));
    cloud.script("get_chat_log", answer::ok(std::vector<cloud_client::chat_message>{}));
    start(item(0));
    loop.run_pending();
    auto* d = dynamic_cast<varnex::cloud_ai_text_document*>(loader->document());
    EXPECT_NE(d, nullptr);
    // Throws away the entries from loading, so that a test sees only what it causes itself.
    log.take();
    return *d;
  }

  // Appends at the very end of the text. For "a\nb" the last line is 1 and its size is 1, so the
  // character goes in at {1, 1}.
  void type(varnex::cloud_ai_text_document& d, char16_t c) {
    auto& doc = d.text_doc();
    const auto last = doc.lines_size() - 1;
    doc.insert({last, doc.line_size(last)}, wstring(1, c));
  }

  // Lists the content of the saves in the order they were sent, including one whose answer is
  // still held back.
  std::vector<std::string> saved_contents() const {
    std::vector<std::string> out;
    for (const auto& c : cloud.calls_of("save_document"))
      out.push_back(c.args["content"].get<std::string>());
    return out;
  }

  static answer::answer saved_ok() { return answer::ok(record(1, u"Notes", u"chat-1")); }
};

// --- loading ---

TEST_F(cloud_document_test, new_chat_is_stored_on_the_item_before_loaded) {
  cloud.script("load_document", answer::ok(bytes_of("")));
  cloud.script("create_chat", answer::ok(u"chat-5"));
  cloud.script("update_document", answer::ok(record(2, u"Fresh", u"chat-5")));
  start(item(1));
  EXPECT_EQ(loader->name(), u"Fresh");
  std::string chat_when_loaded;
  // Reads the item inside the signal, because checking after the loop has run could not tell
  // whether the chat id was stored before or after "loaded".
  loader->loaded.connect([&](varnex::document*) { chat_when_loaded = item(1)->chat_id; });
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("name Fresh", "loaded"));
  EXPECT_EQ(chat_when_loaded, "chat-5");
  const auto updates = cloud.calls_of("update_document");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].args["id"], 2);
  EXPECT_EQ(updates[0].args["name"], "Fresh");
  EXPECT_EQ(updates[0].args["chat_id"], "chat-5");
  EXPECT_EQ(loader->chat_id(), "chat-5");
}

TEST_F(cloud_document_test, load_failures_carry_their_prefix) {
  struct row {
    std::size_t item;
    std::vector<std::pair<std::string, answer::answer>> script;
    std::string error;
  };
  // Each script stops at the step that fails: the content first, then the chat log or a new chat,
  // then storing the new chat on the document. The prefix of the error names that step.
  const std::vector<row> rows = {
      {0,
       {{"load_document", answer::failure(u"Document not found")}},
       "Failed to load document content: Document not found"},
      {0,
       {{"load_document", answer::ok(bytes_of("\xff\xfe"
                                              "a\0b"))}},
       "Failed to load document content: The content is not valid UTF-8 text; it was not "
       "opened so that it is not changed."},
      {0,
       {{"load_document", answer::ok(bytes_of("x"))},
        {"get_chat_log", answer::failure(u"Chat not found")}},
       "Can't load AI assistant session: Chat not found"},
      {1,
       {{"load_document", answer::ok(bytes_of("x"))}, {"create_chat", answer::failure(u"Quota")}},
       "Can't create AI assistant session: Quota"},
      {1,
       {{"load_document", answer::ok(bytes_of("x"))},
        {"create_chat", answer::ok(u"chat-6")},
        {"update_document", answer::failure(u"Forbidden")}},
       "Can't update AI assistant session for document: Forbidden"},
  };
  // The rows share one client and one list, so the checks after the loop see what all five loads
  // left behind.
  for (const row& r : rows) {
    SCOPED_TRACE(r.error);
    for (const auto& [op, a] : r.script)
      cloud.script(op, a);
    start(item(r.item));
    loop.run_pending();
    EXPECT_THAT(log.take(), ElementsAre("error " + r.error));
    EXPECT_EQ(loader->document(), nullptr);
  }
  EXPECT_EQ(item(0)->chat_id, "chat-1");
  // The last row did create "chat-6", but the service refused to store it, so the item must not
  // show a chat that the service does not link to it.
  EXPECT_EQ(item(1)->chat_id, "");
  EXPECT_EQ(cloud.calls_of("create_chat").size(), 2u) << "only for the item without a chat";
  EXPECT_EQ(cloud.calls_of("save_document").size(), 0u);
}

TEST_F(cloud_document_test, name_follows_the_item) {
  auto& d = open();
  EXPECT_EQ(d.name(), u"Notes");
  // Set directly on the item, with no signal, so the document can only know the new name by
  // reading it from the item when asked.
  item(0)->name = u"Renamed";
  EXPECT_EQ(d.name(), u"Renamed");
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(loader->name(), u"Notes") << "the placeholder keeps the name it started with";
}

TEST_F(cloud_document_test, reset_stores_the_new_chat_on_the_item) {
  auto& d = open();
  // Kept for comparison: a failed reset must leave this agent in place, and a successful one must
  // put another in its stead.
  auto* agent = d.chat();
  int finished = 0;
  loader->chat_reset_finished.connect([&] { ++finished; });
  cloud.script("create_chat", answer::ok(u"chat-7"));
  // The new chat is created but cannot be stored on the document, so the reset as a whole fails.
  // The old chat stays in use, and the end of the reset is still announced once.
  cloud.script("update_document", answer::failure(u"Forbidden"));
  loader->reset_chat();
  loop.run_pending();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(item(0)->chat_id, "chat-1");
  EXPECT_EQ(loader->chat_id(), "chat-1");
  EXPECT_EQ(d.chat(), agent);

  // The same two steps, both answered this time: item, loader and document move to "chat-8"
  // together.
  cloud.script("create_chat", answer::ok(u"chat-8"));
  cloud.script("update_document", answer::ok(record(1, u"Notes", u"chat-8")));
  loader->reset_chat();
  loop.run_pending();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(item(0)->chat_id, "chat-8");
  EXPECT_EQ(item(0)->name, u"Notes");
  EXPECT_EQ(loader->chat_id(), "chat-8");
  EXPECT_NE(d.chat(), agent);
  EXPECT_TRUE(log.take().empty()) << "a reset changes neither name nor modified state";
}

// --- saving ---

TEST_F(cloud_document_test, explicit_save_sends_utf8_and_clears_modified) {
  auto& d = open("a\nb");
  type(d, u'\u00e9');
  cloud.script("save_document", saved_ok());
  // The handle has to be held until the answer is in, because dropping it silences the callback,
  // as the next test shows.
  auto h = d.save(log.saving());
  loop.run_pending();
  // The modified state is cleared before the callback runs, so a caller that asks inside it sees a
  // saved document.
  EXPECT_THAT(log.take(), ElementsAre("modified", "unmodified", "save done"));
  EXPECT_THAT(saved_contents(), ElementsAre("a\nb\xc3\xa9"));
  EXPECT_EQ(cloud.calls_of("save_document")[0].args["name"], "Notes");
  EXPECT_FALSE(d.is_modified());
}

TEST_F(cloud_document_test, dropped_save_handle_reports_nothing) {
  auto& d = open();
  type(d, u'x');
  cloud.script("save_document", saved_ok());
  auto h = d.save(log.saving());
  // Dropped before the loop has run, so the caller gets no answer and the text still counts as
  // unsaved.
  h.reset();
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("modified"));
  EXPECT_TRUE(d.is_modified());
}

TEST_F(cloud_document_test, keystrokes_two_seconds_apart_give_one_autosave) {
  auto& d = open();
  cloud.script("save_document", saved_ok());
  type(d, u'1');
  loop.advance(2000ms);
  type(d, u'2');
  loop.advance(2000ms);
  type(d, u'3');
  // Every keystroke restarts the wait of 10,000 ms. The last one came at 4,000 ms, so at 13,999 ms
  // nothing may have been sent.
  loop.advance(9999ms);
  EXPECT_TRUE(cloud.calls_of("save_document").empty());
  EXPECT_THAT(log.take(), ElementsAre("modified"));
  loop.advance(1ms);  // 14,000 ms after the first keystroke
  // Lets the service's answer arrive; until then the autosave has only started.
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("autosave_started", "unmodified", "saved"));
  EXPECT_THAT(saved_contents(), ElementsAre("hello123"));
  loop.advance(60'000ms);
  EXPECT_EQ(cloud.calls_of("save_document").size(), 1u);
}

TEST_F(cloud_document_test, failed_autosave_stays_modified) {
  auto& d = open();
  cloud.script("save_document", answer::failure(u"Server down"));
  type(d, u'x');
  loop.advance(10'000ms);
  loop.run_pending();
  // The end of the autosave carries its failure, so nobody announces it as saved.
  EXPECT_THAT(log.take(), ElementsAre("modified", "autosave_started", "saved failed: Server down"));
  EXPECT_TRUE(d.is_modified());
  // A failed autosave does not rearm itself; it takes another edit to start the wait again.
  loop.advance(60'000ms);
  EXPECT_EQ(cloud.calls_of("save_document").size(), 1u) << "no change, no new attempt";
}

// Edits made while a save runs are not in what it saved: the document stays modified until
// they are saved too.
TEST_F(cloud_document_test, edits_during_a_save_stay_modified) {
  auto& d = open();
  type(d, u'a');
  // The first save stays open until it is released, and the second is answered straight away.
  cloud.script("save_document", answer::held(saved_ok()));
  cloud.script("save_document", saved_ok());
  auto h = d.save(log.saving());
  loop.run_pending();
  type(d, u'b');
  cloud.release("save_document");
  loop.run_pending();
  // There is no "unmodified" here, since 'b' came after the text was sent, and no second
  // "modified" either, since the state never changed in between.
  EXPECT_THAT(log.take(), ElementsAre("modified", "save done"));
  EXPECT_TRUE(d.is_modified());

  loop.advance(10'000ms);
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("autosave_started", "unmodified", "saved"));
  EXPECT_THAT(saved_contents(), ElementsAre("helloa", "helloab"));
  EXPECT_FALSE(d.is_modified());
}

// A save asked for while one runs waits for it and then sends the newest text, once for all
// who asked; an autosave that falls due meanwhile waits the same way.
TEST_F(cloud_document_test, one_save_in_flight_the_next_with_the_latest_content) {
  auto& d = open();
  type(d, u'1');
  cloud.script("save_document", answer::held(saved_ok()));
  cloud.script("save_document", saved_ok());
  auto first = d.save(log.saving("first"));
  loop.run_pending();
  type(d, u'2');
  auto second = d.save(log.saving("second"));
  loop.advance(10'000ms);  // the autosave of '2' falls due while the first save still runs
  type(d, u'3');
  auto third = d.save(log.saving("third"));
  loop.run_pending();
  EXPECT_EQ(cloud.calls_of("save_document").size(), 1u);
  // The autosave announces its start when it falls due, although its text cannot go out until the
  // first save has ended.
  EXPECT_THAT(log.take(), ElementsAre("modified", "autosave_started"));

  cloud.release("save_document");
  loop.run_pending();
  EXPECT_THAT(saved_contents(), ElementsAre("hello1", "hello123"));
  // The second request carries '2' and '3' together and answers everyone who waited, in the order
  // they asked: the second caller, the autosave, the third caller. The first save finds newer
  // text, so "unmodified" comes only with the second.
  EXPECT_THAT(log.take(),
              ElementsAre("first done", "unmodified", "second done", "saved", "third done"));
  EXPECT_FALSE(d.is_modified());
}

// Two callers answered by one save: the first one's callback gives up the second one's handle
// (closing, say), so the second gets no answer.
TEST_F(cloud_document_test, callback_that_drops_a_later_callers_handle) {
  auto& d = open();
  type(d, u'1');
  cloud.script("save_document", answer::held(saved_ok()));
  cloud.script("save_document", saved_ok());
  auto first = d.save(log.saving("first"));
  loop.run_pending();
  type(d, u'2');
  // Declared ahead of the second save, whose callback captures it by reference and resets it
  // before its turn comes.
  varnex::async::operation_handle third;
  auto second = d.save([&](const varnex::document::save_result&) {
    log.entries.push_back("second done");
    third.reset();
  });
  third = d.save(log.saving("third"));
  cloud.release("save_document");
  loop.run_pending();
  // "third done" must not appear, so a handle dropped halfway through the round of callbacks has
  // to be noticed before its callback is called.
  EXPECT_THAT(log.take(), ElementsAre("modified", "first done", "unmodified", "second done"));
  EXPECT_THAT(saved_contents(), ElementsAre("hello1", "hello12"));
}

TEST_F(cloud_document_test, destroyed_while_its_save_is_in_flight) {
  auto& d = open();
  type(d, u'x');
  cloud.script("save_document", answer::held(saved_ok()));
  auto explicit_save = d.save(log.saving());
  type(d, u'y');
  loop.advance(10'000ms);  // an autosave waits behind the explicit save
  log.take();
  // Destroys the document while one save is open and an autosave is queued behind it. The open one
  // runs on, and 'y', which only the queued one would have sent, does not go out.
  loader.reset();
  cloud.release("save_document");
  loop.run_pending();
  explicit_save.reset();  // after the document has gone
  EXPECT_TRUE(log.take().empty()) << "no report, no signal";
  EXPECT_THAT(saved_contents(), ElementsAre("hellox")) << "the save ran to its end";
  EXPECT_EQ(item(0)->name, u"Notes");
}

TEST_F(cloud_document_test, destroyed_during_its_autosave_and_with_the_list) {
  auto& d = open();
  type(d, u'x');
  // Here the open save is the document's own autosave, with no handle outside that could keep it
  // or cancel it.
  cloud.script("save_document", answer::held(saved_ok()));
  loop.advance(10'000ms);
  EXPECT_THAT(log.take(), ElementsAre("modified", "autosave_started"));
  loader.reset();
  list.reset();  // signing out: the documents first, then the list
  cloud.release("save_document");
  loop.run_pending();
  EXPECT_TRUE(log.take().empty());
}

TEST_F(cloud_document_test, pending_autosave_dies_with_the_document) {
  auto& d = open();
  type(d, u'x');
  loader.reset();
  // Twice the autosave delay, so a timer that outlived the document would have fired by now.
  loop.advance(20'000ms);
  EXPECT_TRUE(cloud.calls_of("save_document").empty());
}

}  // namespace
