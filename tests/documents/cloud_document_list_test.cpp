/*
 * Drives the list of cloud documents through loading, creating, saving, updating and deleting, and
 * checks the order of its signals and callbacks. Calls pass from the list through the cloud
 * storage to a scripted client, where they wait until an answer is scripted; running the loop then
 * carries the answer back. A test can thus decide which of several open calls ends first. Saves
 * and updates of one item are expected to take turns, while a delete or a call for another item
 * goes out at once.
 */
#include "documents/cloud_document_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "documents/cloud_document_storage.h"
#include "net/fake/fake_cloud_client.h"
#include "scripted_cloud_client.h"
#include "virtual_event_queue.h"

namespace {

using testing::ElementsAre;
using varnex::cloud_document_list;
using varnex::cloud_document_list_item;
using varnex::cloud_document_storage;
using varnex::wstring;
using varnex::async::async_result;
using varnex::net::cloud_client;
using varnex::test::scripted_cloud_client;
using item = cloud_document_list_item;
using json = nlohmann::json;

std::string u8(const wstring& s) {
  return varnex::to_utf8(s);
}

// Items are stamped from the system clock and not from the loop's virtual one, so the tests can
// only check that a time lies between two readings of this.
std::int64_t now_in_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

cloud_client::document record(std::int32_t id, wstring name,
                              std::optional<wstring> chat = std::nullopt) {
  cloud_client::document d;
  d.id = id;
  d.name = std::move(name);
  d.associated_chat_session_id = std::move(chat);
  return d;
}

scripted_cloud_client::answer listing(std::vector<cloud_client::document> docs) {
  return scripted_cloud_client::ok(std::move(docs));
}

const cloud_document_list::bytes no_content;

// A list over the cloud storage over the scripted client; the signals, the loaded callback
// and the callers' callbacks all write into one log, so tests can check their order.
class cloud_document_list_test : public testing::Test {
 protected:
  // Building the list already sends the request for the documents. The signals can still be
  // connected afterwards, because the answer arrives only once the loop runs.
  void make_list() {
    list = std::make_unique<cloud_document_list>(
        loop.queue, std::make_unique<cloud_document_storage>(cloud, loop.queue),
        [this] { log.push_back("loaded"); });
    list->item_added.connect([this](item* it) { log.push_back("added " + describe(it)); });
    list->item_changed.connect([this](item* it) { log.push_back("changed " + describe(it)); });
    list->item_removed.connect([this](item* it) {
      // Still readable and still in the list while the signal runs.
      const bool listed = std::any_of(list->items().begin(), list->items().end(),
                                      [it](const auto& p) { return p.get() == it; });
      log.push_back("removed " + describe(it) + (listed ? "" : " (already gone)"));
    });
    list->list_error.connect([this](const wstring& e) { log.push_back("error " + u8(e)); });
  }

  // Replaces any earlier list with a freshly loaded one and clears the log. The answer is scripted
  // after the request has been sent, which the client allows: a call waits until there is an
  // answer for it.
  void load(std::vector<cloud_client::document> docs) {
    make_list();
    cloud.script("get_documents", listing(std::move(docs)));
    loop.run_pending();
    log.clear();
  }

  static std::string describe(const item* it) {
    return u8(it->id) + " " + u8(it->name) + (it->chat_id.empty() ? "" : " chat " + it->chat_id);
  }

  // Makes a callback that logs how an operation ended under the given label. The label is captured
  // by value, since the callback runs long after the call that made it.
  template <typename T>
  cloud_document_list::callback<T> note(std::string what) {
    return [this, what](const async_result<T>& r) {
      if (!r) return log.push_back(what + " failed: " + u8(r.error()));
      // A create hands over the new item, which is worth describing; the other operations only
      // tell that they succeeded.
      if constexpr (std::is_same_v<T, item*>)
        log.push_back(what + " gave " + describe(r.value()));
      else
        log.push_back(what + " done");
    };
  }

