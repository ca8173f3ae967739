// The documents library is Qt-free: this program has no Qt on its include path and links none.
#include "documents/cloud_document_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "net/fake/fake_cloud_client.h"
#include "scripted_cloud_client.h"
#include "virtual_event_queue.h"

#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "the documents library pulled in Qt"
#endif

namespace {

using varnex::cloud_document_storage;
using varnex::document_storage;
using varnex::document_storage_item;
using varnex::wstring;
using varnex::async::async_result;
using varnex::net::cloud_client;
using varnex::test::scripted_cloud_client;
using json = nlohmann::json;

std::string u8(const wstring& s) {
  return varnex::to_utf8(s);
}

// Builds a service record with a type, size and update time that no test varies. The nonzero time
// matters: storage items are expected to show t0, so a time leaking from the record into an item
// would change the compared text.
cloud_client::document record(std::int32_t id, wstring name,
                              std::optional<wstring> chat = std::nullopt) {
  cloud_client::document d;
  d.id = id;
  d.name = std::move(name);
  d.content_type = "text/markdown";
  d.size_bytes = 99;
  d.updated_at = cloud_client::time_point(std::chrono::seconds(1700000000));
  d.associated_chat_session_id = std::move(chat);
  return d;
}

// Takes a string_view so that a NUL inside the text counts as content. The caller has to pass the
// length, since a plain literal would end at the first NUL.
document_storage::bytes bytes_of(std::string_view text) {
  document_storage::bytes out;
  for (char c : text)
    out.push_back(static_cast<std::byte>(c));
  return out;
}

// Flattens an item into one line, such as "2 Two t0 chat:" for a record without a chat. The chat
// id is appended as it is because it is already a narrow string, while id and name need
// conversion.
std::string text_of(const document_storage_item& item) {
  return u8(item.id) + " " + u8(item.name) + " t" + std::to_string(item.time) +
         " chat:" + item.chat_id;
}

// A callback that writes the outcome as text, for comparing whole results.
template <typename T>
struct outcome {
  // One entry per delivery, in order of arrival. An empty vector means no callback ran, while an
  // empty list result would still add one empty string.
  std::vector<std::string> got;
  // The callback holds a pointer to this object, so the outcome must stay in place and outlive
  // pending operations. The tests declare it before the handles, which are therefore destroyed
  // first.
  document_storage::callback<T> callback() {
    return [this](const async_result<T>& r) {
      // Errors get the prefix "error " so that they cannot be mistaken for a value in the same
      // vector. The value may be read only past this check.
      if (!r) return got.push_back("error " + u8(r.error()));
      if constexpr (std::is_same_v<T, bool>) {
        got.push_back(r.value() ? "true" : "false");
      } else if constexpr (std::is_same_v<T, document_storage::bytes>) {
        // Bytes are copied one by one with no decoding, so NUL and 0xFF reach the comparison
        // intact.
        std::string s;
        for (std::byte b : r.value())
          s += static_cast<char>(b);
        got.push_back(s);
      } else if constexpr (std::is_same_v<T, document_storage_item>) {
        got.push_back(text_of(r.value()));
      } else {
        std::string s;
        for (const auto& item : r.value())
          s += "[" + text_of(item) + "]";
        got.push_back(s);
      }
    };
  }
};

// Member order matters here: the client takes the loop's queue and the storage takes both, so each
// is built after what it refers to and destroyed before it.
class cloud_document_storage_test : public testing::Test {
 protected:
  varnex::test::virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  cloud_document_storage storage{cloud, loop.queue};
};

TEST_F(cloud_document_storage_test, list_items_carry_text_ids_no_time_and_the_chat_id) {
  outcome<std::vector<document_storage_item>> out;
  auto h = storage.get_list(out.callback());
  // The reply is scripted after the call was made, and it is delivered once the loop runs. Record
  // 2 has no chat and record 3 an empty one; both must come out as an empty chat id. The negative
  // id must keep its sign.
  cloud.script("get_documents", scripted_cloud_client::ok(std::vector<cloud_client::document>{
                                    record(1, u"One", u"chat-\u00e9"), record(2, u"Two"),
                                    record(3, u"Three", u""), record(-5, u"Negative")}));
  EXPECT_TRUE(out.got.empty());
  loop.run_pending();
  EXPECT_THAT(out.got, testing::ElementsAre("[1 One t0 chat:chat-\u00e9][2 Two t0 chat:]"
                                            "[3 Three t0 chat:][-5 Negative t0 chat:]"));
}

TEST_F(cloud_document_storage_test, each_operation_is_one_cloud_call_with_plain_text_content) {
  outcome<bool> flags;
  outcome<document_storage::bytes> loaded;
  outcome<document_storage_item> created;
  auto h1 = storage.create(u"Fresh", {}, created.callback());
  // The explicit length of 3 keeps the NUL and the b behind it; without it the view would stop
  // after a.
  auto h2 = storage.save(u"12", u"Notes", bytes_of(std::string_view("a\0b", 3)), flags.callback());
  auto h3 = storage.load(u"-5", loaded.callback());
  auto h4 = storage.update({u"12", u"Renamed", 77, ""}, flags.callback());
  auto h5 = storage.update({u"12", u"Renamed", 77, "chat-\u00e9"}, flags.callback());
  auto h6 = storage.delete_document(u"3", flags.callback());

  // The calls are inspected before the loop has run, so the storage must hand each request to the
  // client inside the call itself and delay just the answer.
  const auto& calls = cloud.calls();
  // An assertion rather than an expectation, because the indexing below would run past the end if
  // a call were missing.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].args,
            json({{"name", "Fresh"}, {"content", ""}, {"content_type", "text/plain"}}));
  EXPECT_EQ(calls[1].args, json({{"id", 12},
                                 {"name", "Notes"},
                                 {"content", std::string("a\0b", 3)},
                                 {"content_type", "text/plain"}}));
  EXPECT_EQ(calls[2].args, json({{"id", -5}}));
  // No chat id means the service keeps the one it has; the time is never sent.
  EXPECT_EQ(calls[3].args, json({{"id", 12}, {"name", "Renamed"}, {"chat_id", nullptr}}));
  EXPECT_EQ(calls[4].args, json({{"id", 12}, {"name", "Renamed"}, {"chat_id", "chat-\u00e9"}}));
  EXPECT_EQ(calls[5].operation, "delete_document");
  EXPECT_EQ(calls[5].args, json({{"id", 3}}));

