#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agent_fixture.h"

namespace varnex::test {
namespace {

class tool_test : public agent_fixture {};

wstring nested(std::size_t depth, wstring_view inner = u"") {
  return wstring(depth, u'[') + wstring(inner) + wstring(depth, u']');
}

// An object of `extra` unnamed members followed by `rest`.
wstring many_keys(std::size_t extra, const wstring& rest) {
  wstring out = u"{";
  for (std::size_t i = 0; i < extra; ++i) {
    const std::string key = "k" + std::to_string(i);
    out += u"\"" + wstring(key.begin(), key.end()) + u"\":0,";
  }
  return out + rest + u"}";
}

// `count` members named prefix0, prefix1, ..., each followed by a comma.
wstring members(wstring_view prefix, std::size_t count) {
  wstring out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    out += u"\"" + wstring(prefix) + wstring(n.begin(), n.end()) + u"\":0,";
  }
  return out;
}

// What the model sends as arguments, and the exact output that goes back to it.
TEST_F(tool_test, arguments_text_against_the_output_sent_back) {
  const wstring at = uR"("position":{"line":1,"column":2})";
  const struct {
    const char16_t* tool;
    wstring arguments;
    wstring output;
  } cases[] = {
      {u"insert_text", u"{" + at + uR"(,"text":"x"})", u"insert 1:2 x"},
      {u"insert_text", uR"({"extra":[1],"text":"x","position":{"column":2,"line":1}})",
       u"insert 1:2 x"},
      {u"insert_text", uR"({"position":{"line":-5,"column":0,"line2":9},"text":""})",
       u"insert -5:0 "},
      {u"insert_text", u"{}", u"missing parameter 'position'"},
      // An object with more members than any tool takes is malformed; 256 still pass.
      {u"insert_text", many_keys(257, u"\"text\":\"x\"," + at),
       u"expected JSON object for parameters"},
      {u"insert_text", many_keys(254, u"\"text\":\"x\"," + at), u"insert 1:2 x"},
      // A repeated key keeps its first value, in nested objects too.
      {u"insert_text",
       uR"({"text":"first","position":{"line":1,"column":2,"line":7},"text":"second"})",
       u"insert 1:2 first"},
      // The parser drops the value of a repeated key without ending it: that value's keys
      // belong to it alone, whether an object or objects in an array.
      {u"insert_text",
       u"{" + at + uR"(,"text":"first","pad":{"a":1},"pad":{"b":2},"text":"second"})",
       u"insert 1:2 first"},
      {u"insert_text",
       u"{" + at + uR"(,"text":"first","pad":[{"a":1}],"pad":[{"b":2},{"c":3}],"text":"second"})",
       u"insert 1:2 first"},
      {u"insert_text", uR"({"pad":0,"pad":{"text":"inner"},"text":"outer",)" + at + u"}",
       u"insert 1:2 outer"},
      // Each object's members are counted on their own: 200 inside, 103 outside.
      {u"insert_text",
       uR"({"pad":0,"pad":{)" + members(u"k", 199) + uR"("k199":0},)" + members(u"q", 100) +
           uR"("text":"x",)" + at + u"}",
       u"insert 1:2 x"},
      {u"insert_text",
       uR"({"pad":[{"a":0}],"pad":[{"b":0}],)" + members(u"q", 255) + uR"("text":"x",)" + at + u"}",
       u"expected JSON object for parameters"},
      {u"insert_text", u"{" + at + u"}", u"missing parameter 'text'"},
      {u"insert_text", uR"({"Position":{"line":1,"column":2},"text":"x"})",
       u"missing parameter 'position'"},
      {u"insert_text", uR"({"position":{"line":3,"column":1.0},"text":"x"})",
       u"invalid type of field column: expected integer"},
      {u"insert_text", uR"({"position":{"line":"3","column":1},"text":"x"})",
       u"invalid type of field line: expected integer"},
      {u"insert_text", uR"({"position":{"line":true,"column":1},"text":"x"})",
       u"invalid type of field line: expected integer"},
      {u"insert_text", uR"({"position":{"line":1e2,"column":1},"text":"x"})",
       u"invalid type of field line: expected integer"},
      {u"insert_text", uR"({"position":{"Line":1,"column":2},"text":"x"})",
       u"missing field 'line'"},
      {u"insert_text", uR"({"position":[1,2],"text":"x"})", u"expected object"},
      {u"insert_text", u"{" + at + uR"(,"text":5})", u"expected string"},
      {u"insert_text", u"{" + at + uR"(,"text":null})", u"expected string"},
      {u"get_text_range",
       uR"({"range":{"start":{"line":1,"column":2},"end":{"line":3,"column":4}}})",
       u"range 1:2-3:4"},
      {u"get_text_range", uR"({"range":{"start":5,"end":{"line":0,"column":0}}})",
       u"invalid type of field start: expected object"},
      {u"get_text_range", uR"({"range":{"start":{"line":1},"end":{"line":2,"column":0}}})",
       u"missing field 'start.column'"},
      {u"get_text_range", uR"({"range":{"start":{"line":"x","column":0},"end":{"line":"y"}}})",
       u"invalid type of field start.line: expected integer"},
      {u"get_text_range", uR"({"range":{"start":{"line":0,"column":0},"end":[]}})",
       u"invalid type of field end: expected object"},
      {u"get_text_range", uR"({"range":{"start":{"line":0,"column":0}}})", u"missing field 'end'"},
      // Not an object, or not strict JSON: the tool's parameters are not looked for.
      {u"insert_text", u"{", u"expected JSON object for parameters"},
      {u"insert_text", u"42", u"expected JSON object for parameters"},
      {u"insert_text", u"[]", u"expected JSON object for parameters"},
      {u"insert_text", u"", u"expected JSON object for parameters"},
      {u"insert_text", u"{" + at + uR"(,"text":"x",})", u"expected JSON object for parameters"},
      {u"insert_text", u"/**/{" + at + uR"(,"text":"x"})", u"expected JSON object for parameters"},
      {u"insert_text", u"{" + at + uR"(,"text":"x"} {})", u"expected JSON object for parameters"},
      // Nesting past 512 levels is refused before parsing; up to it the value is parsed.
      {u"insert_text", u"{" + at + u",\"text\":" + nested(600) + u"}",
       u"expected JSON object for parameters"},
      {u"insert_text", u"{" + at + u",\"text\":" + nested(511) + u"}", u"expected string"},
      // A tool without parameters runs whatever it is given.
      {u"count", u"{", u"1"},
      {u"count", u"42", u"2"},
      {u"count", uR"([1,{"a":2}])", u"3"},
      {u"count", nested(600), u"4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ai::to_utf8(c.tool + (u" " + c.arguments.substr(0, 80))));
    const std::size_t before = script->requests().size();
    auto h = send(u"go");
    script->answer_tool_call("id", c.tool, c.arguments);
    script->answer_text(u"ok");
    run();
    ASSERT_EQ(script->requests().size(), before + 2);
    EXPECT_EQ(script->last().call_id, "id");
    EXPECT_EQ(script->last().output, c.output);
  }
}

TEST_F(tool_test, handler_runs_inside_execute_and_the_output_later) {
  {
    ai::abstract_tool* echo = group.find(u"echo");
    ASSERT_NE(echo, nullptr);
    std::vector<wstring> outputs;
    auto h = echo->execute(nlohmann::ordered_json::parse(R"({"text":"x"})"),
                           [&](const auto& r) { outputs.push_back(r.value()); });
    EXPECT_TRUE(outputs.empty());
    run();
    EXPECT_EQ(outputs, std::vector<wstring>{u"echo:x"});
  }
  // Cancelled before the queue runs: the handler has run, the callback never does.
  ai::abstract_tool* count = group.find(u"count");
  bool called = false;
  auto h = count->execute(nullptr, [&](const auto&) { called = true; });
  EXPECT_EQ(count_calls, 1);
  h = {};
  run();
  EXPECT_FALSE(called);
}

TEST_F(tool_test, group_finds_by_exact_name_in_order) {
  auto second = std::make_unique<tools::tool<"echo", std::function<wstring()>>>(
      loop.queue, [] { return wstring(u"second"); }, tools::tool_def<"echo">(u"again"));
  const ai::abstract_tool* added = second.get();
  group.add(std::move(second));
  EXPECT_EQ(group.tools().size(), 5u);
  EXPECT_EQ(group.find(u"echo"), group.tools()[0].get());
  EXPECT_NE(group.find(u"echo"), added);
  EXPECT_EQ(group.find(u"ECHO"), nullptr);
  EXPECT_EQ(group.find(u""), nullptr);
  const auto defs = group.tool_defs();
  ASSERT_EQ(defs.size(), 5u);
  EXPECT_EQ(defs[4], &added->definition());
  EXPECT_EQ(defs[2]->get_name(), "insert_text");
}

TEST_F(tool_test, descriptors_read_back_their_declaration) {
  const auto* def = group.find(u"get_text_range")->definition().get_parameter_at(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->get_name(), u"range");
  EXPECT_EQ(group.find(u"get_text_range")->definition().get_parameter_at(1), nullptr);
  EXPECT_EQ(group.find(u"count")->definition().get_parameter_count(), 0u);
  EXPECT_EQ(group.find(u"count")->definition().get_parameter_at(0), nullptr);
  const auto& range = dynamic_cast<const tools::abstract_object&>(def->get_type());
  ASSERT_EQ(range.get_member_count(), 2u);
  EXPECT_EQ(range.get_member_at(2), nullptr);
  EXPECT_EQ(range.get_member_at(1)->get_name(), "end");
  const auto& end = dynamic_cast<const tools::abstract_object&>(range.get_member_at(1)->get_type());
  EXPECT_EQ(end.get_member_at(1)->get_name(), "column");
  EXPECT_NE(dynamic_cast<const tools::integer*>(&end.get_member_at(1)->get_type()), nullptr);
  EXPECT_EQ(end.get_member_at(0)->get_description(), u"Zero-based line number in the document");
}

}  // namespace
}  // namespace varnex::test
