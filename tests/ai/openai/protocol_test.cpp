// The JSON of the OpenAI Responses API: exact step bodies, the record writers, and the reading
// of replies with the rule that chooses a step's result.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/backend_test_support.h"
#include "ai/openai/protocol.h"
#include "openai_test_server.h"

namespace varnex::test {
namespace {

namespace openai = ai::openai;
using openai_server = openai_test_server;

// The two definitions cover both shapes of a tool: without parameters the "parameters" key is
// missing from the body, and with one parameter the full object schema is written.
const tools::tool_def<"get_text"> get_text(u"Returns the text.");
const tools::tool_def<"echo", tools::parameter<tools::string>> echo(
    u"Echoes the text", tools::parameter<tools::string>(u"text", u"The text"));

// The request is a plain function pointer, to which the captureless lambdas of the table convert,
// so each row creates its request when its turn comes. The tool pointers do not own anything; they
// refer to the definitions above, which live as long as the program.
struct body_case {
  const char* name;
  std::unique_ptr<ai::agent_request> (*request)();
  std::vector<const tools::abstract_tool_def*> tools;
  std::string conversation;
  wstring instructions;
  std::string expected;
};

// Bodies are compared as whole strings, which fixes the four-space indentation and the key order:
// model, input, conversation, instructions, tools, parallel_tool_calls. An empty conversation,
// instruction text or tool list loses its key, whereas an empty input is still written as an empty
// array.
TEST(openai_protocol_test, step_bodies_are_exact) {
  const body_case cases[] = {
      {"message in a conversation with instructions and a tool",
       [] -> std::unique_ptr<ai::agent_request> {
         return std::make_unique<ai::message_request>(u"Hi \"you\" \U0001F600 \u00fc");
       },
       {&get_text},
       "conv_1",
       u"Be brief.",
       "{\n"
       "    \"model\": \"gpt-5.1\",\n"
       "    \"input\": [\n"
       "        {\n"
       "            \"type\": \"message\",\n"
       "            \"role\": \"user\",\n"
       "            \"content\": \"Hi \\\"you\\\" \xF0\x9F\x98\x80 \xC3\xBC\"\n"
       "        }\n"
       "    ],\n"
       "    \"conversation\": \"conv_1\",\n"
       "    \"instructions\": \"Be brief.\",\n"
       "    \"tools\": [\n"
       "        {\n"
       "            \"type\": \"function\",\n"
       "            \"name\": \"get_text\",\n"
       "            \"description\": \"Returns the text.\"\n"
       "        }\n"
       "    ],\n"
       "    \"parallel_tool_calls\": false\n"
       "}"},
      {"tool result without conversation, instructions or tools",
       [] -> std::unique_ptr<ai::agent_request> {
         return std::make_unique<ai::function_call_result_request>("call_7", u"one\ntwo");
       },
       {},
       "",
       u"",
       "{\n"
       "    \"model\": \"gpt-5.1\",\n"
       "    \"input\": [\n"
       "        {\n"
       "            \"type\": \"function_call_output\",\n"
       "            \"call_id\": \"call_7\",\n"
       "            \"output\": \"one\\ntwo\"\n"
       "        }\n"
       "    ],\n"
       "    \"parallel_tool_calls\": false\n"
       "}"},
      {"tool result with instructions and a tool with a parameter, no conversation",
       [] -> std::unique_ptr<ai::agent_request> {
         return std::make_unique<ai::function_call_result_request>("c", u"ok");
       },
       {&echo},
       "",
       u"Use tools.",
       "{\n"
       "    \"model\": \"gpt-5.1\",\n"
       "    \"input\": [\n"
       "        {\n"
       "            \"type\": \"function_call_output\",\n"
       "            \"call_id\": \"c\",\n"
       "            \"output\": \"ok\"\n"
       "        }\n"
       "    ],\n"
       "    \"instructions\": \"Use tools.\",\n"
       "    \"tools\": [\n"
       "        {\n"
       "            \"type\": \"function\",\n"
       "            \"name\": \"echo\",\n"
       "            \"description\": \"Echoes the text\",\n"
       "            \"parameters\": {\n"
       "                \"type\": \"object\",\n"
       "                \"properties\": {\n"
       "                    \"text\": {\n"
       "                        \"type\": \"string\",\n"
       "                        \"description\": \"The text\"\n"
       "                    }\n"
       "                },\n"
       "                \"required\": [\n"
       "                    \"text\"\n"
       "                ]\n"
       "            }\n"
       "        }\n"
       "    ],\n"
       "    \"parallel_tool_calls\": false\n"
       "}"},
      {"a request of neither kind, in a conversation",
       [] { return std::make_unique<ai::agent_request>(); },
       {},
       "conv_2",
       u"",
       "{\n"
       "    \"model\": \"gpt-5.1\",\n"
       "    \"input\": [],\n"
       "    \"conversation\": \"conv_2\",\n"
       "    \"parallel_tool_calls\": false\n"
       "}"},
  };
  for (const body_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Owns the request for the length of the call, since step_body gets a bare pointer.
    const std::unique_ptr<ai::agent_request> request = c.request();
    EXPECT_EQ(openai::step_body(request.get(), c.tools, u"gpt-5.1", c.conversation, c.instructions),
              c.expected);
  }
}

TEST(openai_protocol_test, body_with_text_that_is_not_utf8_throws) {
  ai::message_request request(u"hi");
  // The conversation id goes into the JSON as the bytes it has, so the stray 0xFF is found when
  // the body is written. step_body itself lets the exception out; turning it into a failed step is
  // left to its caller.
  EXPECT_THROW(openai::step_body(&request, {}, u"m", "conv_\xff", u""), nlohmann::json::exception);
  // A lone surrogate is no such text: the codec writes U+FFFD.
  ai::message_request lone(wstring(1, char16_t(0xD800)));
  // The three bytes are U+FFFD in UTF-8. Wide text passes through the codec first, so it cannot
  // make the writer throw as the narrow id above does.
  EXPECT_THAT(openai::step_body(&lone, {}, u"m", "", u""), testing::HasSubstr("\xEF\xBF\xBD"));
}

// These writers nest a tool's fields under a "function" key, unlike the flat tool objects in the
// step bodies above. They also keep an empty parameter description, as the "position" entry shows.
TEST(openai_protocol_test, record_writers) {
  openai::tool_function function{.name = u"insert", .description = u"Inserts."};
  function.parameters["text"] = {"string", u"What"};
  // Added after "text" but written before it: the properties come out sorted by name, while
  // "required" keeps the order in which it was listed.
  function.parameters["position"] = {"integer", u""};
  function.required = {"text", "position"};
  openai::request request{
      .model = u"m", .tools = {function, openai::builtin_tool{"web_search"}}, .instructions = u"I"};
  EXPECT_EQ(openai::json(request).dump(),
            R"({"model":"m","input":[],"tools":[{"type":"function","function":{"name":"insert",)"
            R"("description":"Inserts.","parameters":{"type":"object","properties":{)"
            R"("position":{"type":"integer","description":""},)"
            R"("text":{"type":"string","description":"What"}},)"
            R"("required":["text","position"]}}},{"type":"web_search"}],"instructions":"I"})");
}

// Expects the complete value for "output", so callers supply the square brackets themselves.
std::string reply(const std::string& items) {
  return openai_server::response_body(items);
}

const std::string text_item = openai_server::message_item("Hello \xF0\x9F\x98\x80");
// The arguments of a call are a JSON string that contains JSON, not a nested object. The reader
// passes them on as text.
const std::string call_item = openai_server::function_call_item("call_1", "echo", R"({"t":1})");
const std::string reasoning_item = R"({"id":"rs_1","type":"reasoning","summary":[]})";

// The expected string begins with the kind of result: "text" and the text, "call" with the call
// id, tool name and arguments, or "error" and the message.
struct reply_case {
  const char* name;
  std::string body;
  std::string expected;
};

// A function call wins wherever it stands in the output, and the first one is taken if there are
// several. Without a call the first output_text of a message is the result, and with neither the
// step fails with "no output in response".
TEST(openai_protocol_test, replies_choose_the_step_result) {
  const std::string refusal =
      R"({"type":"message","role":"assistant","content":[{"type":"refusal","refusal":"No."}]})";
  // The result is "text A" and not "text AB": parts of one message are not joined.
  const std::string two_parts =
      R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"A"},)"
      R"({"type":"output_text","text":"B"}]})";
  // 600 open brackets are past the limit of 512. The text is also an array and not an object, but
  // the depth error is what must be reported, so that check has to come first.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // 4 << 20 is 4194304 bytes, far beyond an ordinary answer, and the text must come back
  // unshortened.
  const std::string huge_text(4 << 20, 'x');
  // The failing rows follow from the JSON library's rules. A missing "type" falls back to a
  // default and the item is skipped, but a "type" of the wrong kind throws. Walking null visits
  // nothing, which gives "no output in response", while walking the number 5 visits the number
  // itself, which then fails as an item that is not an object.
  const reply_case cases[] = {
      {"a message of the public shape", reply("[" + text_item + "]"),
       "text Hello \xF0\x9F\x98\x80"},
      {"a function call of the public shape", reply("[" + call_item + "]"),
       R"(call call_1 echo {"t":1})"},
      {"a function call after a message and reasoning",
       reply("[" + reasoning_item + "," + text_item + "," + call_item + "]"),
       R"(call call_1 echo {"t":1})"},
      {"the first of two function calls",
       reply("[" + call_item + "," + openai_server::function_call_item("call_2", "x", "{}") + "]"),
       R"(call call_1 echo {"t":1})"},
      {"reasoning passed over", reply("[" + reasoning_item + "," + text_item + "]"),
       "text Hello \xF0\x9F\x98\x80"},
      {"a refusal passed over for the next message", reply("[" + refusal + "," + two_parts + "]"),
       "text A"},
      {"output as an object is walked by its values", R"({"output":{"a":)" + two_parts + "}}",
       "text A"},
      {"an item without a type is passed over", R"({"output":[{"role":"assistant"}]})",
       "error no output in response"},
      {"arguments that are not JSON text stay text",
       reply("[" + openai_server::function_call_item("c", "echo", "{") + "]"), "call c echo {"},
      {"empty output", R"({"output":[]})", "error no output in response"},
      {"null output", R"({"output":null})", "error no output in response"},
      {"only a refusal", reply("[" + refusal + "]"), "error no output in response"},
      {"no output", R"({"id":"resp_1","status":"failed"})",
       "error [json.exception.out_of_range.403] key 'output' not found"},
      {"not an object", "[]", "error [json.exception.type_error.304] cannot use at() with array"},
      {"an item that is not an object", R"({"output":["x"]})",
       "error [json.exception.type_error.306] cannot use value() with string"},
      {"output that is a number", R"({"output":5})",
       "error [json.exception.type_error.306] cannot use value() with number"},
      {"a type that is not a string", R"({"output":[{"type":5}]})",
       "error [json.exception.type_error.302] type must be string, but is number"},
      {"a message without role", R"({"output":[{"type":"message","content":[]}]})",
       "error [json.exception.out_of_range.403] key 'role' not found"},
      {"a text that is null",
       R"({"output":[{"type":"message","role":"a","content":[{"type":"output_text","text":null}]}]})",
       "error [json.exception.type_error.302] type must be string, but is null"},
      {"a call without call_id",
       R"({"output":[{"type":"function_call","name":"n","arguments":""}]})",
       "error [json.exception.out_of_range.403] key 'call_id' not found"},
      {"arguments that are an object",
       R"({"output":[{"type":"function_call","call_id":"c","name":"n","arguments":{}}]})",
       "error [json.exception.type_error.302] type must be string, but is object"},
      {"nesting past the limit", deep, "error JSON nested deeper than 512 levels"},
      {"not JSON", "nope",
       "error [json.exception.parse_error.101] parse error at line 1, column 2: syntax error "
       "while parsing value - invalid literal; last read: 'no'"},
      {"a large text", reply("[" + openai_server::message_item(huge_text) + "]"),
       "text " + huge_text},
  };
  for (const reply_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader returns its failures as results, so a malformed body shows up here as an "error"
    // string and not as an exception.
    EXPECT_EQ(described(openai::read_step_reply(c.body)), c.expected);
  }
  // Kept apart from the table because just the start of the message is compared, not the parser's
  // full wording.
  EXPECT_THAT(described(openai::read_step_reply("{\"output\":\"\xff\"}")),
              testing::StartsWith("error [json.exception.parse_error.101]"));
}

