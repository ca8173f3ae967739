// How each operation of the REST cloud client reads its replies: the accepted shapes, the
// alternative keys in their order, the statuses that are answers rather than failures, and
// the exact failure texts. Over the recording back end, one table per reader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "cloud_test_support.h"
#include "http/log_capture.h"
#include "net/http_cloud_operations.h"

namespace rest = varnex::net::rest;
using nlohmann::json;
using nlohmann::ordered_json;
using varnex::wstring;
using varnex::async::async_result;
using varnex::net::http_response;
using varnex::test::cloud;
using varnex::test::text_of;

namespace {

using http_result = async_result<http_response>;

// Stands for no HTTP reply at all; being negative, it cannot be mistaken for a status code.
constexpr int transport_failure = -1;

struct reply_case {
  int status;  // transport_failure: no reply, "Connection refused"
  std::string body;
  std::string expected;
};

// Adds a table runner to the recording fixture. Operations that read their replies the same way
// run the same table or a few of its rows.
class cloud_replies_test : public varnex::test::recorded_cloud_test {
 protected:
  // start is called anew for each row, so a row has its own request and its own callback; answer()
  // then feeds that request the row's reply.
  template <typename T, typename Start>
  void check(Start start, const std::vector<reply_case>& rows) {
    for (const reply_case& row : rows) {
      SCOPED_TRACE(std::to_string(row.status) + " " + row.body);
      const http_result result = row.status == transport_failure
                                     ? http_result::failure(u"Connection refused")
                                     : http_result::success({row.status, {}, row.body});
      EXPECT_EQ(answer<T>(start, result), row.expected);
    }
  }
};

// The user that minimal_user_json must be read as, with a hook to alter members for one case.
// Members not set here keep the defaults of user_info, and the reader has to give the same for
// members the reply leaves out.
cloud::user_info minimal_user(const std::function<void(cloud::user_info&)>& change = {}) {
  cloud::user_info user;
  user.id = 7;
  user.email = u"ann@example.com";
  user.provider = u"email";
  user.role = u"user";
  if (change) change(user);
  return user;
}

// Members without the enclosing braces, so that a case can append more of them before with_user()
// closes the object.
const std::string minimal_user_json =
    R"("id":7,"email":"ann@example.com","provider":"email","role":"user")";

// rest_of_reply goes in after the user object and so has to start with a comma: the members "id":7
// and the rest ,"settings":{} give {"user":{"id":7},"settings":{}}.
std::string with_user(const std::string& user_members, const std::string& rest_of_reply = "") {
  return R"({"user":{)" + user_members + "}" + rest_of_reply + "}";
}

}  // namespace

// The rows fix which name wins when a reply offers several keys: userKey beats apiKey and key,
// api_key beats key, and key comes last. A member that is not a string counts as absent, so a null
// apiKey lets api_key through. Names are matched exactly, so user_key finds nothing, and a reply
// that is not an object has no key either.
TEST_F(cloud_replies_test, login_and_the_api_key_replies) {
  // For login a 401 is an answer, even when the body is not JSON, and gives an empty optional; a
  // 403 goes the ordinary way to an error text.
  const auto login = [this](auto done) { return cloud_.login(u"ann@example.com", u"pw", done); };
  check<std::optional<wstring>>(
      login,
      {
          {401, R"({"code":"INVALID_CREDENTIALS"})", "no key"},  // refused: an answer
          {401, "not json", "no key"},
          {200, R"({"apiKey":"k-2"})", "key k-2"},
          {200, R"({"userKey":5,"apiKey":"k-2"})", "key k-2"},  // a non-string is passed over
          {200, R"({"key":"k-4","userKey":"k-1"})", "key k-1"},
          {200, R"({"key":"k-4","api_key":"k-3","apiKey":null})", "key k-3"},
          {200, R"({"key":"k-4"})", "key k-4"},
          {200, R"({"key":""})", "key "},
          {200, R"([{"userKey":"k-1"}])", "error: response does not contain api key"},
          {200, R"({"user_key":"k"})", "error: response does not contain api key"},
          {200, "", "error: malformed JSON"},
          {403, R"({"code":"EMAIL_NOT_VERIFIED"})", "error: Email is not verified"},
          {403, "", "error: Server responded with HTTP error 403"},
          {transport_failure, "", "error: Connection refused"},
      });

  // The result here is a plain string with no form for a missing key, so a reply without one is an
  // error. 200 and 201 are read alike.
  const auto register_user = [this](auto done) {
    return cloud_.register_user(u"ann@example.com", u"Ann", u"pw", u"", done);
  };
  check<wstring>(register_user,
                 {
                     {200, R"({"userKey":"k-1","apiKey":"k-2"})", "k-1"},
                     {201, R"({"api_key":"k-3"})", "k-3"},
                     {200, R"({})", "error: response does not contain api key"},
                     {200, "{", "error: malformed JSON"},
                     // 401 is no answer here: only login reads it as refused credentials.
                     {401, R"({"code":"INVALID_CREDENTIALS"})", "error: Invalid email or password"},
                     {422, R"({"code":"INVALID_INVITE"})", "error: Invalid invite code"},
                     {transport_failure, "", "error: Connection refused"},
                 });

  // A bare JSON string parses but is no object, so it is reported as a reply without a key, not as
  // malformed.
  check<wstring>([this](auto done) { return cloud_.reset_api_key(done); },
                 {
                     {200, R"({"key":"fresh"})", "fresh"},
                     {200, R"("fresh")", "error: response does not contain api key"},
                     {401, R"({"code":"UNAUTHORIZED"})", "error: Unauthorized"},
                 });
}

