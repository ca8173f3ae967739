#include "documents/loadable_ai_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/text_agent.h"
#include "document_test_support.h"
#include "documents/cloud_ai_text_document.h"
#include "documents/cloud_document_storage.h"
#include "documents/file_ai_text_document.h"
#include "documents/loadable_cloud_ai_text_document.h"
#include "documents/loadable_file_ai_text_document.h"
#include "http/http_client.h"
#include "recording_http_client_impl.h"
#include "text/text_document.h"

namespace {

using testing::ElementsAre;
using varnex::wstring;
using varnex::net::cloud_client;
using varnex::test::message;
using answer = varnex::test::scripted_cloud_client;
namespace fs = std::filesystem;

cloud_client::tools_message_response reply(wstring text) {
  cloud_client::tools_message_response r;
  r.text = std::move(text);
  return r;
}

struct loader_test : varnex::test::local_file_fixture {
  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path p = folder.path() / name;
    varnex::test::write_bytes(p, bytes);
    return p;
  }

  void open(const fs::path& p, std::optional<varnex::openai_config> openai = std::nullopt) {
    loader = std::make_unique<varnex::loadable_file_ai_text_document>(
        p, u"Untitled-1", cloud, loop.queue, settings, std::move(openai));
    log.watch(*loader);
  }

  varnex::ai_text_document* loaded() {
    return dynamic_cast<varnex::ai_text_document*>(loader->document());
  }

  std::string key(const fs::path& p) { return varnex::chat_id_settings_key(p); }
};

TEST_F(loader_test, stored_chat_becomes_the_history) {
  const fs::path p = file("a.txt", "one\r\ntwo");
  settings.write_string(key(p), "chat-9");
  settings.writes = 0;
  cloud.script("get_chat_log", answer::ok(std::vector<cloud_client::chat_message>{
                                   message(u"user", u"hi"), message(u"assistant", u"yo")}));
  open(p);
  EXPECT_EQ(loader->name(), u"a.txt") << "the path's file name, not the given name";
  EXPECT_TRUE(cloud.calls().empty()) << "the content comes first";
  loop.run_pending();

  EXPECT_THAT(log.take(), ElementsAre("name a.txt", "loaded"));
  EXPECT_THAT(cloud.operations(), ElementsAre("get_chat_log"));
  EXPECT_EQ(cloud.calls()[0].args["chat_id"], "chat-9");
  EXPECT_EQ(settings.writes, 0);
  auto* d = loaded();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->is_modified());
  EXPECT_EQ(d->text_doc().plain_text(), u"one\ntwo");
  ASSERT_EQ(d->messages().size(), 2u);
  EXPECT_EQ(d->messages()[1].text, u"yo");
  EXPECT_EQ(d->text_agent().doc_mode, varnex::text::doc_access_mode::read);
  EXPECT_EQ(dynamic_cast<varnex::file_document*>(d)->path(), p);
}

TEST_F(loader_test, new_chat_is_stored_before_the_document_appears) {
  const fs::path p = file("a.txt", "");
  cloud.script("create_chat", answer::ok(u"chat-new"));
  open(p);
  bool stored_before_loaded = false;
  loader->loaded.connect(
      [&](varnex::document*) { stored_before_loaded = settings.values[key(p)] == "chat-new"; });
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("name a.txt", "loaded"));
  EXPECT_TRUE(stored_before_loaded);
  EXPECT_EQ(loader->chat_id(), "chat-new");
  EXPECT_EQ(loaded()->text_doc().lines_size(), 1u) << "an empty file is one empty line";
  EXPECT_TRUE(loaded()->messages().empty());
}

TEST_F(loader_test, untitled_document_reads_nothing_and_stores_nothing) {
  cloud.script("create_chat", answer::ok(u"chat-u"));
  open("");
  EXPECT_EQ(loader->name(), u"Untitled-1");
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("name Untitled-1", "loaded"));
  EXPECT_TRUE(settings.values.empty());
  EXPECT_EQ(loader->chat_id(), "chat-u");
  EXPECT_EQ(loaded()->text_doc().plain_text(), u"");
}