  item* at(std::size_t i) { return list->items().at(i).get(); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& it : list->items())
      out.push_back(describe(it.get()));
    return out;
  }

  // Declared so that the list is destroyed first: its callbacks write to the log, and its
  // operations use the client and the loop.
  varnex::test::virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  std::vector<std::string> log;
  std::unique_ptr<cloud_document_list> list;
};

TEST_F(cloud_document_list_test, first_load_adds_the_items_in_order_then_reports_loaded) {
  make_list();
  // The load starts in the constructor, with exactly one request and before the loop has run.
  EXPECT_EQ(cloud.operations(), std::vector<std::string>{"get_documents"});
  cloud.script("get_documents",
               listing({record(3, u"C"), record(1, u"A", u"chat-1"), record(2, u"B")}));
  EXPECT_TRUE(log.empty());
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("added 3 C", "added 1 A chat chat-1", "added 2 B", "loaded"));
  EXPECT_THAT(names(), ElementsAre("3 C", "1 A chat chat-1", "2 B"));
  // Loading does not stamp an item; the time stays 0 until it is saved through this list.
  for (const auto& it : list->items())
    EXPECT_EQ(it->time, 0);
}

TEST_F(cloud_document_list_test, a_failed_first_load_reports_its_text_and_nothing_else) {
  make_list();
  cloud.script("get_documents", scripted_cloud_client::failure(u"Can't reach the service"));
  loop.run_pending();
  // "loaded" is absent as well: that callback is for a successful load only.
  EXPECT_THAT(log, ElementsAre("error Can't reach the service"));
  EXPECT_TRUE(list->items().empty());
}

TEST_F(cloud_document_list_test, destroying_the_list_during_its_first_load_stays_silent) {
  make_list();
  cloud.script("get_documents", listing({record(1, u"A")}));
  // The answer is ready but not delivered, so this checks that nothing reaches a list that has
  // gone.
  list.reset();
  loop.run_pending();
  EXPECT_TRUE(log.empty());
}

// Items created while the load is running meet the answer: equal ones stay quiet, changed
// ones are updated, missing ones go before anything is added; a repeated id is one item.
TEST_F(cloud_document_list_test, the_answer_is_matched_by_id_against_items_already_there) {
  make_list();
  // The creates can finish first because the request for the documents has no answer yet. Their
  // handles are dropped here, which does not stop the items from being added.
  for (const char16_t* name : {u"Same", u"Stale", u"Missing"})
    list->create(name, no_content, note<item*>("create"));
  cloud.script("create_document", scripted_cloud_client::ok(record(10, u"Same")));
  cloud.script("create_document", scripted_cloud_client::ok(record(11, u"Stale")));
  cloud.script("create_document", scripted_cloud_client::ok(record(12, u"Missing")));
  loop.run_pending();
  log.clear();
  // Id 10 matches exactly and stays quiet, 11 differs in name and chat, and 12 is not listed. Id 1
  // comes twice, so its second entry changes the item that the first one added.
  cloud.script("get_documents", listing({record(1, u"A"), record(11, u"Fresh", u"chat-11"),
                                         record(10, u"Same"), record(1, u"A again")}));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("removed 12 Missing", "added 1 A", "changed 11 Fresh chat chat-11",
                               "changed 1 A again", "loaded"));
  // Items that were already there keep their places and new ones go to the end, even though the
  // answer lists id 1 first.
  EXPECT_THAT(names(), ElementsAre("10 Same", "11 Fresh chat chat-11", "1 A again"));
}

