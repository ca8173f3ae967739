// Representative operations of the REST cloud client end to end: through the Qt network back
// end over real HTTP against the suite's server on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cloud_test_support.h"
#include "event_wait.h"
#include "http/qt_http_client_impl.h"
#include "http_test_server.h"
#include "net/http_cloud_operations.h"

namespace rest = varnex::net::rest;
using nlohmann::ordered_json;
using varnex::wstring;
using varnex::async::async_result;
using varnex::test::cloud;
using varnex::test::http_test_reply;
using varnex::test::http_test_request;
using varnex::test::http_test_server;

namespace {

// Fixture for tests that send each operation through the whole stack: cloud_ builds the request,
// client_ passes it to the Qt implementation, and server_ answers from replies_. A test registers
// replies with on(), starts an operation through run() and compares the text that comes back, then
// reads the recorded request to check what was sent.
class cloud_wire_test : public ::testing::Test {
 protected:
  cloud_wire_test() {
    // The client adds its own "/api/..." path to this base, which is why the registered targets
    // begin with "/api/api/".
    cloud_.set_url(rest::from_utf8(server_.url("/api")));
    cloud_.set_user(u"ann@example.com");
    cloud_.set_api_key(u"key-1");
    // Answers by method and target, so that a request that Qt sends again gets the same reply.
    server_.set_handler([this](const http_test_request& request) {
      // The key is the exact text "METHOD target", for example "GET /api/api/me". A target that
      // was never registered gets a 404, and the missing-document case relies on that.
      const auto it = replies_.find(request.method + " " + request.target);
      return it == replies_.end() ? http_test_reply::json(404, R"({"code":"NOT_FOUND"})")
                                  : it->second;
    });
  }

  // Registering the same key again replaces the earlier reply, so one test can take an endpoint
  // through success and then several failures.
  void on(const std::string& method_and_target, http_test_reply reply) {
    replies_[method_and_target] = std::move(reply);
  }

  // Runs one operation and waits (bounded) for its callback.
  template <typename T, typename Start>
  std::string run(Start start) {
    // T appears only in the callback's argument, so callers must name it, while Start is deduced.
    // The callback writes into this local, and an empty optional means that it has not run yet.
    std::optional<std::string> got;
    varnex::async::operation_handle handle =
        start([&got](const async_result<T>& result) { got = varnex::test::described(result); });
    // The callback must not run inside the starting call; it may arrive only once events are
    // processed below.
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(varnex::test::process_events_until([&] { return got.has_value(); }));
    // After a timeout this returns a text that matches no expected result, instead of reading an
    // empty optional.
    return got.value_or("no callback");
  }

  // Needs at least one recorded request, because back() on an empty container is undefined.
  const http_test_request& last_request() const { return server_.requests().back(); }

  http_test_server server_;
  std::map<std::string, http_test_reply> replies_;
  // Must stay declared before cloud_, which is constructed from it.
  varnex::net::http_client client_{std::make_unique<varnex::net::qt_http_client_impl>()};
  varnex::net::http_cloud_client cloud_{client_};
};

// The period bounds use two notations on purpose of coverage: periodFrom is ISO text and periodTo
// is a number of Unix seconds. Both must parse to the same kind of time point.
const std::string user_reply =
    R"({"user":{"id":7,"email":"ann@example.com","name":"Ann","provider":"email",)"
    R"("role":"user","emailVerified":true},"settings":{"version":1,"actions":[]},)"
    R"("usage":{"tokens":{"used":10,"limit":1000,"remaining":990},"plan":"free",)"
    R"("periodFrom":"2024-03-01T00:00:00Z","periodTo":1711929600}})";

}  // namespace

TEST_F(cloud_wire_test, login) {
  on("POST /api/api/auth/login", http_test_reply::json(200, R"({"apiKey":"k-2"})"));
  EXPECT_EQ(run<std::optional<wstring>>(
                [this](auto done) { return cloud_.login(u"ann@example.com", u"p\u00e4ss", done); }),
            "key k-2");
  const http_test_request& request = last_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // The fixture has set a user and a key, yet a login must not send either of them.
  EXPECT_FALSE(request.has_header("X-User-Login"));
  EXPECT_FALSE(request.has_header("X-User-Key"));
  EXPECT_EQ(request.body,
            "{\n    \"email\": \"ann@example.com\",\n    \"password\": \"p\xc3\xa4ss\"\n}");

  // Rejected credentials are an ordinary outcome here: the 401 gives an empty optional, not an
  // error.
  on("POST /api/api/auth/login", http_test_reply::json(401, R"({"code":"INVALID_CREDENTIALS"})"));
  EXPECT_EQ(run<std::optional<wstring>>(
                [this](auto done) { return cloud_.login(u"ann@example.com", u"wrong", done); }),
            "no key");
}