// Every failure of the sequence, with its prefix and the failed step's own text.
TEST_F(loader_test, load_failures_carry_their_prefix) {
  struct row {
    std::string name;
    std::string bytes;  // "-" for a missing file
    std::optional<std::string> stored_chat;
    std::vector<std::pair<std::string, answer::answer>> script;
    std::string error;
    std::vector<std::string> calls;
  };
  const std::string missing_path = (folder.path() / "missing.txt").string();
  const std::vector<row> rows = {
      {"missing.txt",
       "-",
       std::nullopt,
       {},
       "Failed to load document content: Can't open file \"" + missing_path + "\"",
       {}},
      // Windows-1252 "café": decoding would replace the byte and a save would destroy it.
      {"latin.txt",
       "caf\xe9",
       std::nullopt,
       {},
       "Failed to load document content: The content is not valid UTF-8 text; it was not "
       "opened so that it is not changed.",
       {}},
      {"a.txt",
       "x",
       "chat-gone",
       {{"get_chat_log", answer::failure(u"Chat not found")}},
       "Can't load AI assistant session: Chat not found",
       {"get_chat_log"}},
      {"b.txt",
       "x",
       std::nullopt,
       {{"create_chat", answer::failure(u"Quota exceeded")}},
       "Can't create AI assistant session: Quota exceeded",
       {"create_chat"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = r.bytes == "-" ? folder.path() / r.name : file(r.name, r.bytes);
    settings.values.clear();
    if (r.stored_chat) settings.values[key(p)] = *r.stored_chat;
    const auto before = settings.values;
    for (const auto& [op, a] : r.script)
      cloud.script(op, a);
    const std::size_t calls_before = cloud.calls().size();
    open(p);
    loop.run_pending();
    EXPECT_THAT(log.take(), ElementsAre("error " + r.error));
    std::vector<std::string> calls;
    for (std::size_t i = calls_before; i < cloud.calls().size(); ++i)
      calls.push_back(cloud.calls()[i].operation);
    EXPECT_EQ(calls, r.calls);
    EXPECT_EQ(settings.values, before) << "nothing is stored or changed";
    EXPECT_EQ(loader->document(), nullptr);
    EXPECT_FALSE(loader->is_modified());
  }
  EXPECT_EQ(varnex::test::read_bytes(folder.path() / "latin.txt"), "caf\xe9");
}

TEST_F(loader_test, destroyed_while_a_step_runs_signals_nothing) {
  const fs::path p = file("a.txt", "x");
  cloud.script("create_chat", answer::held(answer::ok(u"chat-1")));
  open(p);
  loop.run_pending();
  ASSERT_EQ(cloud.waiting("create_chat"), 1u);
  loader.reset();
  cloud.release("create_chat");
  loop.run_pending();
  EXPECT_TRUE(log.take().empty());
  EXPECT_TRUE(settings.values.empty());
}

// --- chat reset ---

struct reset_test : loader_test {
  void SetUp() override {
    p = file("a.txt", "x");
    settings.values[key(p)] = "chat-1";
    cloud.script("get_chat_log",
                 answer::ok(std::vector<cloud_client::chat_message>{message(u"user", u"old")}));
    open(p);
    loop.run_pending();
    log.take();
    loader->chat_reset_finished.connect([this] { log.add("reset finished"); });
  }
  fs::path p;
};

TEST_F(reset_test, success_gives_a_new_empty_cloud_chat) {
  auto* before = loaded()->chat();
  cloud.script("create_chat", answer::ok(u"chat-2"));
  loader->reset_chat();
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("reset finished"));
  EXPECT_EQ(loader->chat_id(), "chat-2");
  EXPECT_EQ(settings.values[key(p)], "chat-2");
  EXPECT_NE(loaded()->chat(), before);
  EXPECT_TRUE(loaded()->messages().empty());
  EXPECT_TRUE(loaded()->text_agent().chat_log.messages().empty());

  // The new agent talks to the new chat.
  cloud.script("send_ex_message", answer::ok(reply(u"fine")));
  auto h = loaded()->chat()->send_message(u"hello", [](const auto&) {});
  loop.run_pending();
  ASSERT_EQ(cloud.calls_of("send_ex_message").size(), 1u);
  EXPECT_EQ(cloud.calls_of("send_ex_message")[0].args["chat_id"], "chat-2");
}

TEST_F(reset_test, failure_ends_the_reset_and_changes_nothing) {
  auto* before = loaded()->chat();
  cloud.script("create_chat", answer::failure(u"offline"));
  loader->reset_chat();
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("reset finished"));
  EXPECT_EQ(loader->chat_id(), "chat-1");
  EXPECT_EQ(loaded()->chat(), before);
  EXPECT_EQ(loaded()->messages().size(), 1u);
}

TEST_F(reset_test, second_reset_cancels_the_first) {
  cloud.script("create_chat", answer::ok(u"chat-2"));
  cloud.script("create_chat", answer::ok(u"chat-3"));
  loader->reset_chat();
  loader->reset_chat();
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("reset finished"));
  EXPECT_EQ(loader->chat_id(), "chat-3");
  EXPECT_EQ(settings.values[key(p)], "chat-3");
}