// This reader ignores function calls, so the text after the call is returned here, while
// read_step_reply would choose the call for the same items. Its message for a reply without text
// differs as well: "no output text in response".
TEST(openai_protocol_test, parse_response_reads_text_only) {
  EXPECT_EQ(openai::parse_response(reply("[" + call_item + "," + text_item + "]")).value(),
            u"Hello \U0001F600");
  EXPECT_EQ(openai::parse_response(reply("[" + call_item + "]")).error(),
            u"no output text in response");
  EXPECT_EQ(openai::parse_response("{}").error(),
            u"[json.exception.out_of_range.403] key 'output' not found");
}

TEST(openai_protocol_test, conversation_ids) {
  EXPECT_EQ(openai::read_conversation_id(R"({"id":"conv_9","object":"conversation"})").value(),
            "conv_9");
  // An empty id is a valid result at this level. It is the step body that later leaves the
  // "conversation" key out for it.
  EXPECT_EQ(openai::read_conversation_id(R"({"id":""})").value(), "");
  EXPECT_EQ(openai::read_conversation_id(R"({"id":7})").error(),
            u"[json.exception.type_error.302] type must be string, but is number");
  EXPECT_EQ(openai::read_conversation_id(R"({})").error(),
            u"[json.exception.out_of_range.403] key 'id' not found");
  // Valid JSON that is not an object fails on the lookup of "id", with the actual type named in
  // the message.
  EXPECT_EQ(openai::read_conversation_id(R"("x")").error(),
            u"[json.exception.type_error.304] cannot use at() with string");
}

}  // namespace
}  // namespace varnex::test
