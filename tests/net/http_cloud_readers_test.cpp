// The REST client's readers, conversions and body styles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "net/http_cloud_framing.h"

namespace rest = varnex::net::rest;
using nlohmann::json;
using varnex::wstring;
using time_point = varnex::net::cloud_client::time_point;

namespace {

// Throws on malformed text, unlike rest::parse_body, which returns an error. The tests therefore
// pass it well-formed JSON, and a typing slip in a row ends that test with an exception instead of
// a wrong comparison.
json parsed(const std::string& text) {
  return json::parse(text);
}

// The seconds are widened to the clock's own finer unit without a range check. The time table
// below puts the limits at 9223372036 and -9223372036 seconds, where a 64-bit count of nanoseconds
// ends, so callers keep s between them.
time_point at_seconds(std::int64_t s) {
  return time_point(std::chrono::seconds(s));
}

}  // namespace

TEST(http_cloud_readers_test, parse_body_is_strict) {
  // The flag says whether the body must parse. A top-level scalar counts as a complete body, so
  // "12.5" and "null" pass, while an empty or blank body is an error and not an empty value.
  const std::pair<std::string, bool> rows[] = {
      {R"({"a":1})", true},
      {"[1,2]", true},
      {R"("text")", true},
      {"12.5", true},
      {"true", true},
      {"null", true},
      {" \n {} \t", true},  // white space around the value is fine
      {"", false},
      {"   ", false},
      {"{} x", false},            // text after the value
      {"[1] [2]", false},         // two values
      {"{\"a\":1} // c", false},  // no comments
      {"{'a':1}", false},
      {"{\"a\":1,}", false},
      {"nul", false},
      {"\"\xff\xfe\"", false},  // invalid UTF-8 in a string
  };
  for (const auto& [body, ok] : rows) {
    // Names the body in the failure message, since the loop would otherwise report the same source
    // line for whichever row broke.
    SCOPED_TRACE(body);
    const auto result = rest::parse_body(body);
    EXPECT_EQ(result.has_value(), ok);
    if (!ok) {
      // One fixed text covers the syntax errors and the invalid UTF-8 here, so callers can show or
      // compare it without parser details or positions in it.
      EXPECT_EQ(result.error(), "malformed JSON");
    }
  }
  // A body of "null" is a successful result that holds a JSON null. Code that tests a result for
  // success must not take that to mean there is an object inside.
  EXPECT_TRUE(rest::parse_body("null")->is_null());
  EXPECT_EQ(*rest::parse_body("[1]"), json::array({1}));
}

TEST(http_cloud_readers_test, parse_body_refuses_nesting_deeper_than_512_levels) {
  // Builds properly closed arrays, so depth is the sole reason to refuse them: nested(2) is
  // "[[]]", nested(512) is the deepest accepted body and nested(513) the first one over the limit.
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_TRUE(rest::parse_body(nested(512)).has_value());
  // Puts the deep part inside a member's value, which shows that the limit counts levels anywhere
  // in the body and not just at its start.
  const std::string deep_arguments = R"({"type":"tool_call","arguments":)" +
                                     std::string(100000, '[') + std::string(100000, ']') + "}";
  // The run of 100000 "{" already breaks the grammar at its second character, where a key is due.
  // It must still give the nesting text, so the depth verdict takes precedence over "malformed
  // JSON".
  for (const std::string& body : {nested(513), deep_arguments, std::string(100000, '{')}) {
    const auto result = rest::parse_body(body);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "JSON nested deeper than 512 levels");
  }
}

