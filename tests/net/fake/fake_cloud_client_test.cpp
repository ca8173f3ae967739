// The fake is Qt-free: this program has no Qt on its include path and links none.
#include "net/fake/fake_cloud_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "virtual_event_queue.h"

#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "the fake cloud client pulled in Qt"
#endif

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using testing::ElementsAre;
using varnex::wstring;
using varnex::net::cloud_client;
using varnex::net::fake_cloud_client;

std::string u8(const wstring& s) {
  return varnex::to_utf8(s);
}

// Results written out as text, so a table of cases can name what it expects.
std::string text_of(const wstring& v) {
  return u8(v);
}
std::string text_of(bool v) {
  return v ? "true" : "false";
}
std::string text_of(const std::optional<wstring>& v) {
  return v ? "key " + u8(*v) : "no key";
}
std::string text_of(const nlohmann::json& v) {
  return v.dump();
}
std::string text_of(const cloud_client::bytes& v) {
  return std::string(v.begin(), v.end());
}
std::string text_of(const cloud_client::tools_message_response& v) {
  // A plain message has no tool name, call id or arguments. Anything else gets the odd prefix, so
  // a stray field makes the row's comparison fail with the cause in the text.
  const bool bare = v.tool_name.empty() && v.call_id.empty() && v.arguments.empty();
  return (v.kind == cloud_client::tools_message_response::response_kind::message && bare
              ? "message "
              : "tool call? ") +
         u8(v.text);
}
std::string text_of(const cloud_client::chat_message& v) {
  return u8(v.role) + ": " + u8(v.text);
}
std::string text_of(const cloud_client::user_action& v) {
  // The data member is left out; the icon test checks it on its own.
  return std::to_string(v.id) + " " + u8(v.name) + " / " + u8(v.prompt);
}
std::string text_of(const cloud_client::document& v) {
  return std::to_string(v.id) + " " + u8(v.name) + " " + v.content_type + " " +
         std::to_string(v.size_bytes) + " " +
         (v.associated_chat_session_id ? u8(*v.associated_chat_session_id) : "no chat");
}
std::string text_of(const cloud_client::user_info& v) {
  return "user " + std::to_string(v.id) + " " + u8(v.name);
}
std::string text_of(const cloud_client::try_get_me_result& v) {
  return "status " + std::to_string(static_cast<int>(v.status)) + " " + text_of(v.info);
}
std::string text_of(const cloud_client::oauth_credentials& v) {
  return "login " + u8(v.user_login) + " key " + u8(v.user_key);
}
std::string text_of(const cloud_client::password_reset_result& v) {
  return "status " + std::to_string(static_cast<int>(v.status)) + " login " + u8(v.user_login) +
         " key " + u8(v.user_key);
}
template <typename T>
std::string text_of(const std::vector<T>& v) {
  std::string out;
  // The separator depends on whether anything has been written yet, which works because each
  // element type printed here gives non-empty text.
  for (const T& e : v)
    out += (out.empty() ? "" : " | ") + text_of(e);
  return "[" + out + "]";
}

// Fixture with a fake client on a virtual loop. The client queues its replies and nothing runs
// until the test calls loop.run_pending(), so a test can look at the state between a call and its
// reply.
class fake_cloud_client_test : public testing::Test {
 protected:
  // Runs one operation and returns its outcome as text, checking that the callback ran
  // exactly once and only on a later turn.
  template <typename T, typename Start>
  std::string outcome(Start&& start) {
    int calls = 0;
    std::string got;
    // start is a generic lambda, so the callback is wrapped in its full type here to hand it a
    // definite T. The handle must stay in a variable: a dropped one would silence the reply and
    // leave calls at 0.
    auto handle = start(cloud_client::callback<T>([&](const varnex::async::async_result<T>& r) {
      ++calls;
      got = r ? text_of(r.value()) : "error " + u8(r.error());
    }));
    EXPECT_EQ(calls, 0) << "answered inside the call";
    loop.run_pending();
    EXPECT_EQ(calls, 1);
    return got;
  }

