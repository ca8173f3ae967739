// What each operation of the REST cloud client sends: method, full URL, the exact header set
// and the exact body bytes, over the recording back end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "cloud_test_support.h"
#include "net/http_cloud_operations.h"

namespace rest = varnex::net::rest;
using nlohmann::json;
using nlohmann::ordered_json;
using varnex::wstring;
using varnex::async::async_result;
using varnex::async::operation_handle;
using varnex::net::http_cloud_client;
using varnex::net::http_headers;
using varnex::net::http_request_type;
using varnex::test::cloud;
using varnex::test::is_uuid;
using varnex::test::recorded_cloud_test;

namespace {

// Turns an outcome of type T into nothing, because these tests look at what was sent and not at
// the reply. T appears in no parameter, so each caller must name it, and it has to match the
// result type of the operation it is passed to.
template <typename T>
cloud::callback<T> ignored() {
  return [](const async_result<T>&) {};
}

// Maps the enum to the text used in the golden rows, so that a mismatch prints as a readable word.
// There is no default case, which lets a compiler warn when an enumerator is added but not handled
// here.
const char* method_name(http_request_type method) {
  switch (method) {
    case http_request_type::get:
      return "GET";
    case http_request_type::post:
      return "POST";
    case http_request_type::put:
      return "PUT";
    case http_request_type::patch:
      return "PATCH";
    case http_request_type::delete_:
      return "DELETE";
  }
  // Reached only for a value outside the listed enumerators. No golden row uses "?", so such a
  // method fails the comparison instead of passing unnoticed.
  return "?";
}

const std::string base = "https://cloud.penlark.example/api/";

// The login holds a non-ASCII letter, written here as its two UTF-8 bytes, so each row with an
// identity also checks how the header value is encoded.
const http_headers identity = {{"X-User-Key", "key-1"},
                               {"X-User-Login", "j\xc3\xb6rg@example.com"}};
const http_headers json_only = {{"Content-Type", "application/json"}};

// Takes the first set by value, so the shared constant passed in stays unchanged. The sets
// combined in this file have no header name in common, so the result does not depend on how insert
// treats a duplicate.
http_headers with(http_headers headers, const http_headers& more) {
  headers.insert(more.begin(), more.end());
  return headers;
}

// These constants are built at run time from the ones above. Within one source file such
// initialisation follows the order of definition, so moving this line above identity or json_only
// would read an empty set.
const http_headers post = with(identity, json_only);
// "<uuid>" is the mark that normalise puts in place of the real id. The header comparison
// therefore still proves that an id was sent, although its value differs on each run.
const http_headers post_with_id = with(post, {{"Request-Id", "<uuid>"}});
const http_headers identity_with_id = with(identity, {{"Request-Id", "<uuid>"}});
const http_headers multipart =
    with(identity, {{"Content-Type", "multipart/form-data; boundary=<boundary>"}});

// A tool list whose keys are not in sorted order, so a sorted write would show.
ordered_json tool_definitions() {
  // ordered_json keeps insertion order, so the assignments below fix the order in the expected
  // text. A sorted write would put "name" ahead of "type" and no longer match tools_text.
  ordered_json parameters;
  parameters["type"] = "object";
  // An explicit empty object is written as {}. A default-constructed value would be written as
  // null.
  parameters["properties"] = ordered_json::object();
  ordered_json tool;
  tool["type"] = "function";
  tool["name"] = "read";
  tool["parameters"] = parameters;
  // array() is spelled out because a brace list with a single JSON element can be read as a copy
  // of that element instead of an array of one.
  return ordered_json::array({tool});
}

// The text tool_definitions() must produce when nested one level deep with an indent of four. The
// opening bracket follows "tools": on the same line and so has no indent, while the closing one
// has four spaces. Change the two together.
const char* const tools_text = R"([
        {
            "type": "function",
            "name": "read",
            "parameters": {
                "type": "object",
                "properties": {}
            }
        }
    ])";

// A string_view carries its length, so a std::string holding NUL bytes comes through whole. A bare
// literal would be cut at its first NUL.
cloud::bytes bytes_of(std::string_view text) {
  return cloud::bytes(text.begin(), text.end());
}

