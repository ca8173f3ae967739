#include "documents/file_ai_text_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "documents/loadable_file_ai_text_document.h"
#include "text/text_document.h"

namespace {

using testing::ElementsAre;
using varnex::wstring;
using answer = varnex::test::scripted_cloud_client;
namespace fs = std::filesystem;

struct file_document_save_test : varnex::test::local_file_fixture {
  varnex::file_ai_text_document& open(const fs::path& p) {
    if (settings.values.contains(varnex::chat_id_settings_key(p)))
      cloud.script("get_chat_log",
                   answer::ok(std::vector<varnex::net::cloud_client::chat_message>{}));
    else
      cloud.script("create_chat", answer::ok(u"chat-1"));
    loader = std::make_unique<varnex::loadable_file_ai_text_document>(
        p, u"Untitled-1", cloud, loop.queue, settings, std::nullopt);
    loop.run_pending();
    auto* d = dynamic_cast<varnex::file_ai_text_document*>(loader->document());
    EXPECT_NE(d, nullptr);
    log.watch(*d);
    return *d;
  }
};

// Bytes on disk, through a loaded document and back.
TEST_F(file_document_save_test, writes_the_text_back_as_utf8_with_line_feeds) {
  struct row {
    std::string bytes;
    std::string written;
  };
  for (const row& r : {row{"a\r\nb", "a\nb"}, row{"a\nb\n", "a\nb\n"}, row{"", ""},
                       row{"\xc3\xa9\r\n", "\xc3\xa9\n"},
                       // A carriage return alone ends a line too, as in old Mac files.
                       row{"a\rb\r", "a\nb\n"}, row{"a\r\r\nb\r\rc", "a\n\nb\n\nc"}}) {
    const fs::path p = folder.path() / "a.txt";
    varnex::test::write_bytes(p, r.bytes);
    auto& d = open(p);
    EXPECT_EQ(d.text_doc().lines_size(), std::ranges::count(r.written, '\n') + 1u) << r.bytes;
    d.text_doc().insert({0, 0}, u"");  // no change: saving is still a write
    auto h = d.save(log.saving());
    EXPECT_EQ(varnex::test::read_bytes(p), r.written) << "written inside the call";
    loop.run_pending();
    EXPECT_THAT(log.take(), ElementsAre("save done"));
  }
}

// A byte-order mark at the start is the file's encoding mark, not text: typing at the start
// goes after it, and a save (or a save as) writes it back. A file without one stays without.
TEST_F(file_document_save_test, a_byte_order_mark_is_kept_out_of_the_text_and_written_back) {
  const std::string mark = "\xEF\xBB\xBF";
  struct row {
    std::string bytes;
    std::string written;
  };
  for (const row& r :
       {row{mark + "ab\r\n", mark + "xab\n"}, row{"ab", "xab"}, row{mark, mark + "x"},
        // Further on, the same bytes are text.
        row{"a" + mark, "xa" + mark}}) {
    const fs::path p = folder.path() / "a.txt";
    varnex::test::write_bytes(p, r.bytes);
    auto& d = open(p);
    d.text_doc().do_char(u'x');
    auto h = d.save(log.saving());
    EXPECT_EQ(varnex::test::read_bytes(p), r.written) << r.bytes;
    auto copy = d.save_file(folder.path() / "copy.txt", log.saving());
    EXPECT_EQ(varnex::test::read_bytes(folder.path() / "copy.txt"), r.written) << r.bytes;
    loop.run_pending();
    EXPECT_THAT(log.take(), ElementsAre("modified", "unmodified", "save done", "save done"));
  }
}

TEST_F(file_document_save_test, save_marks_unmodified_and_reports_later) {
  const fs::path p = folder.path() / "a.txt";
  varnex::test::write_bytes(p, "x");
  auto& d = open(p);
  d.text_doc().insert({0, 1}, u"y");
  EXPECT_THAT(log.take(), ElementsAre("modified"));
  auto h = d.save(log.saving());
  EXPECT_THAT(log.take(), ElementsAre("unmodified")) << "the report itself comes later";
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("save done"));
  EXPECT_EQ(varnex::test::read_bytes(p), "xy");