  template <typename T, typename Start>
  T value(Start&& start) {
    std::optional<T> got;
    auto handle = start(cloud_client::callback<T>([&](const varnex::async::async_result<T>& r) {
      // ASSERT_TRUE returns from the lambda only, not from value(). On a failed result got stays
      // empty, the check below reports it, and a default T is returned so that the test can go on.
      ASSERT_TRUE(r) << u8(r.error());
      got = r.value();
    }));
    loop.run_pending();
    EXPECT_TRUE(got.has_value());
    return got.value_or(T{});
  }

  std::vector<cloud_client::document> documents() {
    return value<std::vector<cloud_client::document>>(
        [&](auto cb) { return fake.get_documents(cb); });
  }

  // loop comes first because fake is built on its queue; being declared first, it is also
  // destroyed last.
  varnex::test::virtual_event_loop loop;
  fake_cloud_client fake{loop.queue};
};

// Midnight UTC at the start of the given date; sys_days counts whole days from the epoch.
cloud_client::time_point day(year_month_day d) {
  return sys_days(d);
}

// The fake starts with three documents whose ids run from 1. Each listed size has to equal the
// byte count of the content load_document returns, 57 for the first.
TEST_F(fake_cloud_client_test, seed_documents_their_contents_and_sizes) {
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 3u);
  const char* const contents[] = {
      "Welcome to Varnex!\n\nThis is a fake document for testing.\n",
      "Sample notes content.\n\nLine 2.\nLine 3.\n",
      "Project ideas:\n- Idea 1: improve the editor\n- Idea 2: add cloud sync\n",
  };
  const char16_t* const names[] = {u"Welcome Document", u"Sample Notes", u"Project Ideas"};
  const cloud_client::time_point times[] = {day(2025y / 1 / 1), day(2025y / 1 / 2),
                                            day(2025y / 1 / 3)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& d = docs[i];
    EXPECT_EQ(d.id, i + 1);
    EXPECT_EQ(d.name, names[i]);
    EXPECT_EQ(d.content_type, "text/plain");
    EXPECT_EQ(d.updated_at, times[i]);
    // u'1' + i gives the characters 1, 2 and 3, so document 2 belongs to fake-chat-2.
    EXPECT_EQ(d.associated_chat_session_id, u"fake-chat-" + wstring(1, u'1' + i));
    EXPECT_EQ(d.size_bytes, std::string(contents[i]).size());
    EXPECT_EQ(outcome<cloud_client::bytes>([&](auto cb) { return fake.load_document(i + 1, cb); }),
              contents[i]);
  }
  // Ties the dates to a plain count: 1735689600 seconds is 2025-01-01 00:00 UTC, so a wrong day()
  // would show here.
  EXPECT_EQ(times[0].time_since_epoch(), 1735689600s);
}