// Builds an action with fixed texts, so rows differ only in id and data. The id never shows in an
// expected body: update_action puts it in the path, and create_action does not send it at all.
cloud::user_action action(std::int32_t id, json data) {
  return {id, u"K\u00fcrzen", u"Make it shorter", std::move(data)};
}

// One row of the table: how to start an operation and the request it must produce. The starter
// receives the client as an argument, so the table can be built without one.
struct golden {
  const char* operation;
  std::function<operation_handle(http_cloud_client&)> start;
  const char* method;
  std::string url;
  http_headers headers;  // a fresh request id shows as <uuid>, a fresh boundary as <boundary>
  std::string body;
};

// Expected upload body for the two-byte content "hi". The name goes in twice exactly as given, so
// this fits only names without a quote, CR or LF, which the client escapes in the filename
// parameter.
std::string upload_body(const std::string& name) {
  return "--<boundary>\r\n"
         "Content-Disposition: form-data; name=\"name\"\r\n\r\n" +
         name +
         "\r\n"
         "--<boundary>\r\n"
         "Content-Disposition: form-data; name=\"file\"; filename=\"" +
         name +
         "\"\r\n"
         "Content-Type: text/plain\r\n\r\n"
         "hi\r\n"
         "--<boundary>--\r\n";
}