  // The stored name differs from the requested "Fresh", which shows that the created item is built
  // from the reply and not from the arguments.
  cloud.script("create_document", scripted_cloud_client::ok(record(40, u"Fresh as stored")));
  cloud.script("save_document", scripted_cloud_client::ok(record(12, u"Other name")));
  cloud.script("load_document", scripted_cloud_client::ok(cloud_client::bytes{'h', 'i', 0, 0xFF}));
  // Two replies for the same operation are used up in order: the first answers h4 with success,
  // the second fails h5. That gives the true and the error in the middle of the expected flags.
  cloud.script("update_document", scripted_cloud_client::ok(record(12, u"x")));
  cloud.script("update_document", scripted_cloud_client::failure(u"Document not found"));
  cloud.script("delete_document", scripted_cloud_client::ok(false));
  loop.run_pending();
  EXPECT_THAT(created.got, testing::ElementsAre("40 Fresh as stored t0 chat:"));
  // The length of 4 is needed because the expected bytes contain a NUL. 0xFF is not valid UTF-8,
  // so a text conversion on the way would not give this result.
  EXPECT_THAT(loaded.got, testing::ElementsAre(std::string("hi\0\xFF", 4)));
  // Success is reported as true whatever the value delivered; failures pass on unchanged.
  EXPECT_THAT(flags.got, testing::ElementsAre("true", "true", "error Document not found", "true"));
}

TEST_F(cloud_document_storage_test, failures_pass_on_unchanged_and_dropped_handles_stay_silent) {
  outcome<std::vector<document_storage_item>> listed;
  outcome<document_storage_item> created;
  outcome<document_storage::bytes> loaded;
  outcome<bool> flags;
  auto h1 = storage.get_list(listed.callback());
  auto h2 = storage.create(u"n", {}, created.callback());
  auto h3 = storage.load(u"1", loaded.callback());
  auto h4 = storage.save(u"1", u"n", {}, flags.callback());
  // The four operations get the same error text, so one loop can compare outcomes of four
  // different result types.
  for (const char* op : {"get_documents", "create_document", "load_document", "save_document"})
    cloud.script(op, scripted_cloud_client::failure(u"Server responded with HTTP error 500"));
  loop.run_pending();
  for (const auto* got : {&listed.got, &created.got, &loaded.got, &flags.got})
    EXPECT_THAT(*got, testing::ElementsAre("error Server responded with HTTP error 500"));

  // Declared outside the block so that it outlives the handles, which are dropped at the closing
  // brace before the loop has run.
  outcome<bool> silent;
  {
    auto a = storage.save(u"1", u"n", {}, silent.callback());
    auto b = storage.update({u"1", u"n", 0, ""}, silent.callback());
    auto c = storage.delete_document(u"1", silent.callback());
    // This id fails before it reaches the client, so dropping its handle must silence the
    // storage's own delayed error, not a cloud reply as in the three calls above.
    auto d = storage.delete_document(u"not a number", silent.callback());
  }
  cloud.script("save_document", scripted_cloud_client::ok(record(1, u"n")));
  cloud.script("update_document", scripted_cloud_client::ok(record(1, u"n")));
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  EXPECT_TRUE(silent.got.empty());
}

