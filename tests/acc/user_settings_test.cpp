#include "acc/user_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "virtual_event_queue.h"

using nlohmann::json;
using varnex::test::describe;

namespace {

struct settings_fixture {
  varnex::test::virtual_event_loop loop;
  varnex::test::recording_settings_saver saver{loop.queue};
  varnex::acc::user_settings settings{saver};
};

const std::string defaults = "||-||shown|0|0";

TEST(user_settings_test, documents_read_into_version_and_actions) {
  struct row {
    const char* document;
    std::int32_t version;
    std::vector<std::string> actions;
  };
  const row table[] = {
      {R"(null)", 0, {}},
      {R"([1,2])", 0, {}},
      {R"("text")", 0, {}},
      {R"({"version": 1})", 1, {}},
      {R"({"actions": []})", 0, {}},
      {R"({"version": 1.0, "actions": {}})", 0, {}},
      {R"({"version": "1"})", 0, {}},
      {R"({"version": -7})", -7, {}},
      {R"({"version": 4294967298})", 2, {}},
      {R"({"version": 18446744073709551615})", -1, {}},
      // Every key of an action, and an element that is no object.
      {R"({"version": 1, "extra": 5, "actions": [
          {"name": "Fix", "prompt": "Fix \u00e9 \ud83d\ude00", "shortcut": "Ctrl+G",
           "icon": {"base64": "aGk=", "format": "png", "size": 3},
           "display_in_toolbar": false, "type": "insert_after", "access_mode": "context",
           "id": 9},
          7]})",
       1,
       {"Fix|Fix \xC3\xA9 \xF0\x9F\x98\x80|aGk=/png|Ctrl+G|hidden|2|1", defaults}},
      // Tolerant reading: older access words, unknown words, wrong types take the defaults.
      {R"({"actions": [
          {"access_mode": "read", "type": "insert"},
          {"access_mode": "write", "type": "rewrite"},
          {"access_mode": "document_read"}, {"access_mode": "document_write"},
          {"access_mode": "Read", "type": "Insert"}, {"access_mode": "none", "type": 1},
          {"name": 5, "prompt": null, "shortcut": [], "display_in_toolbar": 0},
          {"icon": {"base64": "aGk=", "format": 3}}, {"icon": {"base64": "aGk="}},
          {"icon": "aGk="}, {}]})",
       0,
       {"||-||shown|1|2", "||-||shown|0|3", "||-||shown|0|2", "||-||shown|0|3", defaults, defaults,
        defaults, defaults, defaults, defaults, defaults}},
  };
  for (const auto& r : table) {
    SCOPED_TRACE(r.document);
    settings_fixture f;
    // Something to replace, so that loading is seen to replace it.
    f.settings.load_from_json(json::parse(R"({"version": 3, "actions": [{"name": "old"}]})"));
    const json document = json::parse(r.document, nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    f.settings.load_from_json(document);
    EXPECT_EQ(f.settings.version(), r.version);
    EXPECT_EQ(describe(f.settings.text_actions()), r.actions);
  }
}

TEST(user_settings_test, writing_then_reading_gives_the_same_settings) {
  settings_fixture f;
  f.settings.load_from_json(json::parse(R"({"version": 1, "actions": [
      {"name": "Fix \u00e9", "prompt": "p", "shortcut": "Ctrl+G", "display_in_toolbar": false,
       "icon": {"base64": "aGk=", "format": "svg"}, "type": "insert", "access_mode": "read"},
      {"name": "B", "prompt": "q", "type": "insert_after", "access_mode": "write"},
      {"name": "C", "access_mode": "context"}, {}]})"));

  const std::string expected =
      R"({"actions":[)"
      R"({"access_mode":"document_read","display_in_toolbar":false,)"
      R"("icon":{"base64":"aGk=","format":"svg"},"name":"Fix \u00e9","prompt":"p",)"
      R"("shortcut":"Ctrl+G","type":"insert"},)"
      R"({"access_mode":"document_write","display_in_toolbar":true,"name":"B","prompt":"q",)"
      R"("shortcut":"","type":"insert_after"},)"
      R"({"access_mode":"context","display_in_toolbar":true,"name":"C","prompt":"",)"
      R"("shortcut":"","type":"rewrite"},)"
      R"({"access_mode":"none","display_in_toolbar":true,"name":"","prompt":"",)"
      R"("shortcut":"","type":"rewrite"}],"version":1})";
  // The JSON text carries é as two UTF-8 bytes, not as an escape.
  const std::string compact = json::parse(expected).dump();
  EXPECT_EQ(f.settings.to_json().dump(), compact);

  std::vector<varnex::text_action_info> before;
  for (const auto& action : f.settings.text_actions().actions())
    before.push_back(action->info());
  settings_fixture g;
  g.settings.load_from_json(json::parse(compact));
  EXPECT_EQ(g.settings.version(), 1);
  EXPECT_FALSE(g.settings.text_actions().are_actions_changed(before));
  EXPECT_EQ(g.settings.to_json().dump(), compact);
}