TEST_F(cloud_wire_test, current_user) {
  on("GET /api/api/me", http_test_reply::json(200, user_reply));
  cloud::user_info expected;
  expected.id = 7;
  expected.email = u"ann@example.com";
  expected.name = u"Ann";
  expected.provider = u"email";
  expected.role = u"user";
  expected.settings = nlohmann::json::parse(R"({"version":1,"actions":[]})");
  // 1709251200 is 2024-03-01T00:00:00Z, the ISO text in the reply; periodTo lies 31 days later.
  expected.period_from = cloud::time_point(std::chrono::seconds(1709251200));
  expected.period_to = cloud::time_point(std::chrono::seconds(1711929600));
  expected.tokens = {10, 1000, 990};
  expected.plan = "free";
  EXPECT_EQ(run<cloud::try_get_me_result>([this](auto done) { return cloud_.try_get_me(done); }),
            "ok: " + varnex::test::text_of(expected));
  const http_test_request& request = last_request();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("X-User-Login"), "ann@example.com");
  EXPECT_EQ(request.header("X-User-Key"), "key-1");
  EXPECT_FALSE(request.has_header("Request-Id"));

  // A refused try_get_me still delivers a user_info, and it must equal a default-constructed one.
  const std::string none = varnex::test::text_of(cloud::user_info{});
  on("GET /api/api/me", http_test_reply::json(403, R"({"code":"EMAIL_NOT_VERIFIED"})"));
  EXPECT_EQ(run<cloud::try_get_me_result>([this](auto done) { return cloud_.try_get_me(done); }),
            "email_not_verified: " + none);
  on("GET /api/api/me", http_test_reply::json(401, R"({"code":"UNAUTHORIZED"})"));
  EXPECT_EQ(run<cloud::try_get_me_result>([this](auto done) { return cloud_.try_get_me(done); }),
            "not_authorized: " + none);
  // The 401 registered above also serves this call. try_get_me turns it into a status, while
  // get_me reports it as an error.
  EXPECT_EQ(run<cloud::user_info>([this](auto done) { return cloud_.get_me(done); }),
            "error: Unauthorized");
}

TEST_F(cloud_wire_test, list_documents) {
  on("GET /api/api/documents",
     http_test_reply::json(
         200,
         R"([{"id":1,"name":"Caf\u00e9","contentType":"text/plain","sizeBytes":5,)"
         R"("updatedAt":"2024-03-01T10:20:30Z","associatedChatSessionId":"c-1"},)"
         R"({"id":2,"name":"Empty","contentType":"text/plain","sizeBytes":0,"updatedAt":0}])"));
  // Times are printed in nanoseconds: 10:20:30 is 37230 seconds after midnight, and 1709251200 +
  // 37230 = 1709288430. The second entry covers a zero time, a zero size and an absent chat id.
  EXPECT_EQ(
      run<std::vector<cloud::document>>([this](auto done) { return cloud_.get_documents(done); }),
      "[1 Caf\xc3\xa9 text/plain 5 1709288430000000000 c-1 | "
      "2 Empty text/plain 0 0 no chat]");
  EXPECT_EQ(last_request().target, "/api/api/documents");
}

TEST_F(cloud_wire_test, upload) {
  on("POST /api/api/documents",
     http_test_reply::json(201, R"({"id":12,"name":"x","contentType":"text/plain",)"
                                R"("sizeBytes":6,"updatedAt":1709288430})"));
  const wstring name = u"say \"hi\"\r\nthere \u00e9.txt";
  // The explicit length keeps the NUL and the 0xFF byte; without it the string would end after the
  // four letters of "line".
  const std::string content("line\0\xff", 6);
  EXPECT_EQ(run<cloud::document>([&](auto done) {
              return cloud_.create_document(name, cloud::bytes(content.begin(), content.end()),
                                            "text/plain", done);
            }),
            "12 x text/plain 6 1709288430000000000 no chat");
  const http_test_request& request = last_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("X-User-Login"), "ann@example.com");
  const std::string type = request.header("Content-Type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=----varnex-boundary-";
  // Must stop the test on failure, since substr below throws when the header is missing or too
  // short.
  ASSERT_TRUE(type.starts_with(prefix)) << type;
  // The last 20 characters of the prefix, "----varnex-boundary-", belong to the boundary itself.
  // With them it has 56 characters, which leaves 36 for the varying part.
  const std::string boundary = type.substr(prefix.size() - 20);
  EXPECT_EQ(boundary.size(), 56u);
  // The boundary differs between requests, so the expected body is rebuilt with the one that was
  // received.
  EXPECT_EQ(request.body,
            rest::build_document_multipart_body(
                boundary, name, cloud::bytes(content.begin(), content.end()), "text/plain"));
  // The comparison above uses the library's own builder, so this literal checks the escaping
  // independently. Quotes, CR and LF become %22, %0D and %0A, which keeps the name inside its
  // quoted header value, while the accented letter stays as UTF-8.
  EXPECT_THAT(request.body,
              testing::HasSubstr("filename=\"say %22hi%22%0D%0Athere \xc3\xa9.txt\""));
}