// Two items with one id share its fate: both stay when the answer lists the id (the first
// takes the entry), both go when it does not.
TEST_F(cloud_document_list_test, items_sharing_an_id_stay_or_go_together) {
  make_list();
  for (const char16_t* name : {u"A", u"B", u"C", u"D"})
    list->create(name, no_content, note<item*>("create"));
  for (auto [id, name] : {std::pair{10, u"A"}, {10, u"B"}, {11, u"C"}, {11, u"D"}})
    cloud.script("create_document", scripted_cloud_client::ok(record(id, name)));
  loop.run_pending();
  log.clear();
  // Id 10 is not listed, so A and B both go. Id 11 is listed once: C takes the new name and D
  // stays as it was.
  cloud.script("get_documents", listing({record(11, u"C2"), record(12, u"E")}));
  loop.run_pending();
  EXPECT_THAT(log,
              ElementsAre("removed 10 A", "removed 10 B", "changed 11 C2", "added 12 E", "loaded"));
  EXPECT_THAT(names(), ElementsAre("11 C2", "11 D", "12 E"));
}

// Items that an answer drops go in list order; each one's signal finds it at its place
// among the items that stay, and none of those that went before it.
TEST_F(cloud_document_list_test, dropped_items_go_in_order_each_seen_among_those_that_stay) {
  make_list();
  const char16_t* made[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G"};
  for (int i = 0; i < 7; ++i) {
    list->create(made[i], no_content, note<item*>("create"));
    cloud.script("create_document", scripted_cloud_client::ok(record(i + 1, made[i])));
  }
  loop.run_pending();
  std::vector<std::string> seen;
  // A second listener beside the one from make_list; it records which items the list shows at the
  // moment of each removal.
  list->item_removed.connect([&](item* it) {
    std::string line = u8(it->name) + ":";
    for (const auto& p : list->items())
      line += " " + u8(p->name);
    seen.push_back(line);
  });
  // Keeps ids 2, 4 and 5, drops 1, 3, 6 and 7, and adds 9.
  cloud.script("get_documents",
               listing({record(2, u"B"), record(4, u"D"), record(5, u"E"), record(9, u"N")}));
  loop.run_pending();
  // When C is announced, A has gone and C stands between B and D. F and G, whose turn is still to
  // come, are not shown either, and N is added only after the removals.
  EXPECT_THAT(seen, ElementsAre("A: A B D E", "C: B C D E", "F: B D E F", "G: B D E G"));
  EXPECT_THAT(names(), ElementsAre("2 B", "4 D", "5 E", "9 N"));
}

TEST_F(cloud_document_list_test, new_document_name_takes_the_first_free_number) {
  struct row {
    std::vector<const char16_t*> names;
    const char16_t* expected;
  };
  // Only an exact match takes a name. Other case, a trailing blank, "02", "2x" or a double space
  // leave it free, and so does "New Document 1", because numbering starts at 2. With "New
  // Document" and "New Document 3" taken, the gap at 2 is used.
  const row rows[] = {
      {{}, u"New Document"},
      {{u"New Document", u"New Document 2"}, u"New Document 3"},
      {{u"New Document 2"}, u"New Document"},
      {{u"new document"}, u"New Document"},
      {{u"New Document", u"New Document 3"}, u"New Document 2"},
      {{u"New Document", u"New Document 1"}, u"New Document 2"},
      {{u"New Document ", u"New Document"}, u"New Document 2"},
      {{u"New Document", u"New Document 02", u"New Document 2x", u"New Document  2"},
       u"New Document 2"},
      {{u"New Document 3", u"New Document 2", u"New Document"}, u"New Document 4"},
  };
  for (const row& r : rows) {
    // Ids are given by position, starting at 1, so no two names in a row of the table merge into
    // one item.
    std::vector<cloud_client::document> docs;
    for (const char16_t* n : r.names)
      docs.push_back(record(static_cast<int>(docs.size()) + 1, n));
    load(docs);
    EXPECT_EQ(list->new_document_name(), r.expected) << testing::PrintToString(docs.size());
  }
}

TEST_F(cloud_document_list_test, each_change_is_signalled_before_the_callers_callback) {
  load({record(1, u"A", u"chat-1"), record(2, u"B")});
  const std::int64_t before = now_in_seconds();
  // These three concern different items, so none waits for another and the answers arrive in the
  // order scripted below.
  auto save = list->save(at(0), no_content, note<bool>("save"));
  auto create = list->create(u"C", no_content, note<item*>("create"));
  auto erase = list->delete_document(at(1), note<bool>("delete"));
  // The service's answer to a save does not rename the item.
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"Renamed elsewhere")));
  // Unlike a save, a create takes its name from the answer: "C" was asked for and "C as stored" is
  // what the list shows.
  cloud.script("create_document", scripted_cloud_client::ok(record(10, u"C as stored")));
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("changed 1 A chat chat-1", "save done", "added 10 C as stored",
                               "create gave 10 C as stored", "removed 2 B", "delete done"));
  EXPECT_THAT(names(), ElementsAre("1 A chat chat-1", "10 C as stored"));
  EXPECT_GE(at(0)->time, before);
  EXPECT_LE(at(0)->time, now_in_seconds());
  // Creating an item does not stamp it, just as loading does not.
  EXPECT_EQ(at(1)->time, 0);
}