// Bodies come in three styles, and the rows pin which operation uses which. Most are indented by
// four with sorted keys, the settings are compact with sorted keys, and the message_ex bodies are
// indented but keep a fixed, unsorted key order. An empty string means that no body is sent.
std::vector<golden> golden_requests() {
  using c = http_cloud_client;
  return {
      // Sign-in and account.
      {"login",
       [](c& x) {
         return x.login(u"ann@example.com", u"pa\"ss w\u00f6rd", ignored<std::optional<wstring>>());
       },
       "POST", base + "api/auth/login", json_only,
       "{\n    \"email\": \"ann@example.com\",\n    \"password\": \"pa\\\"ss w\xc3\xb6rd\"\n}"},
      {"register_user without invite",
       [](c& x) {
         // An empty invite drops the "invite_id" key altogether; it is not sent as an empty
         // string.
         return x.register_user(u"ann@example.com", u"Ann", u"secret", u"", ignored<wstring>());
       },
       "POST", base + "api/auth/register", json_only,
       "{\n    \"email\": \"ann@example.com\",\n    \"name\": \"Ann\",\n"
       "    \"password\": \"secret\"\n}"},
      {"register_user with invite",
       [](c& x) {
         // With an invite the key appears between "email" and "name", its place in sorted order.
         return x.register_user(u"ann@example.com", u"Ann", u"secret", u"INV-1",
                                ignored<wstring>());
       },
       "POST", base + "api/auth/register", json_only,
       "{\n    \"email\": \"ann@example.com\",\n    \"invite_id\": \"INV-1\",\n"
       "    \"name\": \"Ann\",\n    \"password\": \"secret\"\n}"},
      {"verify_email", [](c& x) { return x.verify_email(u"123456", ignored<bool>()); }, "POST",
       base + "api/auth/verify-email", post, "{\n    \"code\": \"123456\"\n}"},
      {"resend_verification_email",
       [](c& x) { return x.resend_verification_email(ignored<bool>()); }, "POST",
       base + "api/auth/verification-email/resend", post, ""},
      {"reset_api_key", [](c& x) { return x.reset_api_key(ignored<wstring>()); }, "POST",
       base + "api/auth/reset-key", post_with_id, ""},
      {"oauth_exchange",
       [](c& x) { return x.oauth_exchange(u"123456", ignored<cloud::oauth_credentials>()); },
       "POST", base + "api/auth/oauth/google/exchange", json_only,
       "{\n    \"code\": \"123456\"\n}"},
      {"link_oauth_identity",
       [](c& x) { return x.link_oauth_identity(u"123456", ignored<bool>()); }, "POST",
       base + "api/me/oauth-identities/google/exchange", post, "{\n    \"code\": \"123456\"\n}"},
      {"logout", [](c& x) { return x.logout(ignored<bool>()); }, "POST", base + "api/auth/logout",
       json_only, ""},
      {"request_password_recovery",
       [](c& x) { return x.request_password_recovery(u"ann@example.com", ignored<bool>()); },
       "POST", base + "api/auth/password-recovery/request", json_only,
       "{\n    \"email\": \"ann@example.com\"\n}"},
      {"reset_password",
       [](c& x) {
         return x.reset_password(u"R-1", u"new one", ignored<cloud::password_reset_result>());
       },
       "POST", base + "api/auth/password-recovery/reset", json_only,
       "{\n    \"code\": \"R-1\",\n    \"password\": \"new one\"\n}"},
      {"change_password", [](c& x) { return x.change_password(u"new one", ignored<bool>()); },
       "POST", base + "api/auth/password", post, "{\n    \"password\": \"new one\"\n}"},

      // The current user.
      {"get_me", [](c& x) { return x.get_me(ignored<cloud::user_info>()); }, "GET", base + "api/me",
       identity, ""},
      {"try_get_me", [](c& x) { return x.try_get_me(ignored<cloud::try_get_me_result>()); }, "GET",
       base + "api/me", identity, ""},
      {"update_user_info",
       [](c& x) { return x.update_user_info({u"Zo\u00eb"}, ignored<cloud::user_info>()); }, "PATCH",
       base + "api/me", post, "{\n    \"name\": \"Zo\xc3\xab\"\n}"},
      {"update_user_info with an empty name",
       [](c& x) { return x.update_user_info({u""}, ignored<cloud::user_info>()); }, "PATCH",
       base + "api/me", post, "{\n    \"name\": \"\"\n}"},
      {"save_user_settings",
       [](c& x) {
         // The keys are given as version, actions and expected as actions, version, with no white
         // space. This is the compact, sorted form.
         return x.save_user_settings(json::parse(R"({"version":1,"actions":[]})"), ignored<json>());
       },
       "PUT", base + "api/me/settings", post, R"({"actions":[],"version":1})"},
      {"save_user_settings with text",
       [](c& x) {
         return x.save_user_settings(json::parse(R"({"b":{"z":1,"a":"\u00e9"},"a":[true]})"),
                                     ignored<json>());
       },
       "PUT", base + "api/me/settings", post, "{\"a\":[true],\"b\":{\"a\":\"\xc3\xa9\",\"z\":1}}"},

      // Chats.
      {"create_chat", [](c& x) { return x.create_chat(ignored<wstring>()); }, "POST",
       base + "api/chat", identity, ""},
      {"send_chat_message",
       [](c& x) { return x.send_chat_message(u"c-1", u"Gr\u00fc\u00dfe", ignored<wstring>()); },
       "POST", base + "api/chat/c-1/message", post_with_id,
       "{\n    \"text\": \"Gr\xc3\xbc\xc3\x9f"
       "e\"\n}"},
      {"get_chat_log",
       [](c& x) { return x.get_chat_log(u"c-1", ignored<std::vector<cloud::chat_message>>()); },
       "GET", base + "api/chat/c-1/log", identity, ""},

      // Tool-calling messages.
      {"send_tools_message",
       [](c& x) {
         // The text travels as a single item with the role "user", and the access mode is sent as
         // a word.
         return x.send_tools_message(u"c-1", u"hi", cloud::access_mode::read,
                                     ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message/tools", post_with_id, R"({
    "access_mode": "read",
    "items": [
        {
            "content": "hi",
            "role": "user",
            "type": "message"
        }
    ]
})"},
      {"send_tools_message without access",
       [](c& x) {
         // Neither the empty text nor the mode none is left out: the item is still sent with
         // "content": "" and the mode as "none".
         return x.send_tools_message(u"c-1", u"", cloud::access_mode::none,
                                     ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message/tools", post_with_id, R"({
    "access_mode": "none",
    "items": [
        {
            "content": "",
            "role": "user",
            "type": "message"
        }
    ]
})"},
      {"send_tools_result",
       [](c& x) {
         // The expected text is a raw string, so its \n is a backslash and a letter, which is the
         // JSON escape for the line feed in the tool output. The item has no role, and its keys
         // are sorted, unlike those of send_ex_result.
         return x.send_tools_result(u"c-1", "call-9", u"get_text", u"line one\nline two",
                                    cloud::access_mode::write,
                                    ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message/tools", post_with_id, R"({
    "access_mode": "write",
    "items": [
        {
            "callId": "call-9",
            "content": "line one\nline two",
            "toolName": "get_text",
            "type": "tool_result"
        }
    ]
})"},
      {"send_ex_message",
       [](c& x) {
         // Here the keys follow a fixed order, text, instructions, tools, useConversationContext,
         // and the tool definitions keep the order the caller gave them. Empty instructions are
         // sent as "" and not dropped.
         return x.send_ex_message(u"c-1", u"hi", u"", tool_definitions(), false,
                                  ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message_ex", post_with_id,
       std::string("{\n    \"text\": \"hi\",\n    \"instructions\": \"\",\n    \"tools\": ") +
           tools_text + ",\n    \"useConversationContext\": false\n}"},
      {"send_ex_message with context",
       [](c& x) {
         // An empty tool list is still sent, as [], and the flag follows the last argument.
         return x.send_ex_message(u"c-1", u"hi", u"Be brief", ordered_json::array(), true,
                                  ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message_ex", post_with_id,
       "{\n    \"text\": \"hi\",\n    \"instructions\": \"Be brief\",\n    \"tools\": [],\n"
       "    \"useConversationContext\": true\n}"},
      {"send_ex_result",
       [](c& x) {
         // Goes to the same path as send_ex_message but with another shape: "items" takes the
         // place of "text", and useConversationContext is absent. The item's keys start with
         // "type", so a sorted write would fail here.
         return x.send_ex_result(u"c-1", "call-9", u"read", u"the text", u"Be brief",
                                 tool_definitions(), ignored<cloud::tools_message_response>());
       },
       "POST", base + "api/chat/c-1/message_ex", post_with_id,
       std::string("{\n    \"instructions\": \"Be brief\",\n    \"tools\": ") + tools_text +
           R"(,
    "items": [
        {
            "type": "tool_result",
            "callId": "call-9",
            "toolName": "read",
            "content": "the text"
        }
    ]
})"},

      // Text actions.
      {"create_action",
       [](c& x) { return x.create_action(action(5, nullptr), ignored<cloud::user_action>()); },
       "POST", base + "api/actions", post_with_id,
       "{\n    \"data\": null,\n    \"name\": \"K\xc3\xbcrzen\",\n"
       "    \"prompt\": \"Make it shorter\"\n}"},
      {"create_action with empty data",
       [](c& x) {
         // An empty object as data goes out as null, just like nullptr in the row above. The next
         // row shows the limit of that rule: an empty string is kept as "".
         return x.create_action(action(5, json::object()), ignored<cloud::user_action>());
       },
       "POST", base + "api/actions", post_with_id,
       "{\n    \"data\": null,\n    \"name\": \"K\xc3\xbcrzen\",\n"
       "    \"prompt\": \"Make it shorter\"\n}"},
      {"create_action with an empty string as data",
       [](c& x) { return x.create_action(action(5, ""), ignored<cloud::user_action>()); }, "POST",
       base + "api/actions", post_with_id,
       "{\n    \"data\": \"\",\n    \"name\": \"K\xc3\xbcrzen\",\n"
       "    \"prompt\": \"Make it shorter\"\n}"},
      {"list_actions",
       [](c& x) { return x.list_actions(ignored<std::vector<cloud::user_action>>()); }, "GET",
       base + "api/actions", identity, ""},
      {"update_action",
       [](c& x) {
         // An empty array also becomes null. The id 7 is seen in the path and not in the body.
         return x.update_action(action(7, json::array()), ignored<cloud::user_action>());
       },
       "PUT", base + "api/actions/7", post_with_id,
       "{\n    \"data\": null,\n    \"name\": \"K\xc3\xbcrzen\",\n"
       "    \"prompt\": \"Make it shorter\"\n}"},
      {"update_action with data and a negative id",
       [](c& x) {
         // Data with content is passed on in full, with its keys sorted at each level, so "icon"
         // comes before "shortcut". A negative id is written with its sign, as "/-3".
         return x.update_action(
             action(-3, json::parse(R"({"shortcut":"Ctrl+K","icon":{"format":"png"}})")),
             ignored<cloud::user_action>());
       },
       "PUT", base + "api/actions/-3", post_with_id, R"({
    "data": {
        "icon": {
            "format": "png"
        },
        "shortcut": "Ctrl+K"
    },
    "name": "Kürzen",
    "prompt": "Make it shorter"
})"},
      {"update_actions_batch",
       [](c& x) {
         // The entries keep the order of the list, 9 before 1, and carry data, name and prompt but
         // no id. A bare number is valid data and stays 3.
         return x.update_actions_batch({action(9, nullptr), {1, u"B", u"P", 3}},
                                       ignored<std::vector<cloud::user_action>>());
       },
       "PUT", base + "api/actions/batch", post_with_id, R"({
    "actions": [
        {
            "data": null,
            "name": "Kürzen",
            "prompt": "Make it shorter"
        },
        {
            "data": 3,
            "name": "B",
            "prompt": "P"
        }
    ]
})"},
      {"update_actions_batch of none",
       [](c& x) { return x.update_actions_batch({}, ignored<std::vector<cloud::user_action>>()); },
       "PUT", base + "api/actions/batch", post_with_id, "{\n    \"actions\": []\n}"},
      {"delete_action", [](c& x) { return x.delete_action(7, ignored<bool>()); }, "DELETE",
       base + "api/actions/7", identity_with_id, ""},
      {"execute_action",
       [](c& x) { return x.execute_action(-2147483647 - 1, u"some text", ignored<wstring>()); },
       "POST", base + "api/actions/-2147483648/execute", post_with_id,
       "{\n    \"text\": \"some text\"\n}"},

      // Documents.
      {"get_documents",
       [](c& x) { return x.get_documents(ignored<std::vector<cloud::document>>()); }, "GET",
       base + "api/documents", identity, ""},
      {"create_document",
       [](c& x) {
         // Multipart requests replace the JSON content type and, in these rows, carry no request
         // id. The boundary is new for each request, so the row holds its mark.
         return x.create_document(u"notes.txt", bytes_of("hi"), "text/plain",
                                  ignored<cloud::document>());
       },
       "POST", base + "api/documents", multipart, upload_body("notes.txt")},
      {"load_document", [](c& x) { return x.load_document(-3, ignored<cloud::bytes>()); }, "GET",
       base + "api/documents/-3/content", identity, ""},
      {"update_document with neither",
       [](c& x) {
         // The two optional fields behave differently when missing: the chat id is sent as an
         // explicit null, while the name is left out. The next two rows add them one at a time.
         return x.update_document(4, std::nullopt, std::nullopt, ignored<cloud::document>());
       },
       "PATCH", base + "api/documents/4", post, "{\n    \"associatedChatSessionId\": null\n}"},
      {"update_document with a name",
       [](c& x) { return x.update_document(4, u"Neu", std::nullopt, ignored<cloud::document>()); },
       "PATCH", base + "api/documents/4", post,
       "{\n    \"associatedChatSessionId\": null,\n    \"name\": \"Neu\"\n}"},
      {"update_document with both",
       [](c& x) { return x.update_document(4, u"Neu", u"c-1", ignored<cloud::document>()); },
       "PATCH", base + "api/documents/4", post,
       "{\n    \"associatedChatSessionId\": \"c-1\",\n    \"name\": \"Neu\"\n}"},
      {"save_document",
       [](c& x) {
         // The largest 32-bit id must be written in full. The body is the same as for
         // create_document; only the method and the path differ.
         return x.save_document(2147483647, u"notes.txt", bytes_of("hi"), "text/plain",
                                ignored<cloud::document>());
       },
       "PUT", base + "api/documents/2147483647", multipart, upload_body("notes.txt")},
      {"delete_document", [](c& x) { return x.delete_document(4, ignored<bool>()); }, "DELETE",
       base + "api/documents/4", identity, ""},
  };
}

// Replaces a request id and a multipart boundary with their marks after checking their form.
void normalise(http_headers& headers, std::string& body, std::set<std::string>& seen) {
  // A missing id is not reported here. It shows up later, when the caller compares the headers
  // with a row that expects "<uuid>", and an id that was not expected shows up the same way as an
  // extra header.
  if (auto it = headers.find("Request-Id"); it != headers.end()) {
    EXPECT_TRUE(is_uuid(it->second)) << it->second;
    // insert reports false in second when the value is already there. The caller owns the set, so
    // ids are compared across all the requests it passes through.
    EXPECT_TRUE(seen.insert(it->second).second) << "a request id came twice";
    it->second = "<uuid>";
  }
  const std::string prefix = "multipart/form-data; boundary=";
  if (auto it = headers.find("Content-Type");
      it != headers.end() && it->second.starts_with(prefix)) {
    // A copy, needed because the header value is overwritten below while the loop still searches
    // the body for the old boundary.
    const std::string boundary = it->second.substr(prefix.size());
    // 56 is the 20 characters of "----varnex-boundary-" plus the 36 of a UUID in text form. The
    // substr(20) below relies on the same split.
    EXPECT_EQ(boundary.size(), 56u);
    EXPECT_TRUE(boundary.starts_with("----varnex-boundary-")) << boundary;
    EXPECT_TRUE(is_uuid(boundary.substr(20))) << boundary;
    EXPECT_TRUE(seen.insert(boundary).second) << "a boundary came twice";
    it->second = prefix + "<boundary>";
    // A delimiter is two dashes followed by the boundary, which itself starts with four, so the
    // match begins at the third dash and "--<boundary>" remains. Searching again from the same
    // position is enough to end the loop, as the mark does not contain the boundary.
    for (std::size_t at = body.find(boundary); at != std::string::npos;
         at = body.find(boundary, at)) {
      body.replace(at, boundary.size(), "<boundary>");
    }
  }
}

}  // namespace

// All rows run against one client and one log, and fresh_values lives across them, so an id or
// boundary reused by two different operations is caught too.
TEST_F(recorded_cloud_test, every_operation_sends_its_golden_request) {
  std::set<std::string> fresh_values;
  for (const golden& row : golden_requests()) {
    // Adds the row's name to each failure below, since the line number alone is the same for the
    // whole table.
    SCOPED_TRACE(row.operation);
    // Taken before the start, so it is the position the new request will have in the log.
    const std::size_t index = log_->calls.size();
    handles_.push_back(row.start(cloud_));
    // Must be fatal, because the next line indexes the log. It also fails when an operation sends
    // two requests instead of one.
    ASSERT_EQ(log_->calls.size(), index + 1);
    // A copy, because normalise rewrites headers and body in place and the log should keep what
    // was really sent.
    auto call = log_->calls[index];
    EXPECT_STREQ(method_name(call.method), row.method);
    EXPECT_EQ(call.url, row.url);
    // Has to run before the two comparisons below, which expect marks and not the fresh values.
    normalise(call.headers, call.body, fresh_values);
    EXPECT_EQ(call.headers, row.headers);
    EXPECT_EQ(call.body, row.body);
  }
}

TEST_F(recorded_cloud_test, identity_and_url_are_taken_when_a_request_starts) {
  // The client adds its own slash before the path, so this URL leads to "/api//api/me" in the
  // check below. The host's non-ASCII letter is expected as UTF-8 bytes and not in an encoded
  // form.
  cloud_.set_url(u"https://h\u00e9.example/api/");  // a trailing slash is kept
  cloud_.set_user(u"");
  cloud_.set_api_key(u"");
  handles_.push_back(cloud_.get_me(ignored<cloud::user_info>()));
  // Changed after get_me has started. The first logged request must still show the empty values,
  // and only create_chat, started later, shows these.
  cloud_.set_user(u"ann");
  cloud_.set_api_key(u"k");
  // logout never sends the identity, whatever the client holds.
  handles_.push_back(cloud_.logout(ignored<bool>()));
  handles_.push_back(cloud_.create_chat(ignored<wstring>()));
  ASSERT_EQ(log_->calls.size(), 3u);
  EXPECT_EQ(log_->calls[0].url, "https://h\xc3\xa9.example/api//api/me");
  // An empty user or key does not remove its header; both are sent with empty values.
  EXPECT_EQ(log_->calls[0].headers, (http_headers{{"X-User-Key", ""}, {"X-User-Login", ""}}));
  EXPECT_EQ(log_->calls[1].headers, json_only);
  EXPECT_EQ(log_->calls[2].headers, (http_headers{{"X-User-Key", "k"}, {"X-User-Login", "ann"}}));
}

// Ids from server replies and the settings store cannot re-target a request: each is one
// percent-encoded path segment, while ordinary ids keep their wire form.
TEST_F(recorded_cloud_test, chat_ids_stay_one_path_segment) {
  using c = http_cloud_client;
  // Each entry pairs the path that follows the chat id with a starter for one operation. Tails
  // repeat because two operations can share a path and still build it separately, so both are
  // tried.
  const std::pair<const char*, std::function<operation_handle(c&, const wstring&)>> ops[] = {
      {"/message",
       [](c& x, const wstring& id) { return x.send_chat_message(id, u"hi", ignored<wstring>()); }},
      {"/log",
       [](c& x, const wstring& id) {
         return x.get_chat_log(id, ignored<std::vector<cloud::chat_message>>());
       }},
      {"/message/tools",
       [](c& x, const wstring& id) {
         return x.send_tools_message(id, u"hi", cloud::access_mode::read,
                                     ignored<cloud::tools_message_response>());
       }},
      {"/message/tools",
       [](c& x, const wstring& id) {
         return x.send_tools_result(id, "call", u"t", u"o", cloud::access_mode::read,
                                    ignored<cloud::tools_message_response>());
       }},
      {"/message_ex",
       [](c& x, const wstring& id) {
         return x.send_ex_message(id, u"hi", u"", ordered_json::array(), true,
                                  ignored<cloud::tools_message_response>());
       }},
      {"/message_ex",
       [](c& x, const wstring& id) {
         return x.send_ex_result(id, "call", u"t", u"o", u"", ordered_json::array(),
                                 ignored<cloud::tools_message_response>());
       }},
  };
  const std::pair<wstring, std::string> ids[] = {
      {u"6f1c2a9e-0b7d-4c1e-9a51-3f0e8d7c6b5a", "6f1c2a9e-0b7d-4c1e-9a51-3f0e8d7c6b5a"},
      {u"chat_01-AZ", "chat_01-AZ"},
      {u"", ""},  // not refused: two slashes in a row
      {u"../../auth/logout", "..%2F..%2Fauth%2Flogout"},
      {u"x/../../documents/3", "x%2F..%2F..%2Fdocuments%2F3"},
      {u"a?b#c%d", "a%3Fb%23c%25d"},
      {u"%2e%2e", "%252e%252e"},
      {u"\u00e9 \r\n", "%C3%A9%20%0D%0A"},
  };
  for (const auto& [tail, start] : ops) {
    for (const auto& [id, segment] : ids) {
      // The inner parentheses make a std::string first. tail is a plain pointer, and adding a
      // literal to it directly would not compile.
      SCOPED_TRACE(tail + (" for " + rest::to_utf8(id)));
      const std::size_t index = log_->calls.size();
      handles_.push_back(start(cloud_, id));
      ASSERT_EQ(log_->calls.size(), index + 1);
      // The whole URL is compared, so an id that added a path segment, a query or a fragment would
      // fail. Six operations with eight ids give 48 requests.
      EXPECT_EQ(log_->calls[index].url, base + "api/chat/" + segment + tail);
    }
  }
}

// Calls the body builder directly with a chosen boundary, so the result can be compared exactly,
// without the marks the other tests need.
TEST(http_cloud_multipart_test, body_byte_for_byte) {
  const std::string boundary = "----varnex-boundary-00000000-0000-4000-8000-000000000000";
  // A quote, CR and LF are escaped in the file name only; non-ASCII bytes stay as they are.
  const wstring name = u"a \"q\"\r\nb \u00e9\U0001F600.txt";
  // The same name in UTF-8. The last character is a surrogate pair in UTF-16 and has to come out
  // as one four-byte sequence, not as two separate halves.
  const std::string utf8_name = "a \"q\"\r\nb \xc3\xa9\xf0\x9f\x98\x80.txt";
  // The length is given because the content holds a NUL, at which the literal would otherwise end.
  // It also has a byte that is not valid UTF-8 and a CR LF followed by two dashes, which looks
  // like the start of a delimiter; all eight bytes must pass unchanged.
  const std::string content("x\0\xff\r\n--y", 8);
  // The name appears twice on purpose: as the value of the "name" field with its quote, CR and LF
  // untouched, and in the filename parameter with them as %22, %0D and %0A.
  const std::string expected =
      "--" + boundary +
      "\r\n"
      "Content-Disposition: form-data; name=\"name\"\r\n\r\n" +
      utf8_name +
      "\r\n"
      "--" +
      boundary +
      "\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"a %22q%22%0D%0Ab "
      "\xc3\xa9\xf0\x9f\x98\x80.txt\"\r\n"
      "Content-Type: text/plain\r\n\r\n" +
      content + "\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(rest::build_document_multipart_body(boundary, name, bytes_of(content), "text/plain"),
            expected);

  // Empty content: the type line's two CR LF pairs, then straight to the closing delimiter.
  EXPECT_EQ(rest::build_document_multipart_body("B", u"", {}, "text/plain"),
            "--B\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n"
            "Content-Type: text/plain\r\n\r\n\r\n--B--\r\n");
}

// Checks that both operations escape the name and copy the content alike, using values that the
// plain "notes.txt" rows of the golden table do not cover.
TEST_F(recorded_cloud_test, upload_and_save_send_the_same_multipart_body) {
  const wstring name = u"Q\"\r\n\u00fc";
  // Four bytes including a leading NUL, so the length must be stated; without it the string would
  // be empty.
  const std::string content("\0\x01\xfe\xff", 4);
  handles_.push_back(
      cloud_.create_document(name, bytes_of(content), "text/plain", ignored<cloud::document>()));
  handles_.push_back(
      cloud_.save_document(9, name, bytes_of(content), "text/plain", ignored<cloud::document>()));
  // Fatal, since both entries are indexed right after it.
  ASSERT_EQ(log_->calls.size(), 2u);
  std::set<std::string> boundaries;
  auto upload = log_->calls[0];
  auto save = log_->calls[1];
  normalise(upload.headers, upload.body, boundaries);
  normalise(save.headers, save.body, boundaries);
  // One set serves both calls, so two entries mean that each request made its own boundary.
  EXPECT_EQ(boundaries.size(), 2u);
  // Comparable only after normalise, because the real boundaries differ. The next check pins the
  // shared text, so the two cannot agree on a wrong body.
  EXPECT_EQ(upload.body, save.body);
  EXPECT_EQ(upload.body,
            "--<boundary>\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n"
            "Q\"\r\n\xc3\xbc\r\n"
            "--<boundary>\r\nContent-Disposition: form-data; name=\"file\"; "
            "filename=\"Q%22%0D%0A\xc3\xbc\"\r\n"
            "Content-Type: text/plain\r\n\r\n" +
                content + "\r\n--<boundary>--\r\n");
}

TEST_F(recorded_cloud_test, delete_chat_answers_inside_the_call_and_sends_nothing) {
  // Stays empty until the callback runs, which separates "not called" from any answer. The
  // callback holds a reference to this local, which fits here because the answer is expected
  // before delete_chat returns.
  std::optional<std::string> got;
  operation_handle handle = cloud_.delete_chat(
      u"c-1", [&got](const async_result<bool>& r) { got = varnex::test::described(r); });
  // An empty optional never equals a string, so this also fails if the callback has not run by
  // now.
  EXPECT_EQ(got, "error: delete_chat is not implemented yet");
  // Nothing is left running once the answer has been given, so the handle returned is an empty
  // one.
  EXPECT_FALSE(handle);
  EXPECT_TRUE(log_->calls.empty());
  handle.reset();  // an empty handle: nothing happens
}