// The standard alphabet, padding included; enough to read the icons back.
std::string from_base64(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // bits collects six bits a character and count says how many of them are still unwritten. For
  // "PH", P is 15 and H is 7, so bits is 15 * 64 + 7 = 967 with count 12; shifting right by 4
  // gives 60, which is '<', and 4 bits wait for the next character. Old bits run off the top of
  // the unsigned value, where they no longer matter.
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto v = alphabet.find(c);
    // This marker cannot match the svg pattern, so a bad character fails the icon test with the
    // marker shown.
    if (v == std::string::npos) return "<not base64>";
    bits = bits << 6 | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

// Checks the three seed actions as text, then decodes each icon and matches it against one
// pattern. The pattern's only group captures the path data, which must differ between neighbouring
// icons.
TEST_F(fake_cloud_client_test, seed_actions_carry_their_svg_icons) {
  const auto actions =
      value<std::vector<cloud_client::user_action>>([&](auto cb) { return fake.list_actions(cb); });
  EXPECT_EQ(text_of(actions),
            "[1 Check Grammar / Check grammar in text | 2 Improve Text / Improve text | "
            "3 Enrich Text / Enrich text]");
  std::vector<std::string> paths;
  for (const auto& a : actions) {
    SCOPED_TRACE(a.id);
    ASSERT_TRUE(a.data.is_object());
    // Exact sizes on both levels: icon is the only member of data, and format and base64 are the
    // only members of icon.
    EXPECT_EQ(a.data.size(), 1u);
    const auto& icon = a.data.at("icon");
    EXPECT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon.at("format"), "svg");
    const std::string b64 = icon.at("base64").get<std::string>();
    // Padded base64 comes in groups of four characters; the decoder does not check this itself.
    EXPECT_EQ(b64.size() % 4, 0u);
    const std::string svg = from_base64(b64);
    // 20 by 20 pixels on the 960-unit grid, one path in the one colour.
    const std::regex shape(
        R"re(<svg xmlns="http://www\.w3\.org/2000/svg" width="20" height="20" viewBox="0 -960 960 960"><path fill="#007ACC" fill-rule="evenodd" d="([^"]+)"/></svg>)re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(svg, m, shape)) << svg;
    paths.push_back(m[1]);
  }
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_NE(paths[1], paths[2]);
}

// get_me and try_get_me have to describe the same user, so the checks run twice, form 0 with the
// first and form 1 with the second. Without settings or usage the reply holds a null, epoch times
// and zero counters.
TEST_F(fake_cloud_client_test, demo_user_is_signed_in_with_no_settings_or_usage) {
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form);
    cloud_client::user_info u;
    if (form == 0) {
      u = value<cloud_client::user_info>([&](auto cb) { return fake.get_me(cb); });
    } else {
      const auto r =
          value<cloud_client::try_get_me_result>([&](auto cb) { return fake.try_get_me(cb); });
      EXPECT_EQ(r.status, cloud_client::try_get_me_result::status_code::ok);
      u = r.info;
    }
    EXPECT_EQ(u.id, 1);
    EXPECT_EQ(u.email, u"demo@penlark.invalid");
    EXPECT_EQ(u.name, u"Demo User");
    EXPECT_EQ(u.provider, u"email");
    EXPECT_EQ(u.role, u"user");
    EXPECT_TRUE(u.email_verified);
    EXPECT_TRUE(u.settings.is_null());
    EXPECT_EQ(u.period_from, cloud_client::time_point{});
    EXPECT_EQ(u.period_to, cloud_client::time_point{});
    for (const auto* c : {&u.ai_requests, &u.tokens, &u.document_storage})
      EXPECT_TRUE(c->used == 0 && c->limit == 0 && c->remaining == 0);
    EXPECT_TRUE(u.plan.empty());
  }
}

// Ids come from one sequence for all three kinds: the document takes 10, the chat 11, the action
// 12. The batch in between takes none, so the next chat is 13.
TEST_F(fake_cloud_client_test, documents_chats_and_actions_share_one_counter_from_ten) {
  EXPECT_EQ(outcome<cloud_client::document>(
                [&](auto cb) { return fake.create_document(u"n", {}, "text/plain", cb); }),
            "10 n text/plain 0 no chat");
  EXPECT_EQ(outcome<wstring>([&](auto cb) { return fake.create_chat(cb); }), "fake-chat-11");
  EXPECT_EQ(outcome<cloud_client::user_action>([&](auto cb) {
              // The 99 passed in is ignored; the reply carries 12 from the counter.
              return fake.create_action({99, u"a", u"p", nullptr}, cb);
            }),
            "12 a / p");
  // A batch keeps the ids it is given and does not move the counter.
  EXPECT_EQ(outcome<std::vector<cloud_client::user_action>>([&](auto cb) {
              return fake.update_actions_batch({{500, u"b", u"q", nullptr}}, cb);
            }),
            "[500 b / q]");
  EXPECT_EQ(outcome<wstring>([&](auto cb) { return fake.create_chat(cb); }), "fake-chat-13");
}