// Runs three readers over one table by turning each outcome into text. The exact wording is part
// of the contract, because the completions hand these texts on to their callbacks as the error.
TEST(http_cloud_readers_test, failure_texts_of_the_readers) {
  struct row {
    const char* reader;
    const char* body;
    const char* key;
    std::string expected;  // the value, or "error: " and the failure text
  };
  // A value that is not an object, such as [1] or null, reports a missing field, while a field
  // that is present but null reports a wrong type. Integers are judged by how they are written, so
  // 7.0 and 1e3 are refused although they are whole. The range rows catch narrowing: 4294967303 is
  // 2^32 + 7 and would become 7 in 32 bits, and 18446744073709551615 would become -1. Keys match
  // by case, so "ID" does not serve for "id".
  const row rows[] = {
      {"string", R"({"role":"user"})", "role", "user"},
      {"string", R"({"role":""})", "role", ""},
      {"string", R"({"name":"Ünïcode"})", "name", "Ünïcode"},
      {"string", R"({})", "role", R"(error: missing field: "role")"},
      {"string", R"([1])", "name", R"(error: missing field: "name")"},
      {"string", R"("name")", "name", R"(error: missing field: "name")"},
      {"string", R"(null)", "name", R"(error: missing field: "name")"},
      {"string", R"({"name":null})", "name", R"(error: field "name" must be a string)"},
      {"string", R"({"name":5})", "name", R"(error: field "name" must be a string)"},
      {"string", R"({"name":true})", "name", R"(error: field "name" must be a string)"},
      {"string", R"({"name":{}})", "name", R"(error: field "name" must be a string)"},
      {"string", R"({"name":["a"]})", "name", R"(error: field "name" must be a string)"},
      {"int", R"({"id":7})", "id", "7"},
      {"int", R"({"id":-3})", "id", "-3"},
      {"int", R"({"id":2147483647})", "id", "2147483647"},
      {"int", R"({"id":-2147483648})", "id", "-2147483648"},
      {"int", R"({"id":7.0})", "id", R"(error: field "id" must be an integer)"},
      {"int", R"({"id":1e3})", "id", R"(error: field "id" must be an integer)"},
      {"int", R"({"id":"7"})", "id", R"(error: field "id" must be an integer)"},
      {"int", R"({"id":null})", "id", R"(error: field "id" must be an integer)"},
      {"int", R"({"id":true})", "id", R"(error: field "id" must be an integer)"},
      // Out of range: refused, never cut to another id.
      {"int", R"({"id":2147483648})", "id", R"(error: field "id" is out of range)"},
      {"int", R"({"id":-2147483649})", "id", R"(error: field "id" is out of range)"},
      {"int", R"({"id":4294967303})", "id", R"(error: field "id" is out of range)"},
      {"int", R"({"id":18446744073709551615})", "id", R"(error: field "id" is out of range)"},
      {"int", R"({"ID":7})", "id", R"(error: missing field: "id")"},
      {"int", R"([{"id":7}])", "id", R"(error: missing field: "id")"},
      {"time", R"({"updatedAt":null})", "updatedAt",
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({"updatedAt":true})", "updatedAt",
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({"updatedAt":[0]})", "updatedAt",
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({"updatedAt":"2024-03-01T10:00:00.5Z"})", "updatedAt",
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({"updatedAt":"2024-03-01 10:00:00"})", "updatedAt",
       R"(error: field "updatedAt" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({"periodFrom":1e300})", "periodFrom",
       R"(error: field "periodFrom" must be a timestamp number or ISO 8601 string)"},
      {"time", R"({})", "periodTo", R"(error: missing field: "periodTo")"},
      {"time", R"(5)", "periodTo", R"(error: missing field: "periodTo")"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.reader) + " " + r.body);
    const json value = parsed(r.body);
    std::string got;
    // The std::string makes this compare characters. Comparing two const char* with == would
    // compare their addresses.
    if (std::string(r.reader) == "string") {
      const auto result = rest::get_string(value, r.key);
      got = result ? *result : "error: " + result.error();
    } else if (std::string(r.reader) == "int") {
      // get_int takes no key and reads "id" by itself, so the key column serves the other two
      // readers and merely documents these rows.
      const auto result = rest::get_int(value);
      got = result ? std::to_string(*result) : "error: " + result.error();
    } else {
      // The time rows here all expect a failure. The count is printed so that a value accepted by
      // mistake shows up in the message; accepted times have their own table in the next test.
      const auto result = rest::get_time_point(value, r.key);
      got =
          result ? std::to_string(result->time_since_epoch().count()) : "error: " + result.error();
    }
    EXPECT_EQ(got, r.expected);
  }
}

