/*
 * Checks how three kinds of document report their name, modified state, saving and signals: one
 * backed by a file path, one backed by an item of a cloud list, and a placeholder that later takes
 * over a loaded document. The fixture writes signals and save results into one shared log, so a
 * test can compare their order as well as their content. Saves finish on the virtual event loop: a
 * test starts one, keeps the returned handle, runs the loop and then reads the log. Dropping the
 * handle before the loop runs must leave the log empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "documents/cloud_document.h"
#include "documents/cloud_document_storage.h"
#include "documents/file_document.h"
#include "documents/loadable_document.h"
#include "documents/text_document.h"
#include "scripted_cloud_client.h"
#include "virtual_event_queue.h"

namespace {

using testing::ElementsAre;
using varnex::document;
using varnex::wstring;
namespace fs = std::filesystem;

// A file document whose save_file answers as the test says, on a later turn.
class test_file_document : public varnex::text_document, public varnex::file_document {
 public:
  test_file_document(varnex::async::event_queue& queue, fs::path path, wstring name)
      : file_document(std::move(path), std::move(name)), queue_(queue) {}

  // Answers with the name that file_document keeps in step with the path, which is the behaviour
  // under test.
  wstring name() const override { return file_document::name(); }
  bool is_modified() const override { return modified; }
  varnex::async::operation_handle save(const save_callback& done) override {
    return save_file(path(), done);
  }
  varnex::async::operation_handle save_file(const fs::path& target,
                                            const save_callback& done) override {
    // The target is noted before the outcome is decided, so failed attempts are listed too.
    written.push_back(target);
    // The outcome is fixed at the time of the call; changing fail while the save is pending has no
    // effect on it.
    const save_result result = fail ? save_result::failure(u"disk full") : save_result(true);
    // The callback and the result are copied into the action because both must outlive this call.
    // The returned handle belongs to the posted action, so dropping it cancels the answer.
    return queue_.post_action([done, result] { done(result); });
  }

  bool modified = false;
  bool fail = false;
  std::vector<fs::path> written;

 private:
  varnex::async::event_queue& queue_;
};

struct file_document_test : testing::Test {
  varnex::test::virtual_event_loop loop;
  std::vector<std::string> log;

  // The handlers capture the fixture, so a watched document must not send signals after the
  // fixture is gone. Connecting to several signals through one log is what makes their relative
  // order testable.
  void watch(document& d) {
    d.name_changed.connect(
        [this](const wstring& n) { log.push_back("name " + varnex::to_utf8(n)); });
    d.modified_changed.connect([this](bool m) { log.push_back(m ? "modified" : "unmodified"); });
    d.autosave_started.connect([this] { log.push_back("autosave_started"); });
    d.saved.connect([this](const varnex::document::save_result&) { log.push_back("saved"); });
  }
  document::save_callback record() {
    return [this](const document::save_result& r) {
      log.push_back(r.ok() ? "done" : "failed " + varnex::to_utf8(r.error()));
    };
  }
};

TEST_F(file_document_test, name_follows_the_path) {
  struct row {
    fs::path path;
    wstring expected;
  };
  // An empty path falls back to the given name, and a path ending in a separator has no file name,
  // so the whole path is shown. The backslash row gives the same text whether or not the platform
  // treats a backslash as a separator. The last row expects the path bytes to be read as UTF-8.
  for (const row& r : std::vector<row>{{"", u"Untitled-3"},
                                       {"/home/u/notes/a.txt", u"a.txt"},
                                       {"C:\\docs\\", u"C:\\docs\\"},
                                       {"/home/u/notes/", u"/home/u/notes/"},
                                       {"/", u"/"},
                                       {"/tmp/caf\xc3\xa9.txt", u"caf\u00e9.txt"}}) {
    test_file_document d(loop.queue, r.path, u"Untitled-3");
    EXPECT_EQ(d.name(), r.expected) << r.path;
  }
}

TEST_F(file_document_test, save_as_takes_the_path_on_success_only) {
  test_file_document d(loop.queue, "", u"Untitled-1");
  watch(d);
  d.fail = true;
  // After a failed save the document must be as before: no name signal, path still empty, old name
  // kept.
  auto h = d.save_as("/tmp/x/a.txt", record());
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("failed disk full"));
  EXPECT_TRUE(d.path().empty());
  EXPECT_EQ(d.name(), u"Untitled-1");

  log.clear();
  d.fail = false;
  h = d.save_as("/tmp/x/a.txt", record());
  EXPECT_TRUE(log.empty()) << "never inside the call";
  loop.run_pending();
  // The name signal comes before the callback, so code that runs on completion already sees the
  // new name.
  EXPECT_THAT(log, ElementsAre("name a.txt", "done"));
  EXPECT_EQ(d.path(), "/tmp/x/a.txt");

  // Same file name in another folder: the path moves, the name does not change.
  log.clear();
  h = d.save_as("/tmp/y/a.txt", record());
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("done"));
  EXPECT_EQ(d.path(), "/tmp/y/a.txt");
  // The first path appears twice because the failed attempt was recorded as well as the successful
  // one.
  EXPECT_THAT(d.written, ElementsAre("/tmp/x/a.txt", "/tmp/x/a.txt", "/tmp/y/a.txt"));

  // Dropping the handle suppresses the callback and the path change.
  log.clear();
  h = d.save_as("/tmp/z/b.txt", record());
  // Reset before the loop runs, while the completion is still waiting in the queue.
  h.reset();
  loop.run_pending();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(d.path(), "/tmp/y/a.txt");
}

TEST(cloud_document_test, name_is_the_items_current_name) {
  varnex::test::virtual_event_loop loop;
  varnex::test::scripted_cloud_client client(loop.queue);
  varnex::cloud_document_list list(
      loop.queue, std::make_unique<varnex::cloud_document_storage>(client, loop.queue), nullptr);
  // The document is given the address of this item and reads through it, so the item has to
  // outlive the document. Being declared first ensures that.
  varnex::cloud_document_list_item item{u"1", u"Notes", 0, ""};
  // Fills in the remaining methods with fixed answers so that the class can be created; the name
  // comes from cloud_document itself.
  struct doc : varnex::cloud_document {
    using cloud_document::cloud_document;
    bool is_modified() const override { return false; }
    varnex::async::operation_handle save(const save_callback&) override { return {}; }
  } d(list, &item);
  int renames = 0;
  d.name_changed.connect([&](const wstring&) { ++renames; });
  EXPECT_EQ(d.name(), u"Notes");
  // Writing the field directly changes what name() returns at once, but sends no signal, hence the
  // zero renames below.
  item.name = u"Plans";
  EXPECT_EQ(d.name(), u"Plans");
  EXPECT_EQ(renames, 0);
}

// --- the loadable placeholder ---

struct loadable_document_test : file_document_test {
  varnex::loadable_document placeholder{u"a.txt", loop.queue};

  // The watch is on the placeholder, not on the document it loads, so signals of the loaded
  // document reach the log just when the placeholder forwards them.
  void SetUp() override {
    watch(placeholder);
    placeholder.loaded.connect([this](document* d) {
      // Compares inside the handler, which shows that document() already returns the new document
      // when loaded is sent.
      log.push_back(d == placeholder.document() ? "loaded" : "loaded elsewhere");
    });
  }
};

TEST_F(loadable_document_test, save_before_loading_answers_true_later) {
  EXPECT_FALSE(placeholder.is_modified());
  EXPECT_EQ(placeholder.document(), nullptr);
  // With no document loaded there is nothing to write, yet the save still reports success, and on
  // a later turn like a real one.
  auto h = placeholder.save(record());
  EXPECT_TRUE(log.empty());
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("done"));

  // An empty callback, and a dropped handle.
  h = placeholder.save({});
  // Running the loop here checks that the delayed answer copes with having no callback to call.
  loop.run_pending();
  log.clear();
  h = placeholder.save(record());
  h.reset();
  loop.run_pending();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(placeholder.is_modified());
}

TEST_F(loadable_document_test, loading_signals_in_order_and_forwards) {
  struct row {
    bool modified;
    std::vector<std::string> expected;
  };
  // Both rows use the same placeholder, so the second load replaces a modified document with an
  // unmodified one. Even then no "unmodified" is sent; the modified state is signalled on loading
  // just when it is true.
  for (const row& r :
       {row{true, {"modified", "name b.txt", "loaded"}}, row{false, {"name b.txt", "loaded"}}}) {
    log.clear();
    auto d = std::make_unique<test_file_document>(loop.queue, "/tmp/b.txt", u"");
    d->modified = r.modified;
    placeholder.set_loaded_document(std::move(d));
    EXPECT_EQ(log, r.expected);
  }
  // Ownership moved into the placeholder, so the test gets the second document back through it in
  // order to drive it by hand.
  auto* d = dynamic_cast<test_file_document*>(placeholder.document());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(placeholder.name(), u"a.txt") << "the placeholder keeps its own name";
  EXPECT_FALSE(placeholder.supports_find());

  log.clear();
  // Sends the signal without touching the flag, so this part tests forwarding alone. The flag is
  // set further down, without a signal, to show that is_modified() asks the loaded document
  // directly.
  d->modified_changed(true);
  d->autosave_started();
  d->saved(varnex::document::save_result::success(true));
  d->name_changed(u"c.txt");
  EXPECT_THAT(log, ElementsAre("modified", "autosave_started", "saved", "name c.txt"));
  EXPECT_EQ(placeholder.name(), u"a.txt");
  d->modified = true;
  EXPECT_TRUE(placeholder.is_modified());

  // Saving goes to the loaded document.
  log.clear();
  auto h = placeholder.save(record());
  loop.run_pending();
  EXPECT_THAT(log, ElementsAre("done"));
  // One entry with the document's own path: the save was passed on once, and the placeholder's
  // name a.txt played no part in choosing the target.
  EXPECT_THAT(d->written, ElementsAre("/tmp/b.txt"));
}

}  // namespace