TEST_F(cloud_wire_test, load_a_document_with_any_bytes) {
  // The length 10 covers the nine bytes written out plus the literal's terminating NUL, 70,010
  // bytes in total. FF, FE and C3 followed by "(" are not valid UTF-8, so any text conversion on
  // the way would change the content.
  const std::string content = std::string("a\0b\r\n\xff\xfe\xc3(", 10) + std::string(70000, 'z');
  on("GET /api/api/documents/12/content", http_test_reply::with_status(200, content));
  EXPECT_EQ(run<cloud::bytes>([this](auto done) { return cloud_.load_document(12, done); }),
            content);
  // An empty body with status 200 is a successful, empty document. Document 14 has no reply
  // registered, so it gets the fixture's 404.
  on("GET /api/api/documents/13/content", http_test_reply::with_status(200, ""));
  EXPECT_EQ(run<cloud::bytes>([this](auto done) { return cloud_.load_document(13, done); }), "");
  EXPECT_EQ(run<cloud::bytes>([this](auto done) { return cloud_.load_document(14, done); }),
            "error: Not found");
}

TEST_F(cloud_wire_test, a_tool_calling_exchange) {
  // A chat id with path characters travels as one segment.
  const wstring chat = u"c/../1?x";
  // Unescaped, the slashes would split the id into several segments and the question mark would
  // start a query.
  const std::string target = "/api/api/chat/c%2F..%2F1%3Fx/message_ex";
  // The first step asks for a tool, the second ends the exchange.
  server_.set_handler([&](const http_test_request& request) {
    if (request.target != target) return http_test_reply::json(404, "{}");
    // The step is chosen from the request body, not from a counter, so a request that Qt repeats
    // gets the same answer.
    if (request.body.find("tool_result") == std::string::npos) {
      return http_test_reply::json(200, R"({"type":"tool_call","toolName":"read_document",)"
                                        R"("callId":"call-1","arguments":{"to":3,"from":1}})");
    }
    return http_test_reply::json(200, R"({"type":"message","content":"Done \u2713"})");
  });
  // The ordered type keeps "name" before "description", and the exact body comparison at the end
  // depends on that.
  ordered_json tools = ordered_json::array({{{"name", "read_document"}, {"description", "Reads"}}});
  // The reply lists "to" before "from", but the arguments are expected with their keys sorted.
  EXPECT_EQ(run<cloud::tools_message_response>([&](auto done) {
              return cloud_.send_ex_message(chat, u"Summarise", u"Be brief", tools, true, done);
            }),
            R"(tool_call read_document call-1 {"from":1,"to":3})");
  EXPECT_EQ(run<cloud::tools_message_response>([&](auto done) {
              return cloud_.send_ex_result(chat, "call-1", u"read_document", u"text", u"Be brief",
                                           tools, done);
            }),
            "message Done \xe2\x9c\x93");
  // A lower bound, because Qt may send a request again. The first and last entries still belong to
  // different steps, as the second step starts after the first has finished.
  ASSERT_GE(server_.request_count(), 2u);
  const http_test_request& first = server_.requests().front();
  const http_test_request& second = server_.requests().back();
  EXPECT_EQ(first.target, target);
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  EXPECT_EQ(first.header("X-User-Key"), "key-1");
  const auto id1 = first.header("Request-Id");
  const auto id2 = second.header("Request-Id");
  // Both ids must be present before they are dereferenced. Each step is expected to carry its own
  // id.
  ASSERT_TRUE(id1 && id2);
  EXPECT_TRUE(varnex::test::is_uuid(*id1));
  EXPECT_NE(*id1, *id2);
  // The second request repeats the instructions and tools, but its only item is the tool result.
  EXPECT_EQ(second.body, R"({
    "instructions": "Be brief",
    "tools": [
        {
            "name": "read_document",
            "description": "Reads"
        }
    ],
    "items": [
        {
            "type": "tool_result",
            "callId": "call-1",
            "toolName": "read_document",
            "content": "text"
        }
    ]
})");
}

TEST_F(cloud_wire_test, replies_nested_too_deeply_are_refused_before_they_are_read) {
  // About 200 KB each: a tool call's arguments and the user's settings nested 100,000 levels.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The brackets are balanced, so the reply is well-formed JSON and only its depth can cause the
  // refusal.
  on("POST /api/api/chat/c1/message_ex",
     http_test_reply::json(200, R"({"type":"tool_call","toolName":"t","callId":"c",)"
                                R"("arguments":)" +
                                    deep + "}"));
  on("GET /api/api/me", http_test_reply::json(200, R"({"user":{"id":1},"settings":)" + deep + "}"));
  const std::string refused = "error: JSON nested deeper than 512 levels";
  EXPECT_EQ(run<cloud::tools_message_response>([&](auto done) {
              return cloud_.send_ex_message(u"c1", u"Hi", u"", ordered_json::array(), false, done);
            }),
            refused);
  EXPECT_EQ(run<cloud::user_info>([&](auto done) { return cloud_.get_me(done); }), refused);
}