// Every operation's reply, each checked to arrive once on a later turn and never inside
// the call. Rows run in order on one client; the failures use ids no document or action has.
TEST_F(fake_cloud_client_test, every_operation_answers_on_a_later_turn) {
  using json = nlohmann::json;
  using tools = cloud_client::tools_message_response;
  using chat_log = std::vector<cloud_client::chat_message>;
  // array() makes this an empty array; a default-constructed value would be null.
  const nlohmann::ordered_json no_tools = nlohmann::ordered_json::array();
  const auto mode = cloud_client::access_mode::read;
  // run is stored, not called, while the table is built. The calls happen one by one in the loop
  // at the end, which is what lets a row depend on the rows above it.
  struct row {
    const char* operation;
    std::function<std::string()> run;
    std::string expected;
  };
  // Rows that belong together: the reset after the recovery request must name the address from
  // that request, both user reads follow the rename, list_actions follows the update of 2 and the
  // deletion of 1, and get_documents comes after the failing document calls. Moving one of these
  // changes what it should expect.
  const row rows[] = {
      {"send_chat_message",
       [&] {
         return outcome<wstring>([&](auto cb) { return fake.send_chat_message(u"c", u"t", cb); });
       },
       "This is a fake AI response. In a real session I would analyze your text and provide "
       "helpful suggestions."},
      {"send_tools_message",
       [&] {
         return outcome<tools>(
             [&](auto cb) { return fake.send_tools_message(u"c", u"t", mode, cb); });
       },
       "message This is a fake tools response."},
      {"send_tools_result",
       [&] {
         return outcome<tools>(
             [&](auto cb) { return fake.send_tools_result(u"c", "id", u"n", u"o", mode, cb); });
       },
       "message Tool result acknowledged by fake client."},
      {"send_ex_message",
       [&] {
         return outcome<tools>(
             [&](auto cb) { return fake.send_ex_message(u"c", u"t", u"i", no_tools, true, cb); });
       },
       "message This is a fake ex-message response."},
      {"send_ex_result",
       [&] {
         return outcome<tools>([&](auto cb) {
           return fake.send_ex_result(u"c", "id", u"n", u"o", u"i", no_tools, cb);
         });
       },
       "message Tool result acknowledged by fake ex client."},
      {"get_chat_log of an unknown chat",
       [&] { return outcome<chat_log>([&](auto cb) { return fake.get_chat_log(u"never", cb); }); },
       "[user: Hello, can you help me edit this document? | assistant: Of course! I am your fake "
       "AI assistant. What would you like to do?]"},
      {"delete_chat",
       [&] { return outcome<bool>([&](auto cb) { return fake.delete_chat(u"c", cb); }); }, "true"},
      {"save_user_settings",
       [&] {
         return outcome<json>([&](auto cb) {
           return fake.save_user_settings({{"version", 1}}, cb);
         });
       },
       R"({"version":1})"},
      {"register_user",
       [&] {
         return outcome<wstring>(
             [&](auto cb) { return fake.register_user(u"e", u"n", u"p", u"i", cb); });
       },
       "mock-tok-val-7305918264738291"},
      {"verify_email",
       [&] { return outcome<bool>([&](auto cb) { return fake.verify_email(u"x", cb); }); }, "true"},
      {"resend_verification_email",
       [&] { return outcome<bool>([&](auto cb) { return fake.resend_verification_email(cb); }); },
       "true"},
      {"reset_api_key",
       [&] { return outcome<wstring>([&](auto cb) { return fake.reset_api_key(cb); }); },
       "mock-tok-val-4826395017364852"},
      {"login",
       [&] {
         return outcome<std::optional<wstring>>(
             [&](auto cb) { return fake.login(u"anyone", u"anything", cb); });
       },
       "key mock-tok-val-entry5829374615283"},
      {"oauth_exchange",
       [&] {
         return outcome<cloud_client::oauth_credentials>(
             [&](auto cb) { return fake.oauth_exchange(u"code", cb); });
       },
       "login google.user@penlark.invalid key mock-tok-val-grant6142837592648"},
      {"link_oauth_identity",
       [&] { return outcome<bool>([&](auto cb) { return fake.link_oauth_identity(u"c", cb); }); },
       "true"},
      {"logout", [&] { return outcome<bool>([&](auto cb) { return fake.logout(cb); }); }, "true"},
      {"reset_password before any recovery",
       [&] {
         // No recovery was requested on this client yet, so the reply succeeds without naming a
         // login.
         return outcome<cloud_client::password_reset_result>(
             [&](auto cb) { return fake.reset_password(u"c", u"p", cb); });
       },
       "status 0 login  key mock-tok-val-renew3958271640583"},
      {"request_password_recovery",
       [&] {
         return outcome<bool>(
             [&](auto cb) { return fake.request_password_recovery(u"lost@penlark.invalid", cb); });
       },
       "true"},
      {"reset_password after a recovery",
       [&] {
         // The same call as before the request; only the login differs, taken from the address
         // that the recovery row left in the client.
         return outcome<cloud_client::password_reset_result>(
             [&](auto cb) { return fake.reset_password(u"c", u"p", cb); });
       },
       "status 0 login lost@penlark.invalid key mock-tok-val-renew3958271640583"},
      {"change_password",
       [&] { return outcome<bool>([&](auto cb) { return fake.change_password(u"p", cb); }); },
       "true"},
      {"update_user_info",
       [&] {
         return outcome<cloud_client::user_info>(
             [&](auto cb) { return fake.update_user_info({u"Renamed"}, cb); });
       },
       "user 1 Renamed"},
      {"get_me after the rename",
       [&] { return outcome<cloud_client::user_info>([&](auto cb) { return fake.get_me(cb); }); },
       "user 1 Renamed"},
      {"try_get_me after the rename",
       [&] {
         return outcome<cloud_client::try_get_me_result>(
             [&](auto cb) { return fake.try_get_me(cb); });
       },
       "status 0 user 1 Renamed"},
      {"update_action",
       [&] {
         return outcome<cloud_client::user_action>([&](auto cb) {
           // The id picks the action to change. Name and prompt are replaced, and list_actions
           // further down shows the new ones in the old place.
           return fake.update_action({2, u"Better", u"Improve more", {{"k", 1}}}, cb);
         });
       },
       "2 Better / Improve more"},
      {"update_action of an unknown id",
       [&] {
         // Updating an unknown id is an error, while deleting one, a few rows below, answers true.
         return outcome<cloud_client::user_action>([&](auto cb) {
           return fake.update_action({77, u"x", u"y", nullptr}, cb);
         });
       },
       "error Action not found"},
      {"delete_action",
       [&] { return outcome<bool>([&](auto cb) { return fake.delete_action(1, cb); }); }, "true"},
      {"delete_action of an unknown id",
       [&] { return outcome<bool>([&](auto cb) { return fake.delete_action(77, cb); }); }, "true"},
      {"list_actions after the changes",
       [&] {
         return outcome<std::vector<cloud_client::user_action>>(
             [&](auto cb) { return fake.list_actions(cb); });
       },
       "[2 Better / Improve more | 3 Enrich Text / Enrich text]"},
      {"execute_action quotes a short text whole",
       [&] {
         // The action id is not looked up, 999 being none of the seeds, and the dots do not mean a
         // cut: they follow a text of exactly 40 units too.
         return outcome<wstring>(
             [&](auto cb) { return fake.execute_action(999, wstring(40, u'a'), cb); });
       },
       "[Fake action result for: " + std::string(40, 'a') + "...]"},
      {"execute_action quotes the first 40 units",
       [&] {
         // 42 units go in, and the last two, c and d, are missing from the reply.
         return outcome<wstring>(
             [&](auto cb) { return fake.execute_action(1, wstring(40, u'b') + u"cd", cb); });
       },
       "[Fake action result for: " + std::string(40, 'b') + "...]"},
      {"load_document of an unknown id",
       [&] {
         return outcome<cloud_client::bytes>([&](auto cb) { return fake.load_document(77, cb); });
       },
       "error Document not found"},
      {"save_document of an unknown id",
       [&] {
         return outcome<cloud_client::document>(
             [&](auto cb) { return fake.save_document(77, u"n", {}, "text/plain", cb); });
       },
       "error Document not found"},
      {"update_document of an unknown id",
       [&] {
         return outcome<cloud_client::document>(
             [&](auto cb) { return fake.update_document(77, u"n", std::nullopt, cb); });
       },
       "error Document not found"},
      {"delete_document of an unknown id",
       [&] { return outcome<bool>([&](auto cb) { return fake.delete_document(77, cb); }); },
       "true"},
      {"get_documents unchanged by the failures",
       [&] {
         // Sizes, names and chats are still those of the seeds, so neither the failed save and
         // update nor deleting 77 touched the list.
         return outcome<std::vector<cloud_client::document>>(
             [&](auto cb) { return fake.get_documents(cb); });
       },
       "[1 Welcome Document text/plain 57 fake-chat-1 | 2 Sample Notes text/plain 39 fake-chat-2 | "
       "3 Project Ideas text/plain 69 fake-chat-3]"},
  };
  for (const row& r : rows) {
    // Names the row, since a failed check inside outcome() would otherwise point at a line that
    // all rows share.
    SCOPED_TRACE(r.operation);
    EXPECT_EQ(r.run(), r.expected);
  }
}

