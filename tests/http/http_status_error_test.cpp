#include "http/http_status_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using varnex::wstring;
using varnex::net::http_response;
using varnex::net::http_status_error;

namespace {

std::optional<wstring> message(int status, std::string body) {
  return http_status_error(http_response{status, {}, std::move(body)});
}

const wstring generic = u"Server responded with HTTP error ";

}  // namespace

TEST(http_status_error_test, messages_by_status_code_details_and_message) {
  struct row {
    int status;
    std::string body;
    std::optional<wstring> expected;
  };
  const row rows[] = {
      // Success statuses give nothing, whatever the body.
      {200, R"({"code":"NOT_FOUND"})", std::nullopt},
      {204, "", std::nullopt},
      {299, "not json", std::nullopt},
      // Every other status is a failure.
      {300, "", generic + u"300"},
      {199, "", generic + u"199"},
      {0, "", generic + u"0"},
      {-1, "", generic + u"-1"},
      // The table comes before the service's message.
      {404, R"({"code":"NOT_FOUND","message":"No such document 12"})", u"Not found"},
      {401, R"({"code":"UNAUTHORIZED"})", u"Unauthorized"},
      {429, R"({"code":"AI_MONTHLY_LIMIT_EXCEEDED"})", u"Monthly AI limit exceeded"},
      {409, R"({"code":"ACCOUNT_ALREADY_EXISTS"})",
       u"An account with this email address already exists. Please log in with your password, "
       u"or use password recovery if you forgot it."},
      {503, R"({"code":"GOOGLE_TOKEN_VERIFICATION_UNAVAILABLE"})",
       u"Google sign-in is temporarily unavailable"},
      {500, R"({"code":"INTERNAL_ERROR"})", u"Internal server error"},
      // An unknown code falls back to the message, or the generic text with the body.
      {409, R"({"code":"SOMETHING_NEW","message":"Name is taken"})", u"Name is taken"},
      {409, R"({"code":"SOMETHING_NEW"})", generic + u"409:\n\n{\"code\":\"SOMETHING_NEW\"}"},
      // Codes are case-sensitive.
      {400, R"({"code":"validation_error"})", generic + u"400:\n\n{\"code\":\"validation_error\"}"},
      {400, R"({"code":"validation_error","message":"Bad name"})", u"Bad name"},
      // A code that is not a string counts as none.
      {400, R"({"code":404,"message":"m"})", u"m"},
      // The message is returned whatever it holds, the empty string included.
      {401, R"({"message":""})", u""},
      {400, R"({"message":"Caf\u00e9 \ud83d\ude00"})", u"Café 😀"},
      // Validation details: one string alone, without its key.
      {422, R"({"code":"VALIDATION_ERROR","details":{"email":"Email is invalid"}})",
       u"Email is invalid"},
      // Several: sorted by key, labels with blanks for underscores and a capital first.
      {422,
       R"({"code":"VALIDATION_ERROR","details":{"password":"Too short","display_name":"Required","count":3}})",
       u"Request validation failed:\nDisplay name: Required\nPassword: Too short"},
      // No string member: the table decides.
      {422, R"({"code":"CONSTRAINT_VIOLATION","details":{"size":5}})",
       u"Request validation failed"},
      // Details that are not an object are ignored.
      {422, R"({"code":"VALIDATION_ERROR","details":["x"]})", u"Request validation failed"},
      // Details are read only for the two validation codes.
      {409, R"({"code":"CONFLICT","details":{"name":"taken"}})", u"Conflict"},
      // Bodies that are no JSON object give the generic text with the body.
      {500, "", generic + u"500"},
      {502, "Bad gateway\nupstream down", generic + u"502:\n\nBad gateway\nupstream down"},
      {500, R"([{"code":"NOT_FOUND"}])", generic + u"500:\n\n[{\"code\":\"NOT_FOUND\"}]"},
      {500, R"("NOT_FOUND")", generic + u"500:\n\n\"NOT_FOUND\""},
      {500, R"({"code":"NOT_FOUND"} trailing)",
       generic + u"500:\n\n{\"code\":\"NOT_FOUND\"} trailing"},
      {503, "Fehler: überlastet", generic + u"503:\n\nFehler: überlastet"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.status) + " " + r.body);
    EXPECT_EQ(message(r.status, r.body), r.expected);
  }
}

TEST(http_status_error_test, generic_text_cuts_the_body_after_1000_units) {
  const std::string exactly(1000, 'x');
  EXPECT_EQ(message(500, exactly), generic + u"500:\n\n" + wstring(1000, u'x'));

  const std::string longer(1500, 'y');
  EXPECT_EQ(message(500, longer), generic + u"500:\n\n" + wstring(1000, u'y') + u"...");

  // Units, not bytes: 1001 two-byte letters are 1001 units and get cut to 1000.
  std::string umlauts;
  for (int i = 0; i < 1001; ++i)
    umlauts += "ä";
  EXPECT_EQ(message(500, umlauts), generic + u"500:\n\n" + wstring(1000, u'ä') + u"...");
}

TEST(http_status_error_test, the_cut_never_splits_a_surrogate_pair) {
  // U+1F600 is two units; at units 999 and 1000 the cut would leave its high half alone.
  const std::string body = std::string(999, 'x') + "\xF0\x9F\x98\x80" + "tail";
  EXPECT_EQ(message(502, body), generic + u"502:\n\n" + wstring(999, u'x') + u"...");
  // Ending at unit 1000 the pair fits whole.
  const std::string fits = std::string(998, 'x') + "\xF0\x9F\x98\x80" + "tail";
  EXPECT_EQ(message(502, fits), generic + u"502:\n\n" + wstring(998, u'x') + u"\U0001F600...");
}

TEST(http_status_error_test, replies_nested_deeper_than_512_levels_are_not_read) {
  const auto nested = [](std::size_t depth) {
    return R"({"message":"from the service","x":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
  };
  EXPECT_EQ(message(500, nested(511)), u"from the service");  // 512 levels with the object
  const wstring refused = generic + u"500:\n\nJSON nested deeper than 512 levels";
  EXPECT_EQ(message(500, nested(512)), refused);
  EXPECT_EQ(message(500, nested(100000)), refused);
  EXPECT_EQ(message(500, std::string(100000, '{')), refused);
}