// Both operations read the same pair, userLogin and userKey, with no alternative names: apiKey
// alone does not do. The login is checked first, so an empty object is reported as missing
// userLogin.
TEST_F(cloud_replies_test, oauth_exchange_and_password_reset) {
  check<cloud::oauth_credentials>(
      [this](auto done) { return cloud_.oauth_exchange(u"code", done); },
      {
          {200, R"({"userLogin":"ann@example.com","userKey":"k-1"})",
           "login ann@example.com key k-1"},
          {200, R"({"userLogin":"ann@example.com"})", R"(error: missing field: "userKey")"},
          {200, R"({"userKey":"k-1"})", R"(error: missing field: "userLogin")"},
          {200, R"({})", R"(error: missing field: "userLogin")"},
          {200, R"({"userLogin":7,"userKey":"k"})", R"(error: field "userLogin" must be a string)"},
          {200, R"({"apiKey":"k"})", R"(error: missing field: "userLogin")"},
          {200, "", "error: malformed JSON"},
          {409, R"({"code":"ACCOUNT_LINK_REQUIRED"})",
           "error: An account with this email address already exists. Please log in with your "
           "password to link it with your Google account."},
          {transport_failure, "", "error: Connection refused"},
      });

  // A refused code is a result here, not an error: a 422 with one of two codes gives a status and
  // no credentials, even when the body holds a userKey. The code has to be a JSON string spelled
  // exactly so; lower case, a bare word or a number falls through to the error text.
  const auto reset = [this](auto done) { return cloud_.reset_password(u"R-1", u"pw", done); };
  check<cloud::password_reset_result>(
      reset,
      {
          {200, R"({"userLogin":"ann@example.com","userKey":"k-1"})",
           "ok login ann@example.com key k-1"},
          {200, R"({"userLogin":"ann@example.com"})", R"(error: missing field: "userKey")"},
          {200, R"({"userLogin":null,"userKey":"k"})",
           R"(error: field "userLogin" must be a string)"},
          {200, "", "error: malformed JSON"},
          {422, R"({"code":"PASSWORD_RECOVERY_CODE_EXPIRED"})", "code_expired login  key "},
          {422, R"({"code":"INVALID_PASSWORD_RECOVERY_CODE","userKey":"k"})",
           "invalid_code login  key "},
          {422, R"({"code":"VALIDATION_ERROR","details":{"password":"Too short"}})",
           "error: Too short"},
          {422, R"({"code":"invalid_password_recovery_code"})",
           "error: Server responded with HTTP error 422:\n\n"
           R"({"code":"invalid_password_recovery_code"})"},
          {422, "INVALID_PASSWORD_RECOVERY_CODE",
           "error: Server responded with HTTP error 422:\n\nINVALID_PASSWORD_RECOVERY_CODE"},
          {422, R"({"code":5})", "error: Server responded with HTTP error 422:\n\n{\"code\":5}"},
          // Only a 422 turns the two codes into answers.
          {400, R"({"code":"PASSWORD_RECOVERY_CODE_EXPIRED"})",
           "error: Password recovery code expired"},
          {transport_failure, "", "error: Connection refused"},
      });
}

// For these operations a success is decided by the status alone, so an empty or unparseable 200 is
// true. A failure is different: its body is read for the code that picks the error text.
TEST_F(cloud_replies_test, bool_operations_never_read_the_body) {
  using c = varnex::net::http_cloud_client;
  // Each entry takes the client as a parameter and hides the operation's own arguments, so one
  // loop can run operations with different parameters through the same rows.
  const std::pair<const char*,
                  std::function<varnex::async::operation_handle(c&, const cloud::callback<bool>&)>>
      operations[] = {
          {"verify_email", [](c& x, const auto& done) { return x.verify_email(u"1", done); }},
          {"resend_verification_email",
           [](c& x, const auto& done) { return x.resend_verification_email(done); }},
          {"link_oauth_identity",
           [](c& x, const auto& done) { return x.link_oauth_identity(u"1", done); }},
          {"logout", [](c& x, const auto& done) { return x.logout(done); }},
          {"request_password_recovery",
           [](c& x, const auto& done) { return x.request_password_recovery(u"a@x", done); }},
          {"change_password", [](c& x, const auto& done) { return x.change_password(u"p", done); }},
          {"delete_action", [](c& x, const auto& done) { return x.delete_action(3, done); }},
          {"delete_document", [](c& x, const auto& done) { return x.delete_document(3, done); }},
      };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // The init-capture copies the function under a new name, because a structured binding cannot
    // be captured directly before C++20.
    check<bool>(
        [&, op = operation](const auto& done) { return op(cloud_, done); },
        {
            {200, "", "true"},
            {204, "", "true"},
            {200, "not json", "true"},
            {409, R"({"code":"CONFLICT"})", "error: Conflict"},
            {422, R"({"code":"INVALID_VERIFICATION_CODE"})", "error: Invalid verification code"},
            {transport_failure, "", "error: Connection refused"},
        });
  }
}