TEST_F(fake_cloud_client_test, url_set_user_and_key_answer_at_once) {
  EXPECT_EQ(fake.url(), u"fake://cloud.penlark.invalid/api");
  fake.set_url(u"https://cloud.penlark.example/api");
  fake.set_user(u"someone");
  fake.set_api_key(u"secret");
  EXPECT_EQ(fake.url(), u"https://cloud.penlark.example/api");
  // The setters post nothing: their effect is there as soon as they return, with no turn of the
  // loop.
  EXPECT_EQ(loop.time->pending(), 0u);
}

// Three changes are made before the loop runs, then the list is read back. Saving and updating
// leave updated_at as it was; only the new document gets the current time.
TEST_F(fake_cloud_client_test, document_changes_keep_the_updated_time) {
  const auto before = documents();
  auto cb = [](const auto&) {};
  const auto t0 = system_clock::now();
  // save_document takes no chat id, so document 1 keeps fake-chat-1 while its name, type and size
  // change. update_document takes no content, so document 2 keeps its type and its 39 bytes.
  auto h1 = fake.save_document(1, u"Saved", {'x'}, "text/markdown", cb);
  auto h2 = fake.update_document(2, u"Renamed", u"chat-9", cb);
  auto h3 = fake.create_document(u"Fresh", {'a', 'b'}, "text/plain", cb);
  loop.run_pending();
  const auto after = documents();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(text_of(after[0]), "1 Saved text/markdown 1 fake-chat-1");
  EXPECT_EQ(after[0].updated_at, before[0].updated_at);
  EXPECT_EQ(text_of(after[1]), "2 Renamed text/plain 39 chat-9");
  EXPECT_EQ(after[1].updated_at, before[1].updated_at);
  EXPECT_EQ(text_of(after[3]), "10 Fresh text/plain 2 no chat");
  // The clock's own tick differs between platforms, so both bounds are cast to nanoseconds before
  // comparing. The new document's time has to lie between the reading taken before the call and
  // one taken now.
  EXPECT_GE(after[3].updated_at, time_point_cast<nanoseconds>(t0));
  EXPECT_LE(after[3].updated_at, time_point_cast<nanoseconds>(system_clock::now()));
}

