#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_test_support.h"

// The application library has no Qt in its interface, not even through a dependency.
#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "the application library pulled in Qt"
#endif

namespace varnex::test {
namespace {

using strings = std::vector<std::string>;
using status = net::cloud_client::try_get_me_result::status_code;
using cloud = scripted_cloud_client;

net::cloud_client::user_info user_with_settings(nlohmann::json settings) {
  net::cloud_client::user_info info;
  info.email = u"ada@example.org";
  info.name = u"Ada";
  info.email_verified = true;
  info.settings = std::move(settings);
  return info;
}

cloud::answer signed_in_with(nlohmann::json settings) {
  return cloud::ok(net::cloud_client::try_get_me_result{status::ok, user_with_settings(settings)});
}

const nlohmann::json no_actions = {{"version", 1}, {"actions", nlohmann::json::array()}};

std::vector<net::cloud_client::document> one_document() {
  net::cloud_client::document d;
  d.id = 7;
  d.name = u"Notes";
  d.content_type = "text/plain";
  return {d};
}

struct application_fixture : ::testing::Test {
  std::shared_ptr<virtual_time> time = std::make_shared<virtual_time>();
  account_ui_log log;
  std::unique_ptr<test_application> app = std::make_unique<test_application>(time, log);

  application_fixture() {
    app->defaults = {
        {u"Check Grammar", u"Fix the grammar.", std::nullopt, u"Ctrl+G", true, action_type::rewrite,
         text_action_access_mode::none},
        {u"Summarize", u"Summarize \"this\".", std::nullopt, u"", false, action_type::insert_after,
         text_action_access_mode::document_read},
    };
  }