// Covers both accepted forms of a time, a JSON number of seconds since 1970 and UTC text ending in
// Z, and checks that they agree to the clock's unit.
TEST(http_cloud_readers_test, time_values_as_seconds_and_utc_text) {
  // 2024-03-01T10:20:30Z
  const std::int64_t s = 1709288430;
  struct row {
    std::string json_value;
    std::optional<time_point> expected;
  };
  // Fractions finer than the clock are cut, so 1.9 ns becomes 1 ns. In text, month, hour, minute
  // and second are checked against fixed limits, but a day up to 31 passes for a shorter month and
  // rolls over: 31 April gives 1 May. Second 60 rolls over as well, which makes
  // 2016-12-31T23:59:60Z midnight of 1 January 2017. Whether the result fits is a separate test,
  // so a well-formed year 9999 still fails.
  const row rows[] = {
      {std::to_string(s), at_seconds(s)},
      {std::to_string(s) + ".5", at_seconds(s) + std::chrono::milliseconds(500)},
      {"-1.5", time_point(std::chrono::milliseconds(-1500))},  // truncated toward zero
      {"0.0000000019", time_point(std::chrono::nanoseconds(1))},
      {"0", time_point{}},
      {R"("2024-03-01T10:20:30Z")", at_seconds(s)},
      {R"("2024-03-01t10:20:30z")", at_seconds(s)},                // either case
      {R"(" \t\n2024-03-01T10:20:30Z")", at_seconds(s)},           // leading white space
      {R"("2024-03-01T10:20:30Z+02:00 ignored")", at_seconds(s)},  // after the Z: ignored
      {R"("2024-3-1T1:2:3Z")", at_seconds(1709254923)},            // one digit per field
      {R"("1970-01-01T00:00:00Z")", time_point{}},
      {R"("2024-02-29T00:00:00Z")", at_seconds(1709164800)},  // a leap day
      {R"("2016-12-31T23:59:60Z")", at_seconds(1483228800)},  // a leap second, as the std reader
      {R"("2262-04-11T23:47:16Z")", at_seconds(9223372036)},  // the last whole second that fits
      {R"("2262-04-11T23:47:17Z")", std::nullopt},
      {R"("1677-09-21T00:12:44Z")", at_seconds(-9223372036)},  // the first
      {R"("1677-09-21T00:12:43Z")", std::nullopt},
      {R"("9999-12-31T23:59:59Z")", std::nullopt},  // readable, but no time point holds it
      {R"("2023-02-29T00:00:00Z")", at_seconds(1677628800)},  // no such day: 1 March
      {R"("2024-04-31T00:00:00Z")", at_seconds(1714521600)},
      {R"("2024-13-01T00:00:00Z")", std::nullopt},
      {R"("2024-00-01T00:00:00Z")", std::nullopt},
      {R"("2024-01-01T24:00:00Z")", std::nullopt},
      {R"("2024-01-01T00:60:00Z")", std::nullopt},
      {R"("2024-01-01T00:00:61Z")", std::nullopt},
      {R"("20240-01-01T00:00:00Z")", std::nullopt},  // five-digit year
      {R"("2024-001-01T00:00:00Z")", std::nullopt},  // three-digit month
      {R"("2024-01-01T00:00:00")", std::nullopt},    // no Z
      {R"("2024-01-01T00:00:00+00:00")", std::nullopt},
      {R"("2024-01-01X00:00:00Z")", std::nullopt},
      {R"("+2024-01-01T00:00:00Z")", std::nullopt},
      {R"("2024-01-01T00:00Z")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("1709288430")", std::nullopt},  // seconds as text are no time
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.json_value);
    // json_value is spliced in as raw JSON, which is why the text rows carry their own quotes and
    // the number rows have none. The second row becomes {"t":1709288430.5}.
    const auto result = rest::get_time_point(parsed(R"({"t":)" + r.json_value + "}"), "t");
    if (r.expected) {
      // Must be an ASSERT, since the next line dereferences the result.
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(*result, *r.expected);
    } else {
      EXPECT_FALSE(result.has_value());
    }
  }
}