// nullopt means leave as it is. The steps build on each other: the chat set in the second call
// must survive the third, which changes only the name.
TEST_F(fake_cloud_client_test, update_document_changes_only_what_is_given) {
  auto cb = [](const auto&) {};
  auto h = fake.create_document(u"Plain", {}, "text/plain", cb);
  loop.run_pending();
  EXPECT_EQ(outcome<cloud_client::document>(
                [&](auto c) { return fake.update_document(10, std::nullopt, std::nullopt, c); }),
            "10 Plain text/plain 0 no chat");
  EXPECT_EQ(outcome<cloud_client::document>(
                [&](auto c) { return fake.update_document(10, std::nullopt, u"chat-x", c); }),
            "10 Plain text/plain 0 chat-x");
  EXPECT_EQ(outcome<cloud_client::document>(
                [&](auto c) { return fake.update_document(10, u"Named", std::nullopt, c); }),
            "10 Named text/plain 0 chat-x");
}

// Each call changes the client before it returns; the handle governs the reply alone. All three
// handles are dropped at once, so no callback runs, yet document 10 exists and document 3 is gone.
TEST_F(fake_cloud_client_test, a_dropped_reply_still_leaves_its_change) {
  int calls = 0;
  auto cb = [&](const auto&) { ++calls; };
  fake.create_document(u"Dropped", {}, "text/plain", cb);  // handle dropped at once
  fake.delete_document(3, cb);
  fake.create_chat(cb);
  loop.run_pending();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(text_of(documents()),
            "[1 Welcome Document text/plain 57 fake-chat-1 | 2 Sample Notes text/plain 39 "
            "fake-chat-2 | 10 Dropped text/plain 0 no chat]");
  // The dropped document took 10 and the dropped chat 11, so this one is 12.
  EXPECT_EQ(outcome<wstring>([&](auto c) { return fake.create_chat(c); }), "fake-chat-12");
}