  void run() { time->run_pending(); }
  // A fresh program on a fresh clock, for the next row of a table.
  void restart() {
    auto defaults = app->defaults;
    app.reset();
    log = {};
    time = std::make_shared<virtual_time>();
    app = std::make_unique<test_application>(time, log);
    app->defaults = std::move(defaults);
  }
  // Starts with a signed-in user holding these settings, up to the first request after the
  // current user's answer.
  void sign_in(const nlohmann::json& settings) {
    app->client.script("try_get_me", signed_in_with(settings));
    app->start();
    run();
  }
  // Signs in with a list of documents, so that the session is complete.
  void sign_in_completely() {
    app->client.script("get_documents", cloud::ok(one_document()));
    sign_in(settings_with_one_action());
    ASSERT_NE(app->manager(), nullptr);
    app->log.take();
  }
  static nlohmann::json settings_with_one_action() {
    return {{"version", 1},
            {"actions", {{{"name", "Mine"}, {"prompt", "Do it."}, {"display_in_toolbar", true}}}}};
  }
  std::vector<std::string> session_events() {
    strings out;
    for (const auto& e : app->log.take())
      if (e == "complete_start" || e == "clear_session" || e.starts_with("list error"))
        out.push_back(e);
    return out;
  }
};

// A user without actions gets the built-in ones before the document list is asked for; the
// list is asked for whatever the save answers, and its first answer completes the start or
// reports the error alone.
TEST_F(application_fixture, built_in_actions_are_saved_before_the_list_is_loaded) {
  struct row {
    const char* name;
    cloud::answer save;
    cloud::answer list;
    strings session;
  };
  const std::vector<row> rows = {
      {"save ok, list ok", cloud::ok(no_actions), cloud::ok(one_document()), {"complete_start"}},
      {"save failed, list ok",
       cloud::failure(u"HTTP 500"),
       cloud::ok(one_document()),
       {"complete_start"}},
      {"save ok, list failed",
       cloud::ok(no_actions),
       cloud::failure(u"Network unreachable"),
       {"list error: Network unreachable"}},
      {"save failed, list failed",
       cloud::failure(u"HTTP 500"),
       cloud::failure(u"HTTP 502"),
       {"list error: HTTP 502"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();

    sign_in(no_actions);
    EXPECT_EQ(app->client.url(), u"https://cloud.test.example/api");
    const auto saves = app->client.calls_of("save_user_settings");
    ASSERT_EQ(saves.size(), 1u);
    // The document as it goes out: compact, keys in sorted order, every field of each action.
    EXPECT_EQ(
        saves[0].args["settings"].dump(),
        R"({"actions":[)"
        R"({"access_mode":"none","display_in_toolbar":true,"name":"Check Grammar",)"
        R"("prompt":"Fix the grammar.","shortcut":"Ctrl+G","type":"rewrite"},)"
        R"({"access_mode":"document_read","display_in_toolbar":false,"name":"Summarize",)"
        R"("prompt":"Summarize \"this\".","shortcut":"","type":"insert_after"}],"version":1})");
    // The list already shows them, and nothing else is asked before the save answers.
    EXPECT_EQ(app->text_actions().actions().size(), 2u);
    EXPECT_TRUE(app->client.calls_of("get_documents").empty());

    app->client.script("save_user_settings", r.save);
    run();
    ASSERT_EQ(app->client.calls_of("get_documents").size(), 1u);
    EXPECT_NE(app->documents(), nullptr);
    EXPECT_EQ(app->text_actions().actions().size(), 2u);

    app->client.script("get_documents", r.list);
    run();
    EXPECT_EQ(session_events(), r.session);
    EXPECT_EQ(app->manager() != nullptr, r.session == strings{"complete_start"});
  }
}

TEST_F(application_fixture, user_with_actions_gets_the_list_at_once) {
  sign_in(settings_with_one_action());
  EXPECT_TRUE(app->client.calls_of("save_user_settings").empty());
  EXPECT_EQ(app->client.calls_of("get_documents").size(), 1u);
  app->client.script("get_documents", cloud::ok(one_document()));
  run();
  EXPECT_EQ(session_events(), strings{"complete_start"});
  ASSERT_EQ(app->documents()->items().size(), 1u);
  EXPECT_EQ(app->documents()->items()[0]->name, u"Notes");
}

// A sign-out while the built-in actions are being saved, or while the first list is on its
// way, cancels that step: neither the list nor the start follows.
TEST_F(application_fixture, sign_out_during_the_start_runs_no_complete_start) {
  for (const bool during_save : {true, false}) {
    SCOPED_TRACE(during_save ? "during the save" : "during the list load");
    restart();
    app->defaults = {{u"Check Grammar", u"Fix the grammar.", std::nullopt, u"", true,
                      action_type::rewrite, text_action_access_mode::none}};
    if (!during_save) app->client.script("save_user_settings", cloud::ok(no_actions));
    sign_in(no_actions);
    run();
    const std::string pending = during_save ? "save_user_settings" : "get_documents";
    ASSERT_EQ(app->client.waiting(pending), 1u);

    app->client.script("logout", cloud::ok(true));
    app->logout();
    run();
    EXPECT_EQ(session_events(), strings{"clear_session"});
    EXPECT_EQ(app->documents(), nullptr);
    ASSERT_EQ(app->client.calls_of(pending).size(), 1u);
    EXPECT_TRUE(app->client.calls_of(pending)[0].cancelled);

    // Answers that still arrive find nothing to do.
    app->client.script(pending, during_save ? cloud::ok(no_actions) : cloud::ok(one_document()));
    app->client.script("get_documents", cloud::ok(one_document()));
    run();
    EXPECT_EQ(app->client.calls_of("get_documents").size(), during_save ? 0u : 1u);
    EXPECT_TRUE(session_events().empty());
    EXPECT_EQ(app->doc_manager(), nullptr);
  }
}

// After a sign-out the next sign-in builds a new list and completes the start again.
TEST_F(application_fixture, next_sign_in_builds_a_new_session) {
  sign_in_completely();
  const cloud_document_list* first = app->documents();
  app->client.script("logout", cloud::ok(true));
  app->logout();
  run();
  ASSERT_EQ(app->dialogs.login_dialogs.size(), 1u);
  EXPECT_EQ(app->doc_manager(), nullptr);

  app->client.script("login", cloud::ok(std::optional<wstring>(u"key-2")));
  app->client.script("try_get_me", signed_in_with(settings_with_one_action()));
  app->client.script("get_documents", cloud::ok(one_document()));
  app->dialogs.login_dialogs[0]->login_requested(u"ada@example.org", u"secret");
  run();
  EXPECT_EQ(session_events(), (strings{"clear_session", "complete_start"}));
  EXPECT_NE(app->documents(), nullptr);
  EXPECT_NE(app->documents(), first);
  EXPECT_NE(app->doc_manager(), nullptr);
  EXPECT_EQ(app->client.calls_of("get_documents").size(), 2u);
}

// A new document list takes the manager with it: no manager outlives its list.
TEST_F(application_fixture, a_new_document_list_drops_the_manager_of_the_old_one) {
  sign_in_completely();
  app->client.script("get_documents", cloud::ok(one_document()));
  app->load_document_list(nullptr);
  EXPECT_EQ(app->doc_manager(), nullptr);
  run();
  ASSERT_NE(app->manager(), nullptr);
  app->manager()->open_cloud_document(app->documents()->items().at(0).get());
  EXPECT_EQ(app->manager()->documents().size(), 1u);
}

// Sign-out first runs the document manager's save-all question: cancel keeps the session and
// its documents; discard lets the sign-out go on after the cloud edits are saved.
TEST_F(application_fixture, sign_out_asks_to_save_the_open_documents) {
  sign_in_completely();
  multi_document_manager& manager = *app->manager();
  manager.open_cloud_document(app->documents()->items()[0].get());
  run();
  ASSERT_EQ(app->cloud_docs.size(), 1u);
  test_cloud_document* cloud_doc = app->cloud_docs[0];
  cloud_doc->set_modified(true);
  test_file_document* local = nullptr;
  manager.add_document([&] {
    auto doc = std::make_unique<test_file_document>(*app, "/tmp/notes.txt");
    local = doc.get();
    return doc;
  });
  local->set_modified(true);
  run();
  app->documents_ui.log.clear();

  app->logout();
  run();
  EXPECT_EQ(app->documents_ui.log, strings{"save all? 1"});
  ASSERT_EQ(app->documents_ui.held_exits.size(), 1u);
  scripted_document_manager_ui::answer_held(app->documents_ui.held_exits, close_action::cancel);
  run();
  EXPECT_TRUE(session_events().empty());
  EXPECT_EQ(app->manager(), &manager);
  EXPECT_EQ(manager.documents().size(), 2u);
  EXPECT_TRUE(app->client.calls_of("logout").empty());
  EXPECT_EQ(cloud_doc->saves, 0);

  // Asked again, the user gives up the local edits; the cloud edits are saved, then the
  // session goes.
  app->documents_ui.log.clear();
  app->client.script("logout", cloud::ok(true));
  const auto cloud_saves = cloud_doc->saves_total;
  app->logout();
  run();
  ASSERT_EQ(app->documents_ui.held_exits.size(), 1u);
  scripted_document_manager_ui::answer_held(app->documents_ui.held_exits, close_action::discard);
  run();
  EXPECT_EQ(*cloud_saves, 1);
  EXPECT_EQ(session_events(), strings{"clear_session"});
  EXPECT_EQ(app->doc_manager(), nullptr);
  EXPECT_EQ(app->client.calls_of("logout").size(), 1u);
}

// A local save that fails keeps the session as well.
TEST_F(application_fixture, failed_save_before_sign_out_keeps_the_session) {
  sign_in_completely();
  multi_document_manager& manager = *app->manager();
  test_file_document* local = nullptr;
  manager.add_document([&] {
    auto doc = std::make_unique<test_file_document>(*app, "/tmp/notes.txt");
    doc->results.push_back(document::save_result::failure(u"Disk full"));
    local = doc.get();
    return doc;
  });
  local->set_modified(true);
  const auto saves = local->saves_total;
  app->documents_ui.exit_answers.push_back(close_action::save);
  app->logout();
  run();
  EXPECT_EQ(*saves, 1);
  EXPECT_EQ(app->documents_ui.log, (strings{"save all? 1", "save error: Disk full"}));
  ASSERT_TRUE(session_events().empty());
  EXPECT_EQ(app->manager(), &manager);
  EXPECT_TRUE(app->client.calls_of("logout").empty());
}

TEST_F(application_fixture, openai_configuration_follows_the_options) {
  EXPECT_EQ(application::instance(), app.get());
  EXPECT_FALSE(app->openai_cfg().has_value());
  app->cfg.set_openai_enabled(true);
  app->cfg.set_openai_key(u"sk-test");
  app->cfg.set_openai_model(u"gpt-test");
  const auto cfg = app->openai_cfg();
  ASSERT_TRUE(cfg.has_value());
  EXPECT_EQ(&cfg->http_client(), static_cast<net::http_client*>(app.get()));
  EXPECT_EQ(cfg->key(), u"sk-test");
  EXPECT_EQ(cfg->model(), u"gpt-test");
  EXPECT_EQ(cfg->address(), "");
  app->cfg.set_openai_address("http://127.0.0.1:4242");
  EXPECT_EQ(app->openai_cfg()->address(), "http://127.0.0.1:4242");
  app.reset();
  EXPECT_EQ(application::instance(), nullptr);
}

}  // namespace
}  // namespace varnex::test