// The reply has a strict part and a lenient one. A fault inside user fails the whole reply, and
// where email and role are both missing, email is the one named; settings and usage fall back to
// defaults piece by piece.
TEST_F(cloud_replies_test, the_user_reply) {
  // A reply that fills most members and adds things to be passed over: an unknown member in user,
  // a counter that is an array, and a used value written as 5.0. The two ends of the period come
  // in the two accepted forms, seconds since the epoch and an ISO 8601 string.
  const std::string full =
      R"({"user":{"id":7,"email":"ann@example.com","name":"Ann","provider":"google","role":"admin",)"
      R"("emailVerified":false,"extra":[1]},"settings":{"version":1,"actions":[]},)"
      R"("usage":{"aiRequests":{"used":1,"limit":100,"remaining":99},"tokens":{"used":5.0,"limit":100},)"
      R"("documentStorage":[1],"plan":"pro","periodFrom":1709288430,)"
      R"("periodTo":"2024-04-01T00:00:00Z"}})";
  const std::string full_text = text_of(minimal_user([](cloud::user_info& u) {
    u.name = u"Ann";
    u.provider = u"google";
    u.role = u"admin";
    u.email_verified = false;
    u.settings = json::parse(R"({"version":1,"actions":[]})");
    u.period_from = cloud::time_point(std::chrono::seconds(1709288430));
    // 1711929600 is 2024-04-01 00:00 UTC, the instant the reply writes as text.
    u.period_to = cloud::time_point(std::chrono::seconds(1711929600));
    u.ai_requests = {1, 100, 99};
    u.tokens = {0, 100, 0};  // 5.0 is no integer
    u.plan = "pro";
  }));
  const std::string minimal = text_of(minimal_user());
  // The optional user members differ in how they treat null: a null name is taken as absent, while
  // emailVerified, once present, has to be a boolean, so null fails the reply. The second check
  // below picks rows by index, so keep their order.
  const std::vector<reply_case> rows = {
      {200, full, full_text},
      {200, with_user(minimal_user_json), minimal},
      {200, with_user(minimal_user_json + R"(,"name":null)"), minimal},
      {200, with_user(minimal_user_json + R"(,"name":"Zo\u00eb","emailVerified":true)"),
       text_of(minimal_user([](cloud::user_info& u) { u.name = u"Zo\u00eb"; }))},
      {200, with_user(minimal_user_json + R"(,"name":5)"),
       R"(error: field "name" must be a string)"},
      {200, with_user(minimal_user_json + R"(,"emailVerified":null)"),
       R"(error: field "emailVerified" must be a boolean)"},
      {200, with_user(minimal_user_json + R"(,"emailVerified":"false")"),
       R"(error: field "emailVerified" must be a boolean)"},
      {200, with_user(R"("id":"7","email":"a","provider":"p","role":"r")"),
       R"(error: field "id" must be an integer)"},
      {200, with_user(R"("email":"a","provider":"p","role":"r")"), R"(error: missing field: "id")"},
      {200, with_user(R"("id":7,"provider":"p")"), R"(error: missing field: "email")"},
      {200, with_user(R"("id":7,"email":"a","role":"r")"), R"(error: missing field: "provider")"},
      {200, with_user(R"("id":7,"email":"a","provider":"p","role":false)"),
       R"(error: field "role" must be a string)"},
      {200, R"({"settings":{},"usage":{}})", R"(error: missing or invalid field: "user")"},
      {200, R"({"user":[{"id":7}]})", R"(error: missing or invalid field: "user")"},
      {200, R"({"user":null})", R"(error: missing or invalid field: "user")"},
      {200, R"([{"user":{}}])", R"(error: missing or invalid field: "user")"},
      // Settings and usage never fail: what cannot be read keeps its default.
      {200, with_user(minimal_user_json, R"(,"settings":[1],"usage":[1],"plan":"pro")"), minimal},
      {200,
       with_user(minimal_user_json, R"(,"usage":{"plan":5,"periodFrom":"March","periodTo":null})"),
       minimal},
      {200,
       with_user(minimal_user_json,
                 R"(,"usage":{"aiRequests":{"used":-5,"limit":"9","remaining":null},)"
                 R"("tokens":{"used":9223372036854775807,"limit":18446744073709551615},)"
                 R"("documentStorage":{"used":1,"limit":2,"remaining":1}})"),
       text_of(minimal_user([](cloud::user_info& u) {
         // Each counter member stands alone: -5 is kept, while the string and the null become 0.
         u.ai_requests = {-5, 0, 0};
         // 9223372036854775807 is the largest signed 64-bit value and passes; 18446744073709551615
         // does not fit and becomes 0.
         u.tokens = {9223372036854775807, 0, 0};
         u.document_storage = {1, 2, 1};
       }))},
      {200, "", "error: malformed JSON"},
      {401, R"({"code":"UNAUTHORIZED"})", "error: Unauthorized"},  // no answer of its own here
      {403, R"({"code":"EMAIL_NOT_VERIFIED"})", "error: Email is not verified"},
      {transport_failure, "", "error: Connection refused"},
  };
  check<cloud::user_info>([this](auto done) { return cloud_.get_me(done); }, rows);
  // The update reads the same kind of reply, so a few rows are enough. They are picked by
  // position: 0 is the full reply, 4 a wrong type for name, 12 a reply without user, 19 malformed
  // JSON and 20 a 401. A row inserted before one of them means changing these numbers.
  check<cloud::user_info>(
      [this](auto done) { return cloud_.update_user_info({u"Ann"}, done); },
      {rows[0],
       rows[4],
       rows[12],
       rows[19],
       rows[20],
       {422, R"({"code":"VALIDATION_ERROR","details":{"name":"Name is too long"}})",
        "error: Name is too long"}});
}