TEST(user_settings_test, every_list_change_saves_the_whole_document_with_its_version) {
  settings_fixture f;
  f.settings.load_from_json(json::parse(R"({"version": 1, "actions": [{"name": "A"}]})"));
  auto& list = f.settings.text_actions();
  varnex::text_action_info info;
  info.name = u"B";
  auto add = list.add_action(info, {});
  f.loop.run_pending();
  ASSERT_EQ(f.saver.saved.size(), 1u);
  EXPECT_EQ(f.saver.saved[0], f.settings.to_json().dump());
  EXPECT_NE(f.saver.saved[0].find(R"("name":"B")"), std::string::npos);
  EXPECT_NE(f.saver.saved[0].find(R"("version":1})"), std::string::npos);

  // A failed save reaches the completion unchanged and the settings keep their content.
  f.saver.outcomes.push_back(varnex::async::async_result<void>::failure(u"HTTP 500"));
  std::u16string error;
  auto save = f.settings.save([&](const auto& r) { error = r.error(); });
  f.loop.run_pending();
  EXPECT_EQ(error, u"HTTP 500");
  EXPECT_EQ(f.settings.version(), 1);
  EXPECT_EQ(list.actions().size(), 2u);
}

// Holds every save until the test answers it, and tells which ones were given up.
class held_settings_saver : public varnex::acc::user_settings_saver {
 public:
  struct save {
    std::string document;
    std::function<void(const varnex::async::async_result<void>&)> on_done;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
  };

  varnex::async::operation_handle save_user_settings(
      const json& document,
      const std::function<void(const varnex::async::async_result<void>&)>& on_done) override {
    saves.push_back({document.dump(), on_done});
    return varnex::async::operation_handle(new operation(saves.back().cancelled));
  }

  // Answers the oldest save still open.
  void answer(const varnex::async::async_result<void>& result) {
    save next = std::move(saves.at(answered++));
    if (!*next.cancelled) next.on_done(result);
  }
  std::size_t open() const { return saves.size() - answered; }

  std::vector<save> saves;
  std::size_t answered = 0;

 private:
  class operation final : public varnex::async::abstract_async_operation {
   public:
    explicit operation(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() override { *cancelled_ = true; }
    void release_operation() override { delete this; }

   private:
    std::shared_ptr<bool> cancelled_;
  };
};

varnex::text_action_info named(const char16_t* name) {
  varnex::text_action_info info;
  info.name = name;
  return info;
}

// One save of the settings at a time, so the service never stores an older list after a
// newer one: changes made while a save is under way go together, with the list as it is
// when that save ends, and each change hears of the save that carried it.
TEST(user_settings_test, saves_go_one_at_a_time_with_the_latest_settings) {
  held_settings_saver saver;
  varnex::acc::user_settings settings{saver};
  settings.load_from_json(json::parse(R"({"version": 1, "actions": []})"));
  auto& list = settings.text_actions();
  std::vector<std::string> done;
  auto record = [&](std::string what) {
    return [&done, what](const varnex::async::async_result<void>& r) {
      done.push_back(what + (r.ok() ? " saved" : " failed"));
    };
  };
  auto a = list.add_action(named(u"A"), record("A"));
  auto b = list.add_action(named(u"B"), record("B"));
  auto c = list.add_action(named(u"C"), record("C"));
  ASSERT_EQ(saver.saves.size(), 1u) << "B and C wait for the save of A";
  EXPECT_NE(saver.saves[0].document.find(R"("name":"A")"), std::string::npos);
  EXPECT_EQ(saver.saves[0].document.find(R"("name":"B")"), std::string::npos);

  // The caller of the save under way gives up: that save still runs to its end first.
  a.reset();
  EXPECT_FALSE(*saver.saves[0].cancelled);
  EXPECT_EQ(saver.open(), 1u);
  saver.answer(varnex::async::async_result<void>::success());
  ASSERT_EQ(saver.saves.size(), 2u);
  EXPECT_EQ(saver.saves[1].document, settings.to_json().dump());
  EXPECT_TRUE(done.empty());
  saver.answer(varnex::async::async_result<void>::success());
  EXPECT_EQ(done, (std::vector<std::string>{"B saved", "C saved"}));
  EXPECT_FALSE(list.are_actions_changed({named(u"A"), named(u"B"), named(u"C")}));
  EXPECT_EQ(saver.open(), 0u);

  // Two changes of one action that fail together are undone latest first: the action is as
  // it was before both.
  varnex::text_action* first = list.actions()[0].get();
  auto d = list.add_action(named(u"D"), record("D"));
  auto e = list.update_action(first, named(u"A2"), record("A2"));
  auto f = list.update_action(first, named(u"A3"), record("A3"));
  saver.answer(varnex::async::async_result<void>::success());
  ASSERT_EQ(saver.open(), 1u);
  EXPECT_NE(saver.saves.back().document.find(R"("name":"A3")"), std::string::npos);
  saver.answer(varnex::async::async_result<void>::failure(u"HTTP 500"));
  EXPECT_EQ(first->name(), u"A");
  EXPECT_EQ(list.actions().size(), 4u);

  // A waiting change whose caller gives up is not sent for; nothing else waits, so nothing
  // more goes out.
  done.clear();
  auto g = list.delete_action(first, record("delete A"));
  auto h = list.add_action(named(u"H"), record("H"));
  h.reset();
  saver.answer(varnex::async::async_result<void>::success());
  EXPECT_EQ(done, (std::vector<std::string>{"delete A saved"}));
  EXPECT_EQ(saver.open(), 0u);
}

}  // namespace