// The load is asked for first, and the save comes before the loop has run. The load still delivers
// the old text, so its reply was fixed at the call; a load started afterwards gives the saved
// bytes.
TEST_F(fake_cloud_client_test, replies_hold_the_state_at_the_call) {
  std::string loaded;
  auto h = fake.load_document(2, [&](const varnex::async::async_result<cloud_client::bytes>& r) {
    loaded = text_of(r.value());
  });
  auto h2 = fake.save_document(2, u"Sample Notes", {'n', 'e', 'w'}, "text/plain", [](auto&) {});
  loop.run_pending();
  EXPECT_EQ(loaded, "Sample notes content.\n\nLine 2.\nLine 3.\n");
  EXPECT_EQ(outcome<cloud_client::bytes>([&](auto c) { return fake.load_document(2, c); }), "new");
}

// A batch replaces the whole list instead of merging into it: with nothing passed in, the three
// seed actions disappear.
TEST_F(fake_cloud_client_test, an_empty_batch_leaves_no_actions) {
  EXPECT_EQ(outcome<std::vector<cloud_client::user_action>>(
                [&](auto c) { return fake.update_actions_batch({}, c); }),
            "[]");
  EXPECT_EQ(
      outcome<std::vector<cloud_client::user_action>>([&](auto c) { return fake.list_actions(c); }),
      "[]");
}

// The loop and both handles are declared outside the block, so only the client is gone when the
// replies run. They must therefore carry their own data and not read it from the client.
TEST(fake_cloud_client_lifetime, a_pending_reply_runs_after_the_client_is_gone) {
  varnex::test::virtual_event_loop loop;
  std::vector<std::string> got;
  varnex::net::cloud_client::handle h1, h2;
  {
    fake_cloud_client fake(loop.queue);
    h1 = fake.get_chat_log(u"fake-chat-1",
                           [&](const auto& r) { got.push_back(text_of(r.value())); });
    h2 = fake.load_document(1,
                            [&](const auto& r) { got.push_back(text_of(r.value()).substr(0, 7)); });
  }
  loop.run_pending();
  // ElementsAre also fixes the order: replies arrive in the order of the calls.
  EXPECT_THAT(got, ElementsAre(testing::StartsWith("[user: Hello"), "Welcome"));
}

}  // namespace