// A 401 answers not_authorized by its status alone, even with the code for an unverified address.
// A 403 is an answer only if its body is an object whose code is exactly EMAIL_NOT_VERIFIED; a
// trailing space, a bare word or an array around it gives an error instead.
TEST_F(cloud_replies_test, try_get_me_has_three_answers) {
  const std::string none = text_of(cloud::user_info{});
  check<cloud::try_get_me_result>(
      [this](auto done) { return cloud_.try_get_me(done); },
      {
          {200, with_user(minimal_user_json), "ok: " + text_of(minimal_user())},
          {401, R"({"code":"EMAIL_NOT_VERIFIED"})", "not_authorized: " + none},
          {401, "", "not_authorized: " + none},
          {403, R"({"code":"EMAIL_NOT_VERIFIED"})", "email_not_verified: " + none},
          {403, R"({"message":"Verify first","code":"EMAIL_NOT_VERIFIED"})",
           "email_not_verified: " + none},
          {403, R"({"code":"FORBIDDEN"})", "error: Forbidden"},
          {403, R"({"message":"Go away"})", "error: Go away"},
          {403, R"({"code":"EMAIL_NOT_VERIFIED ","message":"m"})", "error: m"},
          {403, "EMAIL_NOT_VERIFIED",
           "error: Server responded with HTTP error 403:\n\nEMAIL_NOT_VERIFIED"},
          {403, R"([{"code":"EMAIL_NOT_VERIFIED"}])",
           "error: Server responded with HTTP error 403:\n\n[{\"code\":\"EMAIL_NOT_VERIFIED\"}]"},
          // An unreadable success is a failure, which the caller shows as a connection error.
          {200, "", "error: malformed JSON"},
          {200, "{}", R"(error: missing or invalid field: "user")"},
          {500, "", "error: Server responded with HTTP error 500"},
          {transport_failure, "", "error: Connection refused"},
      });
}

// The result is only the settings member, yet the user part is checked as in get_me: an id without
// an email fails the save. Settings that are missing or not an object come back as null. json
// keeps its keys sorted, which is why actions is printed before version.
TEST_F(cloud_replies_test, save_user_settings_reads_a_whole_user_reply) {
  check<json>(
      [this](auto done) { return cloud_.save_user_settings(json::object(), done); },
      {
          {200, "{}", R"(error: missing or invalid field: "user")"},
          {200, with_user(minimal_user_json), "null"},
          {200, with_user(minimal_user_json, R"(,"settings":{"version":1,"actions":[]})"),
           R"({"actions":[],"version":1})"},
          {200, with_user(minimal_user_json, R"(,"settings":"v1")"), "null"},
          {200, with_user(R"("id":7)", R"(,"settings":{})"), R"(error: missing field: "email")"},
          {200, "", "error: malformed JSON"},
          {413, "", "error: Server responded with HTTP error 413"},
          {transport_failure, "", "error: Connection refused"},
      });
}

