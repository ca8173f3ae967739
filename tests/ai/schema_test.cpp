/*
 * Compares the JSON generated for tool definitions with exact expected text, from single types up
 * to whole lists of tools. Most checks use the compact string form, because it shows key order and
 * missing keys as well as values. Definitions are built in the test, passed to the generator and
 * matched against literals or against the generator's own output for a smaller piece. The tests
 * share no state, so their order does not matter.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agent_fixture.h"
#include "ai/schema.h"

namespace varnex::test {
namespace {

using ai::openai::generate_tool_schema;
using ai::openai::generate_tool_schema_string;

TEST(schema_test, tool_without_parameters_has_no_parameters_key) {
  EXPECT_EQ(generate_tool_schema_string(tools::tool_def<"get_text">(u"Returns the text.")),
            R"({"type":"function","name":"get_text","description":"Returns the text."})");
  // An empty description is kept on a tool.
  EXPECT_EQ(generate_tool_schema_string(tools::tool_def<"t">(u"")),
            R"({"type":"function","name":"t","description":""})");
}

TEST(schema_test, nested_object_parameter_in_declaration_order) {
  // The end member and the text parameter have no description: no key for them.
  const range_type range(start_member(u"Start", make_position()), end_member(u"", make_position()));
  const tools::tool_def<"replace_text", tools::parameter<range_type>,
                        tools::parameter<tools::string>>
      def(u"Replaces text.", tools::parameter<range_type>(u"range", u"The range", range),
          tools::parameter<tools::string>(u"text", u""));
  const std::string position =
      R"({"type":"object","properties":{)"
      R"("line":{"type":"integer","description":"Zero-based line number in the document"},)"
      R"("column":{"type":"integer","description":"Zero-based column (character) offset within the line"}},)"
      R"("required":["line","column"])";
  // Properties keep the order of declaration, "start" before "end" and "range" before "text";
  // sorting by name would swap the first pair.
  EXPECT_EQ(generate_tool_schema_string(def),
            R"({"type":"function","name":"replace_text","description":"Replaces text.",)"
            R"("parameters":{"type":"object","properties":{)"
            R"("range":{"type":"object","properties":{)"
            R"("start":)" +
                position +
                R"(,"description":"Start"},)"
                R"("end":)" +
                position +
                R"(}},)"
                R"("required":["start","end"],"description":"The range"},)"
                R"("text":{"type":"string"}},)"
                R"("required":["range","text"]}})");
  EXPECT_EQ(generate_tool_schema(def).dump(), generate_tool_schema_string(def));
}

// An array kind, which no tool of the system declares.
class array_of : public tools::abstract_array {
 public:
  // Keeps a reference to the item type and no copy, so the item has to outlive the array.
  explicit array_of(const tools::abstract_type& item) : item_(item) {}
  const tools::abstract_type& get_item_type() const override { return item_; }

 private:
  const tools::abstract_type& item_;
};

TEST(schema_test, every_kind_of_type) {
  using ai::openai::generate_type;
  const auto position = make_position();
  const array_of points(position);
  EXPECT_EQ(generate_type(points).dump(),
            R"({"type":"array","items":)" + generate_type(position).dump() + "}");
  EXPECT_EQ(generate_type(tools::number()).dump(), R"({"type":"number"})");
  EXPECT_EQ(generate_type(tools::boolean()).dump(), R"({"type":"boolean"})");
  // An object without members still writes both "properties" and "required", though empty.
  EXPECT_EQ(generate_type(tools::object<>()).dump(),
            R"({"type":"object","properties":{},"required":[]})");
  // A type of no known kind gives a JSON null instead of an exception.
  EXPECT_TRUE(generate_type(tools::abstract_type()).is_null());
}

TEST(schema_test, texts_are_utf8_and_compact) {
  // Mixes a line break, an accented letter, an emoji and a lone surrogate. The first is escaped,
  // the next two are written as plain UTF-8 and the last becomes U+FFFD.
  const tools::tool_def<"t", tools::parameter<tools::string>> def(
      u"Zeile 1\nm\u00E9lange \U0001F600 \xD800",
      tools::parameter<tools::string>(u"caf\u00E9", u"\"quoted\""));
  EXPECT_EQ(generate_tool_schema_string(def),
            "{\"type\":\"function\",\"name\":\"t\",\"description\":\"Zeile 1\\nm\xC3\xA9lange "
            "\xF0\x9F\x98\x80 \xEF\xBF\xBD\",\"parameters\":{\"type\":\"object\",\"properties\":{"
            "\"caf\xC3\xA9\":{\"type\":\"string\",\"description\":\"\\\"quoted\\\"\"}},"
            "\"required\":[\"caf\xC3\xA9\"]}}");
}

TEST(schema_test, tools_array_follows_the_list) {
  const tools::tool_def<"a"> a(u"");
  const tools::tool_def<"b"> b(u"");
  // Passed in reverse so that sorting by name or by declaration would show.
  const auto array = ai::openai::generate_tool_schemas({&b, &a});
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array[0]["name"], "b");
  EXPECT_EQ(array[1], generate_tool_schema(a));
  EXPECT_EQ(ai::openai::generate_tool_schemas({}).dump(), "[]");
}

}  // namespace
}  // namespace varnex::test