TEST_F(cloud_document_list_test, update_gives_name_and_chat_id_and_a_failure_changes_nothing) {
  load({record(1, u"A", u"chat-1")});
  auto chat = list->update(at(0), at(0)->name, "chat-new", note<bool>("update"));
  cloud.script("update_document", scripted_cloud_client::ok(record(1, u"A")));
  loop.run_pending();
  // An update sends both fields even if only one changes, so the current name goes along with the
  // new chat id.
  EXPECT_EQ(cloud.calls().back().args, json({{"id", 1}, {"name", "A"}, {"chat_id", "chat-new"}}));
  auto rename = list->update(at(0), u"B", at(0)->chat_id, note<bool>("rename"));
  cloud.script("update_document", scripted_cloud_client::failure(u"Name taken"));
  loop.run_pending();
  EXPECT_THAT(log,
              ElementsAre("changed 1 A chat chat-new", "update done", "rename failed: Name taken"));
  // The name is still "A": an item takes its new values only once the service has accepted them.
  EXPECT_THAT(names(), ElementsAre("1 A chat chat-new"));
}

TEST_F(cloud_document_list_test, failures_reach_only_the_caller) {
  load({record(1, u"A")});
  auto h1 = list->save(at(0), no_content, note<bool>("save"));
  auto h2 = list->delete_document(at(0), note<bool>("delete"));
  auto h3 = list->create(u"C", no_content, note<item*>("create"));
  auto h4 = list->load(at(0), [this](const async_result<cloud_document_list::bytes>& r) {
    log.push_back("load failed: " + u8(r.error()));
  });
  // One failure for each open call. None of them may raise list_error, which would show up in the
  // log as a line starting with "error".
  for (const char* op : {"save_document", "delete_document", "create_document", "load_document"})
    cloud.script(op, scripted_cloud_client::failure(u"Document not found"));
  loop.run_pending();
  EXPECT_THAT(log,
              ElementsAre("save failed: Document not found", "delete failed: Document not found",
                          "create failed: Document not found", "load failed: Document not found"));
  EXPECT_THAT(names(), ElementsAre("1 A"));
  // A failed save leaves the time as it was.
  EXPECT_EQ(at(0)->time, 0);
}