TEST_F(cloud_replies_test, chat_replies) {
  constexpr const char* no_id = "error: create_chat response does not contain chat id";
  // The id is looked up as chat_id, then chatId, then id, and a value that is not a string is
  // passed over: with chat_id 5 and id c-3 the result is c-3.
  check<wstring>([this](auto done) { return cloud_.create_chat(done); },
                 {
                     {200, R"({"chat_id":5,"id":"c-3"})", "c-3"},
                     {200, R"({"chatId":"c-2","id":"c-3"})", "c-2"},
                     {200, R"({"id":"c-3","chatId":"c-2","chat_id":"c-1"})", "c-1"},
                     {201, R"({"chat_id":null,"chatId":"c-2"})", "c-2"},
                     {200, R"({"id":5})", no_id},
                     {200, R"([{"id":"c-1"}])", no_id},
                     {200, R"("c-1")", no_id},
                     {200, "", "error: malformed JSON"},
                     {404, R"({"code":"NOT_FOUND"})", "error: Not found"},
                 });

  // Only answer is read: text beside it is ignored, and text alone is not enough. An array has no
  // named members, so it is reported as a missing field.
  check<wstring>(
      [this](auto done) { return cloud_.send_chat_message(u"c-1", u"hi", done); },
      {
          {200, R"({"answer":"Hello","text":"no"})", "Hello"},
          {200, R"({"answer":5})", R"(error: field "answer" must be a string)"},
          {200, R"({"text":"Hello"})", R"(error: missing field: "answer")"},
          {200, R"(["Hello"])", R"(error: missing field: "answer")"},
          {429, R"({"code":"AI_MONTHLY_LIMIT_EXCEEDED"})", "error: Monthly AI limit exceeded"},
      });

  constexpr const char* no_array = "error: chat log response does not contain messages array";
  constexpr const char* no_text = "error: chat log entry does not contain text/message/content";
  // Used both bare and under messages, since the log may come in either form. The role is passed
  // on as written, USER included.
  const std::string two = R"([{"role":"USER","text":"a"},{"role":"assistant","content":"b"}])";
  // The text of an entry is the first string among text, message and content, so a text of 5 with
  // content c gives c. One bad entry fails the whole log, even with good ones around it. Role is
  // checked before the text, which is why an entry that is a plain string is reported as lacking a
  // role.
  check<std::vector<cloud::chat_message>>(
      [this](auto done) { return cloud_.get_chat_log(u"c-1", done); },
      {
          {200, two, "[USER: a | assistant: b]"},
          {200, R"({"messages":)" + two + "}", "[USER: a | assistant: b]"},
          {200, "[]", "[]"},
          {200, R"({"messages":[]})", "[]"},
          {200, R"({"messages":{"0":{"role":"user","text":"a"}}})", no_array},
          {200, R"({"log":[]})", no_array},
          {200, R"("log")", no_array},
          {200, "null", no_array},
          {200, R"([{"role":"user","message":"m","content":"c"}])", "[user: m]"},
          {200, R"([{"role":"user","text":5,"content":"c"}])", "[user: c]"},
          {200, R"([{"role":"user","text":"t","message":"m","content":"c"}])", "[user: t]"},
          {200, R"([{"text":"a"}])", R"(error: missing field: "role")"},
          {200, R"([{"role":null,"text":"a"}])", R"(error: field "role" must be a string)"},
          {200, R"([{"role":"user","text":null}])", no_text},
          {200, R"([{"role":"user","text":"a"},{"role":"user"},{"role":"user","text":"c"}])",
           no_text},
          {200, R"(["hello"])", R"(error: missing field: "role")"},
          {200, "", "error: malformed JSON"},
          {transport_failure, "", "error: Connection refused"},
      });
}

TEST_F(cloud_replies_test, tool_message_replies) {
  // type decides which members count. A message takes its text from content, answer or text: the
  // first two win over text, a content of 5 is passed over, and having none is accepted. A tool
  // call needs toolName, callId and arguments, but arguments may be an object, null, a number or a
  // string, which is not parsed further; only its absence fails. Members of the other kind are
  // ignored, and text_of() checks that they stay out of the result.
  const std::vector<reply_case> rows = {
      {200, R"({"type":"message","content":"c","text":"t"})", "message c"},
      {200, R"({"type":"message","content":5,"answer":"a","text":"t"})", "message a"},
      {200, R"({"type":"message","text":"t","toolName":"ignored"})", "message t"},
      {200, R"({"type":"message"})", "message "},
      {200, R"({"type":"tool_call","toolName":"read","callId":"c1","arguments":null})",
       "tool_call read c1 null"},
      {200,
       R"({"type":"tool_call","toolName":"read","callId":"c1","text":"x",)"
       R"("arguments":{"b":[1, 2],"a":"\u00e9"}})",
       "tool_call read c1 {\"a\":\"\xc3\xa9\",\"b\":[1,2]}"},
      {200, R"({"type":"tool_call","toolName":"read","callId":"c1","arguments":"{\"x\":1}"})",
       R"(tool_call read c1 "{\"x\":1}")"},
      {200, R"({"type":"tool_call","toolName":"read","callId":"c1","arguments":7})",
       "tool_call read c1 7"},
      {200, R"({"type":"tool_call","toolName":"read","callId":"c1"})",
       R"(error: missing field: "arguments")"},
      {200, R"({"type":"tool_call","text":"hi"})", R"(error: missing field: "toolName")"},
      {200, R"({"type":"tool_call","toolName":5,"callId":"c1","arguments":{}})",
       R"(error: field "toolName" must be a string)"},
      {200, R"({"type":"tool_call","toolName":"read","callId":7,"arguments":{}})",
       R"(error: field "callId" must be a string)"},
      {200, R"({"type":"Message","content":"c"})", "error: unknown tools response type: Message"},
      {200, R"({"type":""})", "error: unknown tools response type: "},
      {200, R"({"type":5})", R"(error: field "type" must be a string)"},
      {200, R"([{"type":"message"}])", R"(error: missing field: "type")"},
      {200, "", "error: malformed JSON"},
      {500, R"({"code":"AI_UPSTREAM_ERROR"})", "error: AI service error"},
      {transport_failure, "", "error: Connection refused"},
  };
  const ordered_json tools = ordered_json::array();
  check<cloud::tools_message_response>(
      [&](auto done) { return cloud_.send_ex_message(u"c", u"hi", u"", tools, true, done); }, rows);
  // The other three read their replies the same way.
  const std::vector<reply_case> some = {rows[0], rows[5], rows[8], rows[12], rows[17]};
  // The rows in some are a message, a tool call, a tool call without arguments, an unknown type
  // and a 500. They are picked by index from the table above, so its order matters.
  check<cloud::tools_message_response>(
      [&](auto done) { return cloud_.send_ex_result(u"c", "c1", u"t", u"o", u"", tools, done); },
      some);
  check<cloud::tools_message_response>(
      [&](auto done) {
        return cloud_.send_tools_message(u"c", u"hi", cloud::access_mode::read, done);
      },
      some);
  check<cloud::tools_message_response>(
      [&](auto done) {
        return cloud_.send_tools_result(u"c", "c1", u"t", u"o", cloud::access_mode::none, done);
      },
      some);
}