// The time zone belongs to the whole process, so the test puts it back at the end. It uses EXPECT
// throughout, because a failing ASSERT would return early and leave the last zone set for the
// tests that follow.
TEST(http_cloud_readers_test, utc_text_does_not_depend_on_the_local_time_zone) {
  const char* old = std::getenv("TZ");
  // Copied before the first setenv, which may invalidate the pointer from getenv. Later, old is
  // tested for null but its text is not read again; null means TZ was unset and has to be unset
  // again, not set to "".
  const std::string saved = old ? old : "";
  for (const char* zone : {"UTC", "America/New_York", "Asia/Kathmandu", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    // A July noon makes a local-time mistake visible. Read as New York time, four hours behind UTC
    // in summer, it would come out as 1719849600 instead of 1719835200.
    EXPECT_EQ(rest::parse_utc_time("2024-07-01T12:00:00Z"), at_seconds(1719835200));
    // A plain number of seconds has no zone either and must give the same instant as the text
    // above.
    EXPECT_EQ(rest::get_time_point(parsed(R"({"t":1719835200})"), "t").value(),
              at_seconds(1719835200));
  }
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// The target type sets the range. A number outside it, a fraction form or a string yields nullopt,
// so a caller can tell a refused value from a real 0.
TEST(http_cloud_readers_test, integer_values_must_fit_their_field) {
  EXPECT_EQ(rest::integer_value<std::int64_t>(parsed("9223372036854775807")),
            std::optional<std::int64_t>(9223372036854775807));
  // This is 2^63, one more than the largest signed 64-bit value. The parser can hold it as
  // unsigned, so the refusal has to come from the range check and not from parsing.
  EXPECT_EQ(rest::integer_value<std::int64_t>(parsed("9223372036854775808")), std::nullopt);
  EXPECT_EQ(rest::integer_value<std::int32_t>(parsed("-5")), std::optional<std::int32_t>(-5));
  EXPECT_EQ(rest::integer_value<std::int32_t>(parsed("5.0")), std::nullopt);
  EXPECT_EQ(rest::integer_value<std::int32_t>(parsed("\"5\"")), std::nullopt);
}

TEST(http_cloud_readers_test, utf8_conversions) {
  // A surrogate pair is one four-byte sequence.
  EXPECT_EQ(rest::to_utf8(u"a\u00e9\U0001F600"), "a\xc3\xa9\xf0\x9f\x98\x80");
  // The four bytes must come back as two UTF-16 units, the surrogate pair D83D DE00, so lengths
  // differ between the two forms: seven bytes here against four units.
  EXPECT_EQ(rest::from_utf8("a\xc3\xa9\xf0\x9f\x98\x80"), u"a\u00e9\U0001F600");
  // Invalid text in either direction becomes U+FFFD.
  EXPECT_EQ(rest::to_utf8(wstring(u"x") + char16_t(0xD800) + u"y"), "x\xef\xbf\xbdy");
  // 0xFF cannot occur in UTF-8. One such byte becomes one U+FFFD, and the text on both sides of it
  // survives.
  EXPECT_EQ(rest::from_utf8("x\xffy"), u"x\uFFFDy");
  EXPECT_EQ(rest::to_utf8(u""), "");
}

TEST(http_cloud_readers_test, request_ids_are_fresh_lower_case_uuids) {
  // regex_match must match the whole string, so extra characters at either end fail. The form
  // fixes lower-case hex digits and the places of the hyphens, 32 + 4 = 36 characters, but leaves
  // the version and variant digits open.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const std::string first = rest::generate_request_id();
  const std::string second = rest::generate_request_id();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
}

TEST(http_cloud_readers_test, body_styles) {
  // The keys are given out of order on purpose. nlohmann's json keeps its members sorted, so the
  // order of the text is already lost after parsing.
  const json settings = parsed(R"({"version":1,"actions":[]})");
  // Compact: sorted keys, no white space at all.
  EXPECT_EQ(rest::compact_body(settings), R"({"actions":[],"version":1})");
  EXPECT_EQ(rest::compact_body(settings).size(), 26u);

  // Request-body style: four spaces, sorted keys, empty containers closed on their line,
  // no line break after the last bracket, non-ASCII as UTF-8 bytes.
  json body;
  body["name"] = "Caf\xc3\xa9 \xf0\x9f\x98\x80";
  body["associatedChatSessionId"] = nullptr;
  // array() and object() state the kind outright. In a bare brace list nlohmann guesses, and a
  // list made up of pairs that each start with a string becomes an object.
  body["items"] = json::array({1, json::object({{"b", true}, {"a", "x"}})});
  body["empty"] = json::object();
  body["none"] = json::array();
  EXPECT_EQ(rest::request_body(body),
            "{\n"
            "    \"associatedChatSessionId\": null,\n"
            "    \"empty\": {},\n"
            "    \"items\": [\n"
            "        1,\n"
            "        {\n"
            "            \"a\": \"x\",\n"
            "            \"b\": true\n"
            "        }\n"
            "    ],\n"
            "    \"name\": \"Caf\xc3\xa9 \xf0\x9f\x98\x80\",\n"
            "    \"none\": []\n"
            "}");
  EXPECT_EQ(rest::request_body(json::object()), "{}");

  // Insertion order for the extended chat bodies.
  nlohmann::ordered_json ordered;
  // The keys go in unsorted, since sorting would put "instructions" before "text". ordered_json
  // keeps the order of insertion, and request_body must not convert to plain json on the way, or
  // that order would be lost.
  ordered["text"] = "hi";
  ordered["instructions"] = "";
  ordered["tools"] = nlohmann::ordered_json::array();
  ordered["useConversationContext"] = false;
  EXPECT_EQ(rest::request_body(ordered),
            "{\n"
            "    \"text\": \"hi\",\n"
            "    \"instructions\": \"\",\n"
            "    \"tools\": [],\n"
            "    \"useConversationContext\": false\n"
            "}");

  // Invalid UTF-8 never throws: it is replaced.
  json broken;
  // The literal is split because a hex escape takes as many hex digits as follow it: in "a\xffb"
  // the b would become part of the escape.
  broken["text"] = std::string(
      "a\xff"
      "b");
  // By default nlohmann's dump throws on invalid UTF-8. The replacement is U+FFFD, the bytes EF BF
  // BD, and the expected literal is split for the same reason as the one above.
  EXPECT_EQ(rest::compact_body(broken),
            "{\"text\":\"a\xef\xbf\xbd"
            "b\"}");
}

TEST(http_cloud_readers_test, urls_and_path_segments) {
  // request_url puts one slash between the two parts and looks at neither, so paths are written
  // without a leading slash.
  EXPECT_EQ(rest::request_url(u"https://cloud.penlark.example/api", u"api/me"),
            "https://cloud.penlark.example/api/api/me");
  EXPECT_EQ(rest::request_url(u"https://cloud.penlark.example/api/", u"api/me"),
            "https://cloud.penlark.example/api//api/me");
  // The host stays in UTF-8 and is not turned into its ASCII form at this stage. Negative ids are
  // plain decimal text.
  EXPECT_EQ(rest::request_url(u"https://h\u00e9.example", u"api/documents/" + rest::path_id(-3)),
            "https://h\xc3\xa9.example/api/documents/-3");
  EXPECT_EQ(rest::path_id(2147483647), u"2147483647");

  // Letters, digits and - . _ ~ pass through, and the other characters are escaped byte by byte in
  // UTF-8, so é gives two escapes, %C3%A9. The slash becomes %2F, which keeps an id in one
  // segment, and % becomes %25, so an id that already looks escaped decodes back to itself.
  const std::pair<wstring, wstring> segments[] = {
      {u"6f1c2a9e-0b7d-4c1e-9a51-3f0e8d7c6b5a", u"6f1c2a9e-0b7d-4c1e-9a51-3f0e8d7c6b5a"},
      {u"chat_01.v2~x", u"chat_01.v2~x"},
      {u"", u""},
      {u"../../auth/logout", u"..%2F..%2Fauth%2Flogout"},
      {u"..", u".."},  // refused by the back end, since no encoding keeps it one segment
      {u"a?b#c%d e", u"a%3Fb%23c%25d%20e"},
      {u"\u00e9", u"%C3%A9"},
  };
  for (const auto& [id, segment] : segments)
    EXPECT_EQ(rest::path_segment(id), segment);
}

TEST(http_cloud_readers_test, header_sets) {
  using varnex::net::http_headers;
  // Empty values still produce both headers, so leaving them out is up to the caller, who then
  // passes a different header set.
  EXPECT_EQ(rest::identity_headers(u"", u""),
            (http_headers{{"X-User-Key", ""}, {"X-User-Login", ""}}));
  // The arguments are login first, then key, the reverse of the order in the expected list. Both
  // are wide strings of the same type, so swapping them would compile.
  EXPECT_EQ(rest::post_headers(u"j\u00f6rg@example.com", u"k-1"),
            (http_headers{{"Content-Type", "application/json"},
                          {"X-User-Key", "k-1"},
                          {"X-User-Login", "j\xc3\xb6rg@example.com"}}));
  EXPECT_EQ(rest::json_content_type(), (http_headers{{"Content-Type", "application/json"}}));
}