// A create or delete whose caller dropped its handle (as a document manager does when it
// starts the next one) has still happened on the service, so the list still follows it.
TEST_F(cloud_document_list_test, creates_and_deletes_run_on_when_their_caller_lets_go) {
  load({record(1, u"A"), record(2, u"B")});
  list->create(u"C", no_content, note<item*>("create"));
  list->delete_document(at(0), note<bool>("delete"));
  auto replaced = list->create(u"D", no_content, note<item*>("first create"));
  // The second create starts before the assignment drops the first handle. D is therefore still
  // added, but "first create" does not report.
  replaced = list->create(u"E", no_content, note<item*>("second create"));
  // Creates are answered in the order they were sent, so C, D and E each get their own record.
  cloud.script("create_document", scripted_cloud_client::ok(record(10, u"C")));
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  cloud.script("create_document", scripted_cloud_client::ok(record(11, u"D")));
  cloud.script("create_document", scripted_cloud_client::ok(record(12, u"E")));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("added 10 C", "removed 1 A", "added 11 D", "added 12 E",
                               "second create gave 12 E"));
  EXPECT_THAT(names(), ElementsAre("2 B", "10 C", "11 D", "12 E"));
}

// A rename sent while a save is under way (or the other way round) waits for it, and the
// save sends the name the item has when it goes out, so the service keeps the new name.
TEST_F(cloud_document_list_test, a_rename_and_a_save_of_one_item_go_one_after_the_other) {
  load({record(1, u"Old", u"chat-1"), record(2, u"Other")});
  const std::int64_t before = now_in_seconds();
  // Goes out at once, since nothing else is running for this item; the save on the next line has
  // to wait for it.
  auto rename = list->update(at(0), u"New", at(0)->chat_id, note<bool>("rename"));
  auto save = list->save(at(0), no_content, note<bool>("save"));
  auto other = list->save(at(1), no_content, note<bool>("other save"));
  EXPECT_EQ(cloud.operations(),
            (std::vector<std::string>{"get_documents", "update_document", "save_document"}));
  EXPECT_EQ(cloud.calls().back().args["id"], 2);  // another item does not wait
  // The only open save at this point is the one for item 2, so this answer cannot go to the save
  // that is waiting.
  cloud.script("save_document", scripted_cloud_client::ok(record(2, u"Other")));
  cloud.script("update_document", scripted_cloud_client::ok(record(1, u"New")));
  loop.run_pending();
  ASSERT_EQ(cloud.calls_of("save_document").size(), 2u);
  // The item was still called "Old" when this save was asked for. The name is read when the
  // request goes out, so the save does not undo the rename.
  EXPECT_EQ(cloud.calls_of("save_document")[1].args["name"], "New");
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"New")));
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("changed 2 Other", "other save done", "changed 1 New chat chat-1",
                               "rename done", "changed 1 New chat chat-1", "save done"));

  // The other order: the rename waits for the save, and its completion leaves the time alone
  // (here marked while the rename is on its way).
  log.clear();
  auto save2 = list->save(at(0), no_content, note<bool>("save"));
  auto rename2 = list->update(at(0), u"Newer", at(0)->chat_id, note<bool>("rename"));
  // Still only the update from the first half: the new rename has not been sent.
  EXPECT_EQ(cloud.calls_of("update_document").size(), 1u);
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"New")));
  // Held back so that the time can be marked after the save has ended and before the rename does.
  cloud.script("update_document",
               scripted_cloud_client::held(scripted_cloud_client::ok(record(1, u"Newer"))));
  loop.run_pending();
  EXPECT_EQ(cloud.calls_of("save_document").back().args["name"], "New");
  EXPECT_EQ(cloud.calls_of("update_document").back().args["name"], "Newer");
  EXPECT_GE(at(0)->time, before);
  at(0)->time = 12345;
  EXPECT_TRUE(cloud.release("update_document"));
  loop.run_pending();
  EXPECT_EQ(at(0)->time, 12345);
  EXPECT_EQ(describe(at(0)), "1 Newer chat chat-1");
  EXPECT_THAT(log, ElementsAre("changed 1 New chat chat-1", "save done",
                               "changed 1 Newer chat chat-1", "rename done"));
}