// Only a transport failure is logged, with the error text alone, on "cloud".
TEST_F(cloud_replies_test, tool_messages_log_transport_failures_only) {
  const ordered_json tools = ordered_json::array();
  // Each entry starts its operation and stores the handle itself, because dropping the handle
  // would cancel the request before the test can answer it. The name is also the start of the
  // expected log line.
  const std::pair<const char*,
                  std::function<void(const cloud::callback<cloud::tools_message_response>&)>>
      operations[] = {
          {"send_ex_message",
           [&](const auto& done) {
             handles_.push_back(
                 cloud_.send_ex_message(u"c", u"secret text", u"", tools, true, done));
           }},
          {"send_ex_result",
           [&](const auto& done) {
             handles_.push_back(cloud_.send_ex_result(u"c", "c1", u"t", u"o", u"", tools, done));
           }},
          {"send_tools_message",
           [&](const auto& done) {
             handles_.push_back(
                 cloud_.send_tools_message(u"c", u"hi", cloud::access_mode::read, done));
           }},
          {"send_tools_result",
           [&](const auto& done) {
             handles_.push_back(
                 cloud_.send_tools_result(u"c", "c1", u"t", u"o", cloud::access_mode::write, done));
           }},
      };
  // Each operation is started three times: first without a reply, then with a 500, then with an
  // unreadable 200. All three reach the caller as errors, and only the first may leave a line.
  for (const auto& [name, start] : operations) {
    SCOPED_TRACE(name);
    // Made afresh in each round, so the line counts below concern one operation.
    varnex::test::log_capture capture("cloud");
    std::vector<std::string> results;
    const auto done = [&results](const async_result<cloud::tools_message_response>& r) {
      results.push_back(varnex::test::described(r));
    };
    start(done);
    // The last logged call is the one just started; the index is worked out again each time
    // because each start adds a call.
    log_->fail(log_->calls.size() - 1, u"Host cloud.penlark.example not found");
    // The line is compared whole, so it can hold only the operation's name and the error text. The
    // message sent, "secret text" for the first operation, would make it differ.
    EXPECT_THAT(capture.lines(),
                testing::ElementsAre(std::string("error ") + name +
                                     " failed: Host cloud.penlark.example not found\n"));
    start(done);
    log_->respond(log_->calls.size() - 1, {500, {}, R"({"code":"INTERNAL_ERROR"})"});
    start(done);
    log_->respond(log_->calls.size() - 1, {200, {}, "not json"});
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_THAT(results,
                testing::ElementsAre("error: Host cloud.penlark.example not found",
                                     "error: Internal server error", "error: malformed JSON"));
  }
}