TEST(reset_before_load_test, only_replaces_the_chat_id) {
  varnex::test::virtual_event_loop loop;
  varnex::test::scripted_cloud_client cloud{loop.queue};
  varnex::test::memory_settings settings;
  cloud.script("create_chat", answer::held(answer::ok(u"chat-load")));
  cloud.script("create_chat", answer::ok(u"chat-reset"));
  int finished = 0;
  varnex::loadable_file_ai_text_document loader("", u"Untitled-2", cloud, loop.queue, settings,
                                                std::nullopt);
  loader.chat_reset_finished.connect([&] { ++finished; });
  loop.run_pending();  // the content has loaded; the load's chat is being created
  loader.reset_chat();
  loop.run_pending();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(loader.chat_id(), "chat-reset");
  EXPECT_EQ(loader.document(), nullptr);
  cloud.release("create_chat");
  loop.run_pending();
  ASSERT_NE(loader.document(), nullptr) << "the load goes on with its own session";
}

// --- the OpenAI back end ---

struct openai_loader_test : loader_test {
  std::shared_ptr<varnex::test::recorded_http_log> http_log =
      std::make_shared<varnex::test::recorded_http_log>();
  varnex::net::http_client http{
      std::make_unique<varnex::test::recording_http_client_impl>(http_log)};
  varnex::openai_config config{http, u"sk-test", u"gpt-test"};
};

TEST_F(openai_loader_test, stored_cloud_chat_is_neither_used_nor_changed) {
  const fs::path p = file("a.txt", "x");
  settings.values[key(p)] = "chat-cloud";
  open(p, config);
  loop.run_pending();
  ASSERT_EQ(http_log->calls.size(), 1u);
  EXPECT_THAT(http_log->calls[0].url, testing::EndsWith("/v1/conversations"));
  http_log->respond(0, {.status = 200, .headers = {}, .body = R"({"id":"conv_1"})"});
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("name a.txt", "loaded"));
  EXPECT_TRUE(cloud.calls().empty());
  EXPECT_EQ(settings.values[key(p)], "chat-cloud");
  EXPECT_EQ(settings.values.size(), 1u);
  EXPECT_EQ(loader->chat_id(), "chat-cloud");
  EXPECT_TRUE(loaded()->messages().empty());
}

// Both calls go to the configured address when there is one, else to the service's own.
TEST_F(openai_loader_test, every_call_goes_to_the_configured_address) {
  struct row {
    std::string address;
    std::string base;
  };
  const std::vector<row> rows = {
      {"", "https://api.openai.com"},
      {"http://127.0.0.1:4242", "http://127.0.0.1:4242"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.base);
    const std::size_t first = http_log->calls.size();
    open(file("a.txt", "x"), varnex::openai_config{http, u"sk-test", u"gpt-test", r.address});
    loop.run_pending();
    ASSERT_EQ(http_log->calls.size(), first + 1);
    EXPECT_EQ(http_log->calls[first].url, r.base + "/v1/conversations");
    http_log->respond(first, {.status = 200, .headers = {}, .body = R"({"id":"conv_1"})"});
    loop.run_pending();
    ASSERT_NE(loaded(), nullptr);
    auto h = loaded()->chat()->send_message(u"hello", [](const auto&) {});
    loop.run_pending();
    ASSERT_EQ(http_log->calls.size(), first + 2);
    EXPECT_EQ(http_log->calls[first + 1].url, r.base + "/v1/responses");
    h.reset();
    loader.reset();
  }
}

TEST_F(openai_loader_test, failed_conversation_is_a_create_failure) {
  open(file("a.txt", "x"), config);
  loop.run_pending();
  ASSERT_EQ(http_log->calls.size(), 1u);
  http_log->fail(0, u"Connection refused");
  loop.run_pending();
  const auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_THAT(entries[0], testing::StartsWith("error Can't create AI assistant session: "));
  EXPECT_THAT(entries[0], testing::HasSubstr("Connection refused"));
}

TEST_F(openai_loader_test, reset_gives_a_cloud_chat) {
  open(file("a.txt", "x"), config);
  loop.run_pending();
  http_log->respond(0, {.status = 200, .headers = {}, .body = R"({"id":"conv_1"})"});
  loop.run_pending();
  ASSERT_NE(loaded(), nullptr);
  cloud.script("create_chat", answer::ok(u"chat-r"));
  loader->reset_chat();
  loop.run_pending();
  cloud.script("send_ex_message", answer::ok(reply(u"ok")));
  auto h = loaded()->chat()->send_message(u"hello", [](const auto&) {});
  loop.run_pending();
  ASSERT_EQ(cloud.calls_of("send_ex_message").size(), 1u);
  EXPECT_EQ(cloud.calls_of("send_ex_message")[0].args["chat_id"], "chat-r");
  EXPECT_EQ(http_log->calls.size(), 1u) << "nothing more goes to the OpenAI service";
}

}  // namespace