// Two updates of one item, the second asked for while the first is on its way: the second
// changes only what its caller changed, and takes the other field as the first left it.
TEST_F(cloud_document_list_test, a_waiting_update_keeps_what_the_one_before_changed) {
  struct row {
    const char* what;
    bool rename_first;
    json second_sent;
    std::string after;
  };
  const row rows[] = {
      // The loader stores a new document's chat id, and the user renames it meanwhile.
      {"rename during the chat id",
       false,
       {{"id", 1}, {"name", "Renamed"}, {"chat_id", "chat-new"}},
       "1 Renamed chat chat-new"},
      // A chat reset while a rename is on its way.
      {"chat reset during a rename",
       true,
       {{"id", 1}, {"name", "Renamed"}, {"chat_id", "chat-new"}},
       "1 Renamed chat chat-new"},
  };
  for (const row& r : rows) {
    load({record(1, u"A", u"chat-old")});
    const auto rename = [&] {
      // Like a real caller, this passes the item's present value for the field it does not mean to
      // change; the next lambda does the same with the name.
      return list->update(at(0), u"Renamed", at(0)->chat_id, note<bool>("rename"));
    };
    const auto store_chat = [&] {
      return list->update(at(0), at(0)->name, "chat-new", note<bool>("chat"));
    };
    // The client outlives each row and keeps counting, so the calls of a row are found relative to
    // this number.
    const std::size_t before = cloud.calls_of("update_document").size();
    cloud.script("update_document",
                 scripted_cloud_client::held(scripted_cloud_client::ok(record(1, u"A"))));
    cloud.script("update_document", scripted_cloud_client::ok(record(1, u"A")));
    auto first = r.rename_first ? rename() : store_chat();
    // At this point the item still has its old values, so the second caller passes "A" or
    // "chat-old" in the field it leaves alone. Sending that as given would undo the first update.
    auto second = r.rename_first ? store_chat() : rename();
    // Only the first update is on its way; the second waits until that one is released.
    EXPECT_EQ(cloud.calls_of("update_document").size(), before + 1) << r.what;
    EXPECT_TRUE(cloud.release("update_document"));
    loop.run_pending();
    ASSERT_EQ(cloud.calls_of("update_document").size(), before + 2) << r.what;
    EXPECT_EQ(cloud.calls_of("update_document")[before + 1].args, r.second_sent) << r.what;
    EXPECT_EQ(describe(at(0)), r.after) << r.what;
  }
}

TEST_F(cloud_document_list_test, completions_for_an_item_that_went_leave_it_alone) {
  load({record(1, u"A"), record(2, u"B")});
  auto save = list->save(at(0), no_content, note<bool>("save"));
  auto rename = list->update(at(0), u"Waiting", "", note<bool>("rename"));
  // A delete does not queue behind the save, so the item goes while the save is open and the
  // rename is still waiting.
  auto erase = list->delete_document(at(0), note<bool>("delete"));
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  // The rename that waited still waits for the save, and then goes out under the id the
  // item had; the service answers both.
  EXPECT_TRUE(cloud.calls_of("update_document").empty());
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"A")));
  loop.run_pending();
  // The end of the save lets the rename out, with the item already gone.
  ASSERT_EQ(cloud.waiting("update_document"), 1u);
  EXPECT_EQ(cloud.calls_of("update_document")[0].args["name"], "Waiting");
  cloud.script("update_document", scripted_cloud_client::failure(u"Document not found"));
  loop.run_pending();
  // "save done" comes without a "changed" line, because there is no item left to stamp or
  // announce. The caller of the rename still gets the failure.
  EXPECT_THAT(log, ElementsAre("removed 1 A", "delete done", "save done",
                               "rename failed: Document not found"));
  EXPECT_THAT(names(), ElementsAre("2 B"));
}

TEST_F(cloud_document_list_test, a_waiting_rename_whose_caller_gave_up_is_never_sent) {
  load({record(1, u"A")});
  auto save = list->save(at(0), no_content, note<bool>("save"));
  // The handle is dropped at once, while the rename is still waiting. Unlike a save, which goes on
  // to deliver its text, a waiting update ends there.
  list->update(at(0), u"Dropped", "", note<bool>("rename"));
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"A")));
  loop.run_pending();
  EXPECT_TRUE(cloud.calls_of("update_document").empty());
  EXPECT_THAT(log, ElementsAre("changed 1 A", "save done"));
}