// A text id that names no 32-bit integer fails the operation through its callback, on a
// later turn, without reaching the service (it used to throw out of the call).
TEST_F(cloud_document_storage_test, an_id_that_is_no_number_fails_through_the_callback) {
  // The numbers lie one past either end of the 32-bit range, and the longest exceeds 64 bits too.
  // The last two entries are non-ASCII: digits of another script, and a letter whose code would
  // become the digit one if cut to a byte.
  for (const char16_t* id : {u"", u"abc", u"2147483648", u"-2147483649", u"99999999999999999999",
                             u"--1", u"\u0661\u0662", u"\u0131"}) {
    SCOPED_TRACE(u8(id));
    outcome<bool> flags;
    outcome<document_storage::bytes> loaded;
    auto h1 = storage.save(id, u"n", {}, flags.callback());
    auto h2 = storage.update({id, u"n", 0, ""}, flags.callback());
    auto h3 = storage.delete_document(id, flags.callback());
    auto h4 = storage.load(id, loaded.callback());
    // Checked before the loop runs: a bad id must not call back from inside the call, so callers
    // can store the handle first.
    EXPECT_TRUE(flags.got.empty() && loaded.got.empty());
    loop.run_pending();
    const std::string error = "error Invalid document id: " + u8(id);
    // Three equal entries show that save, update and delete each report exactly once.
    EXPECT_THAT(flags.got, testing::ElementsAre(error, error, error));
    EXPECT_THAT(loaded.got, testing::ElementsAre(error));
  }
  EXPECT_TRUE(cloud.calls().empty());
}

// Reading skips leading white space, accepts one sign, then takes digits up to the first other
// character. So "12abc" and "12 34" both mean document 12, while text without a digit at that
// point, or a value out of range, gives no id.
TEST(cloud_document_storage_ids, text_ids_read_as_the_integer_they_begin_with) {
  struct row {
    const char16_t* text;
    std::optional<std::int32_t> id;
  };
  const row rows[] = {
      {u"12", 12},
      {u"007", 7},
      {u" \t\n12", 12},
      {u"+7", 7},
      {u"-5", -5},
      {u"-0", 0},
      {u"12abc", 12},
      {u"12 34", 12},
      {u"2147483647", 2147483647},
      {u"-2147483648", INT32_MIN},
      {u"2147483648", std::nullopt},
      {u"", std::nullopt},
      {u" ", std::nullopt},
      {u"+", std::nullopt},
      {u"x1", std::nullopt},
      {u"\u0131", std::nullopt},  // its low byte is the digit one
  };
  for (const row& r : rows) {
    SCOPED_TRACE(u8(r.text));
    EXPECT_EQ(cloud_document_storage::integer_id(r.text), r.id);
  }
  // Writing an id and reading it back must return the same number. INT32_MIN is the hard case, as
  // its magnitude does not fit in a positive 32-bit integer.
  for (std::int32_t id : {0, 12, -5, INT32_MAX, INT32_MIN})
    EXPECT_EQ(cloud_document_storage::integer_id(cloud_document_storage::text_id(id)), id);
  EXPECT_EQ(cloud_document_storage::text_id(-5), u"-5");
}

// Uses the fake client, which holds documents of its own, instead of scripted replies. A delete of
// the absent id 404 still reports true, whereas a load of the same id fails.
TEST(cloud_document_storage_fake, deleting_what_the_service_lacks_reports_true) {
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client fake(loop.queue);
  cloud_document_storage storage(fake, loop.queue);
  outcome<bool> flags;
  outcome<document_storage::bytes> loaded;
  auto h1 = storage.delete_document(u"404", flags.callback());
  auto h2 = storage.load(u"404", loaded.callback());
  auto h3 = storage.load(u"2", loaded.callback());
  loop.run_pending();
  EXPECT_THAT(flags.got, testing::ElementsAre("true"));
  // Both loads share one outcome, so this also checks that the results arrive in the order of the
  // calls.
  EXPECT_THAT(loaded.got, testing::ElementsAre("error Document not found",
                                               "Sample notes content.\n\nLine 2.\nLine 3.\n"));
}

}  // namespace