// A list is taken whole or not at all: one record without a prompt fails it. null is an empty
// list, and a bare 5 is treated like a list with one unusable record, hence the missing id.
TEST_F(cloud_replies_test, action_replies) {
  // Builds an action whose name repeats its id, so the order shows in the result. more is placed
  // before the closing brace and has to start with a comma.
  const auto record = [](const std::string& id, const std::string& more = "") {
    return R"({"id":)" + id + R"(,"name":"N)" + id + R"(","prompt":"P")" + more + "}";
  };
  // In the first sorted case the indexes are 2, none, -1, 0 and 2: action 3 leads, 2 and 4 tie at
  // 0, 1 and 5 tie at 2, and ties keep the reply's order. In the next, 1.5, a string and
  // 4294967296, which is 2 to the power 32, count as 0 and go before action 1. The object gives 2,
  // 1, 3 by its keys a, b, c, and then -5 moves 3 to the front.
  check<std::vector<cloud::user_action>>(
      [this](auto done) { return cloud_.list_actions(done); },
      {
          {200, "[]", "[]"},
          {200, "null", "[]"},
          // A stable sort by order index; a missing or unusable one sorts as 0.
          {200,
           "[" + record("1", R"(,"orderIndex":2)") + "," + record("2") + "," +
               record("3", R"(,"orderIndex":-1)") + "," + record("4", R"(,"orderIndex":0)") + "," +
               record("5", R"(,"orderIndex":2)") + "]",
           "[3 N3 P null | 2 N2 P null | 4 N4 P null | 1 N1 P null | 5 N5 P null]"},
          {200,
           "[" + record("1", R"(,"orderIndex":1)") + "," + record("2", R"(,"orderIndex":1.5)") +
               "," + record("3", R"(,"orderIndex":"3")") + "," +
               record("4", R"(,"orderIndex":4294967296)") + "]",
           "[2 N2 P null | 3 N3 P null | 4 N4 P null | 1 N1 P null]"},
          // An object's member values in key order, then sorted.
          {200,
           R"({"b":)" + record("1") + R"(,"a":)" + record("2") + R"(,"c":)" +
               record("3", R"(,"orderIndex":-5)") + "}",
           "[3 N3 P null | 2 N2 P null | 1 N1 P null]"},
          {200, "5", R"(error: missing field: "id")"},
          {200, "[" + record("1") + R"(,{"id":2,"name":"N2"},)" + record("3") + "]",
           R"(error: missing field: "prompt")"},
          {200, R"([{"id":2.0,"name":"N","prompt":"P"}])",
           R"(error: field "id" must be an integer)"},
          {200,
           "[" + record("1", R"(,"data":null)") + "," + record("2", R"(,"data":"")") + "," +
               record("3", R"(,"data":{"icon":{"format":"png"}})") + "]",
           R"([1 N1 P null | 2 N2 P "" | 3 N3 P {"icon":{"format":"png"}}])"},
          {200, "", "error: malformed JSON"},
          {transport_failure, "", "error: Connection refused"},
      });

  // The batch keeps the reply's order.
  check<std::vector<cloud::user_action>>(
      [this](auto done) { return cloud_.update_actions_batch({}, done); },
      {
          {200,
           "[" + record("1", R"(,"orderIndex":2)") + "," + record("2", R"(,"orderIndex":1)") + "]",
           "[1 N1 P null | 2 N2 P null]"},
          {200, "null", "[]"},
          {200, R"([{"id":1,"name":"N","prompt":5}])", R"(error: field "prompt" must be a string)"},
      });

  // Create and update read a single record, so an array around it fails, and orderIndex is
  // ignored. One expected name is split into two literals because a hex escape takes in all the
  // hex digits that follow: written together, \x9f and the letter e would be read as one number.
  const std::vector<reply_case> one = {
      {200, record("7", R"(,"orderIndex":3,"data":[1])"), "7 N7 P [1]"},
      {201, R"({"id":7,"name":"Gr\u00fc\u00dfe","prompt":""})",
       "7 Gr\xc3\xbc\xc3\x9f"
       "e  null"},
      {200, R"({"name":"N","prompt":"P"})", R"(error: missing field: "id")"},
      {200, R"([{"id":7,"name":"N","prompt":"P"}])", R"(error: missing field: "id")"},
      {200, R"({"id":7,"prompt":"P"})", R"(error: missing field: "name")"},
      {200, "", "error: malformed JSON"},
      {404, R"({"code":"NOT_FOUND"})", "error: Not found"},
  };
  // The id 0 sent in plays no part in the result; the id comes from the reply, 7 here.
  check<cloud::user_action>(
      [this](auto done) {
        return cloud_.create_action({0, u"N", u"P", nullptr}, done);
      },
      one);
  check<cloud::user_action>(
      [this](auto done) {
        return cloud_.update_action({7, u"N", u"P", nullptr}, done);
      },
      one);

  check<wstring>([this](auto done) { return cloud_.execute_action(7, u"text", done); },
                 {
                     {200, R"({"text":"Better text"})", "Better text"},
                     {200, R"({"result":"Better text"})", R"(error: missing field: "text")"},
                     {200, R"({"text":null})", R"(error: field "text" must be a string)"},
                     {200, "", "error: malformed JSON"},
                 });
}