// Saves and renames of one item go one after another, however many are asked for, and a
// save whose caller gave up still carries its text to the service.
TEST_F(cloud_document_list_test, many_operations_on_one_item_all_go_in_turn) {
  load({record(1, u"A")});
  auto first = list->save(at(0), no_content, note<bool>("save 1"));
  auto rename = list->update(at(0), u"B", "", note<bool>("rename"));
  auto second = list->save(at(0), no_content, note<bool>("save 2"));
  auto third = list->update(at(0), u"C", "", note<bool>("rename 2"));
  // Gives up a save that has not been sent yet; it must still take its turn below, but its
  // callback stays silent.
  second.reset();
  const char* order[] = {"save_document", "update_document", "save_document", "update_document"};
  for (const char* op : order) {
    loop.run_pending();
    // Exactly one of the four may be open at a time, and the next goes out only after this one has
    // been answered.
    ASSERT_EQ(cloud.waiting("save_document") + cloud.waiting("update_document"), 1u) << op;
    ASSERT_EQ(cloud.waiting(op), 1u) << op;
    cloud.script(op, scripted_cloud_client::ok(record(1, u"A")));
  }
  loop.run_pending();
  EXPECT_EQ(cloud.calls_of("save_document").size(), 2u);
  EXPECT_EQ(cloud.calls_of("update_document").size(), 2u);
  // The second save carries the name left by the first rename, not the "C" that is still waiting
  // behind it.
  EXPECT_EQ(cloud.calls_of("save_document")[1].args["name"], "B");
  // Each answer names the document "A", yet the item ends as "C": the name comes from the update
  // that was asked for.
  EXPECT_THAT(names(), ElementsAre("1 C"));
}

TEST_F(cloud_document_list_test, operations_still_running_end_with_the_list) {
  load({record(1, u"A")});
  auto save = list->save(at(0), no_content, note<bool>("save"));
  list->create(u"C", no_content, note<item*>("create"));
  list.reset();
  // Answers for both calls are scripted after the list has gone, to show that neither reaches a
  // callback or a signal.
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"A")));
  cloud.script("create_document", scripted_cloud_client::ok(record(10, u"C")));
  loop.run_pending();
  save.reset();  // a handle outliving the list is still safe to drop
  EXPECT_TRUE(log.empty());
  // Destroying the list cancels the open call itself, whereas a caller dropping its handle only
  // gives up the report.
  EXPECT_EQ(cloud.calls_of("save_document").at(0).cancelled, true);
}

// Runs the list against the demo client, which answers on its own, so no script is needed. The
// client is declared before the list and therefore outlives it.
TEST(cloud_document_list_fake, loads_the_demo_documents_and_names_a_new_one) {
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client fake(loop.queue);
  int loaded = 0;
  cloud_document_list list(loop.queue, std::make_unique<cloud_document_storage>(fake, loop.queue),
                           [&] { ++loaded; });
  loop.run_pending();
  ASSERT_EQ(loaded, 1);
  ASSERT_EQ(list.items().size(), 3u);
  EXPECT_EQ(list.items()[0]->chat_id, "fake-chat-1");
  std::string created;
  // The handle is kept until the loop has run, otherwise the item would be added without this
  // callback being called.
  auto h = list.create(list.new_document_name(), no_content, [&](const async_result<item*>& r) {
    created = u8(r.value()->id + u" " + r.value()->name);
  });
  loop.run_pending();
  EXPECT_EQ(created, "10 New Document");
  // The item just created has taken the plain name, so the next suggestion moves on to 2.
  EXPECT_EQ(list.new_document_name(), u"New Document 2");
}

}  // namespace