  // A dropped handle suppresses only the report: the file is written already.
  d.text_doc().insert({0, 2}, u"z");
  h = d.save(log.saving());
  h.reset();
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("modified", "unmodified"));
  EXPECT_EQ(varnex::test::read_bytes(p), "xyz");
}

TEST_F(file_document_save_test, failed_save_keeps_the_document_modified_and_the_path) {
  auto& d = open("");
  d.text_doc().insert({0, 0}, u"text");
  log.take();
  const fs::path bad = folder.path() / "missing" / "a.txt";
  auto h = d.save_as(bad, log.saving());
  loop.run_pending();
  EXPECT_THAT(log.take(),
              ElementsAre("save failed Can't open file " + bad.string() + " for writing"));
  EXPECT_TRUE(d.is_modified());
  EXPECT_TRUE(d.path().empty());
  EXPECT_EQ(d.name(), u"Untitled-1");
  EXPECT_FALSE(fs::exists(bad.parent_path()));

  // Saved under a name at last: zero bytes for an untitled empty text, and the chat id of
  // the untitled document is not written for the new path.
  d.text_doc().set_plain_text(u"");
  const fs::path good = folder.path() / "b.txt";
  h = d.save_as(good, log.saving());
  loop.run_pending();
  EXPECT_THAT(log.take(), ElementsAre("unmodified", "name b.txt", "save done"));
  EXPECT_EQ(d.path(), good);
  EXPECT_EQ(varnex::test::read_bytes(good), "");
  EXPECT_TRUE(settings.values.empty());
}

// The managers give the handle of a save up; the document may be closed before the report.
TEST_F(file_document_save_test, save_as_reports_nothing_once_the_document_has_gone) {
  auto& d = open("");
  d.text_doc().insert({0, 0}, u"text");
  log.take();
  const fs::path p = folder.path() / "a.txt";
  d.save_as(p, log.saving()).release();
  EXPECT_THAT(log.take(), ElementsAre("unmodified"));
  loader.reset();
  loop.run_pending();
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(varnex::test::read_bytes(p), "text") << "the file is written inside the call";
}

// Paths that differ only in a doubled slash or a backslash have keys of their own, and the
// key gives the path back.
TEST(chat_id_settings_key_test, distinct_paths_have_distinct_keys) {
  const std::vector<fs::path> paths = {"/tmp/a.txt",    "/tmp//a.txt",      "//tmp/a.txt",
                                       "/tmp\\a.txt",   "/tmp/a.txt/",      "tmp/a.txt",
                                       "/tmp/%2Fa.txt", "/tmp/A.txt",       "/tmp/\xe9.txt",
                                       "/tmp/%E9.txt",  "/tmp/\xc3\xa9.txt"};
  std::set<std::string> keys;
  for (const auto& p : paths)
    keys.insert(varnex::chat_id_settings_key(p));
  EXPECT_EQ(keys.size(), paths.size());
  EXPECT_EQ(varnex::chat_id_settings_key("/tmp//a b\\c%.txt"),
            "file_documents/%2Ftmp%2F%2Fa b%5Cc%25.txt/chat_id");
  EXPECT_EQ(varnex::chat_id_settings_key("/t/\xc3\xa9"), "file_documents/%2Ft%2F\xc3\xa9/chat_id");
  EXPECT_EQ(varnex::chat_id_settings_key("/t/\xe9"), "file_documents/%2Ft%2F%E9/chat_id");
}

TEST_F(file_document_save_test, different_path_texts_of_one_file_get_two_chats) {
  const fs::path p = folder.path() / "a.txt";
  varnex::test::write_bytes(p, "x");
  open(p);
  const fs::path doubled = folder.path().string() + "//a.txt";
  open(doubled);
  EXPECT_EQ(settings.values.size(), 2u);
  EXPECT_EQ(cloud.calls_of("create_chat").size(), 2u);
}

}  // namespace