TEST_F(cloud_replies_test, document_replies) {
  // 1709288430 seconds is 2024-03-01 10:20:30 UTC. The expected text counts nanoseconds, hence the
  // nine extra zeros, and the ISO string in the table names the same instant.
  const std::string doc3 = R"({"id":3,"name":"Notes","contentType":"text/plain","sizeBytes":12,)"
                           R"("updatedAt":1709288430,"associatedChatSessionId":"c-9"})";
  const std::string doc3_text = "3 Notes text/plain 12 1709288430000000000 c-9";
  // id, name and contentType are fixed; the case supplies the rest, without a leading comma.
  const auto doc = [](const std::string& members) {
    return R"({"id":4,"name":"N","contentType":"text/plain",)" + members + "}";
  };
  const std::string max = std::to_string(std::numeric_limits<std::uint64_t>::max());
  // sizeBytes takes a number and cuts the fraction, so 12.7 gives 12, but a string or null fails.
  // A null chat id means no chat, while a number there is an error. name and contentType are
  // checked before sizeBytes: the row that lacks both name and size reports the name.
  const std::vector<reply_case> one = {
      {200, doc3, doc3_text},
      {201, doc(R"("sizeBytes":12.7,"updatedAt":"2024-03-01T10:20:30Z","extra":1)"),
       "4 N text/plain 12 1709288430000000000 no chat"},
      {200, doc(R"("sizeBytes":0,"updatedAt":0,"associatedChatSessionId":null)"),
       "4 N text/plain 0 0 no chat"},
      {200, doc(R"("sizeBytes":"12","updatedAt":0)"),
       R"(error: field "sizeBytes" must be a number)"},
      {200, doc(R"("sizeBytes":null,"updatedAt":0)"),
       R"(error: field "sizeBytes" must be a number)"},
      {200, doc(R"("updatedAt":0)"), R"(error: missing field: "sizeBytes")"},
      {200, doc(R"("sizeBytes":1)"), R"(error: missing field: "updatedAt")"},
      {200, doc(R"("sizeBytes":1,"updatedAt":"yesterday")"),
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {200, doc(R"("sizeBytes":1,"updatedAt":0,"associatedChatSessionId":5)"),
       R"(error: field "associatedChatSessionId" must be a string)"},
      {200, R"({"id":4,"contentType":"text/plain","updatedAt":0})",
       R"(error: missing field: "name")"},
      {200, R"({"id":4,"name":"N","contentType":7})",
       R"(error: field "contentType" must be a string)"},
      {200, "[" + doc3 + "]", R"(error: missing field: "id")"},
      // Sizes outside the field's range are clamped to it.
      {200, doc(R"("sizeBytes":-5,"updatedAt":0)"), "4 N text/plain 0 0 no chat"},
      {200, doc(R"("sizeBytes":-0.5,"updatedAt":0)"), "4 N text/plain 0 0 no chat"},
      {200, doc(R"("sizeBytes":1e30,"updatedAt":0)"), "4 N text/plain " + max + " 0 no chat"},
      {200, doc(R"("sizeBytes":18446744073709551615,"updatedAt":0)"),
       "4 N text/plain " + max + " 0 no chat"},
      {200, "", "error: malformed JSON"},
      {409, R"({"code":"CONFLICT"})", "error: Conflict"},
      {transport_failure, "", "error: Connection refused"},
  };
  const cloud::bytes content = {'h', 'i'};
  check<cloud::document>(
      [&](auto done) { return cloud_.create_document(u"N", content, "text/plain", done); }, one);
  check<cloud::document>(
      [&](auto done) { return cloud_.save_document(4, u"N", content, "text/plain", done); }, one);
  check<cloud::document>(
      [&](auto done) { return cloud_.update_document(4, u"N", std::nullopt, done); }, one);

  // Unlike actions, documents are not sorted: an array keeps its order, and an object is read by
  // key, so a comes before z. One bad document fails the list.
  check<std::vector<cloud::document>>(
      [this](auto done) { return cloud_.get_documents(done); },
      {
          {200, "[]", "[]"},
          {200, "null", "[]"},
          {200, "[" + doc3 + "," + doc(R"("sizeBytes":1,"updatedAt":0)") + "]",
           "[" + doc3_text + " | 4 N text/plain 1 0 no chat]"},
          {200, R"({"z":)" + doc3 + R"(,"a":)" + doc(R"("sizeBytes":1,"updatedAt":0)") + "}",
           "[4 N text/plain 1 0 no chat | " + doc3_text + "]"},
          {200, "5", R"(error: missing field: "id")"},
          {200, "[" + doc3 + "," + doc(R"("sizeBytes":1)") + "," + doc3 + "]",
           R"(error: missing field: "updatedAt")"},
          {200, "", "error: malformed JSON"},
          {401, R"({"code":"UNAUTHORIZED"})", "error: Unauthorized"},
      });

  // The content as it came: no parsing, any bytes.
  const std::string raw("a\0b\xff\xfe\r\n", 7);
  // The length 7 given for raw keeps the zero byte in the middle, which would otherwise end the
  // string after one character. An error status still has its body read for a code.
  check<cloud::bytes>([this](auto done) { return cloud_.load_document(4, done); },
                      {
                          {200, raw, raw},
                          {200, "", ""},
                          {200, R"({"not":"parsed"})", R"({"not":"parsed"})"},
                          {404, R"({"code":"NOT_FOUND"})", "error: Not found"},
                          {transport_failure, "", "error: Connection refused"},
                      });
}

// Calls the conversion directly, since JSON text has no way to write infinity or NaN. A double
// outside the range must be caught before the cast, which C++ leaves undefined there, and NaN
// needs its own care because less-than and greater-than are both false for it.
TEST(http_cloud_documents_test, sizes_clamp_to_the_field) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // 9007199254740992 is 2 to the power 53 and converts exactly. Doubles just below 2 to the power
  // 64 are 2048 apart, so the largest one that fits ends in 549568, and 2 to the power 64 itself
  // already clamps to the maximum.
  const std::pair<json, std::uint64_t> rows[] = {
      {json(12), 12},
      {json(12.99), 12},
      {json(-1), 0},
      {json(-1e300), 0},
      {json(9007199254740992.0), 9007199254740992},
      {json(18446744073709549568.0), 18446744073709549568u},  // the last double below 2^64
      {json(18446744073709551616.0), max},
      {json(std::numeric_limits<double>::infinity()), max},
      {json(-std::numeric_limits<double>::infinity()), 0},
      {json(std::numeric_limits<double>::quiet_NaN()), 0},
      {json(std::uint64_t{max}), max},
  };
  for (const auto& [number, size] : rows) {
    // dump() writes infinity and NaN as null, so those rows show null in a trace.
    SCOPED_TRACE(number.dump());
    EXPECT_EQ(rest::size_from_number(number), size);
  }
}

// Dropping the handle is how a caller gives up an operation. The back end must see the
// cancellation, and a reply that still arrives must not reach the callback, whose captured objects
// may be gone by then.
TEST_F(cloud_replies_test, a_dropped_handle_cancels_and_never_calls_back) {
  bool called = false;
  auto handle =
      cloud_.load_document(4, [&called](const async_result<cloud::bytes>&) { called = true; });
  ASSERT_EQ(log_->calls.size(), 1u);
  handle.reset();
  EXPECT_TRUE(log_->calls[0].cancelled);
  log_->respond(0, {200, {}, "late"});
  EXPECT_FALSE(called);
}
