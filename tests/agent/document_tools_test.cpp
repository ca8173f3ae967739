/*
 * Runs the document tools the way the model calls them, through scripted tool calls in a message,
 * and checks the answers, the text, the popups, the undo steps and the log. A call passes its
 * checks in a fixed order: arguments, access, user edits for the edit tools, start, end, then the
 * order of the two. The first failing check supplies the answer. Access and user edits are judged
 * when the tool runs, so tests change them after the message has gone out. The last tests fix the
 * names and descriptions the model is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "agent/document_tools.h"
#include "http/log_capture.h"
#include "text_agent_fixture.h"
#include "tmvc/text_algorithms.h"

namespace varnex::test {
namespace {

// These texts reach the model as tool output and are compared whole. The tools' own refusals start
// with "error: ", while argument errors found by the framework, such as "missing parameter
// 'text'", do not.
const wstring no_access = u"error: document access is not allowed in current mode";
const wstring no_modification = u"error: document modification is not allowed in current mode";
const wstring user_editing = u"error: cannot modify document, user is currently editing";
const wstring bad_order = u"error: range end must be greater than or equal to start";

// One call and the exact output it must give; what names the row when it fails.
struct tool_case {
  const char* what;
  tool_call call;
  wstring output;
};

class document_tools_test : public text_agent_fixture {
 protected:
  // Sends all calls in one message and pairs outputs with cases by position, so a later case sees
  // the text an earlier one left. The optional function runs once the message has gone out, ahead
  // of the tools.
  void expect_outputs(const std::vector<tool_case>& cases,
                      const std::function<void()>& meanwhile = {}) {
    std::vector<tool_call> calls;
    for (const auto& c : cases)
      calls.push_back(c.call);
    const std::vector<wstring> outputs = run_tools(calls, meanwhile);
    // A missing output would shift or overrun the pairing below, so the sizes are settled first.
    ASSERT_EQ(outputs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(narrow(outputs[i]), narrow(cases[i].output)) << cases[i].what;
  }
};

TEST_F(document_tools_test, read_tools_answer_the_text_or_the_first_failing_check) {
  // Position and anchor enclose 0:1 to 1:2, so the selection must read the same "bc\nde" as the
  // explicit range over those positions.
  doc.set_pos_and_anchor({1, 2}, {0, 1});
  // A line of three characters accepts columns 0 to 3, where 3 is the place before the line end;
  // column 4 is refused. Negative numbers are taken as unsigned 64-bit values, so -1 is reported
  // as 18446744073709551615 and -2 as one less, and both fail the ordinary range check. In the
  // rows with a bad start the end 9:9 is bad as well, which shows that the start is examined
  // first.
  expect_outputs({
      {"whole text", {u"get_text", u"{}"}, u"abc\ndef"},
      {"range over a line end", {u"get_text_range", range_json(0, 1, 1, 2)}, u"bc\nde"},
      {"column at the line's end", {u"get_text_range", range_json(0, 3, 1, 0)}, u"\n"},
      {"empty range", {u"get_text_range", range_json(1, 1, 1, 1)}, u""},
      {"selection, normalised", {u"get_selected_text", u"{}"}, u"bc\nde"},
      {"start line",
       {u"get_text_range", range_json(2, 0, 9, 9)},
       u"error: line 2 is out of range, document has 2 lines"},
      {"start column",
       {u"get_text_range", range_json(0, 4, 9, 9)},
       u"error: column 4 is out of range, line has 3 characters"},
      {"end after a valid start",
       {u"get_text_range", range_json(0, 0, 1, 4)},
       u"error: column 4 is out of range, line has 3 characters"},
      {"order on one line", {u"get_text_range", range_json(1, 2, 1, 1)}, bad_order},
      {"order across lines", {u"get_text_range", range_json(1, 0, 0, 3)}, bad_order},
      {"negative line",
       {u"get_text_range", range_json(-1, 0, 0, 0)},
       u"error: line 18446744073709551615 is out of range, document has 2 lines"},
      {"negative column",
       {u"get_text_range", range_json(0, 0, 0, -2)},
       u"error: column 18446744073709551614 is out of range, line has 3 characters"},
      {"framework argument check",
       {u"get_text_range", uR"({"range":{"start":{"line":0}}})"},
       u"missing field 'start.column'"},
  });
  // Moving position and anchor together leaves nothing selected, which gives an empty text and not
  // an error.
  doc.set_pos_move_anchor({0, 0});
  EXPECT_EQ(run_tool(u"get_selected_text"), u"");
}

TEST_F(document_tools_test, checks_run_in_order_access_user_edit_start_end_order) {
  // Every call below breaks all later checks too; only the first failing one answers. The
  // message goes out with all six tools, and the access drops while it is under way.
  expect_outputs(
      {
          {"edit tool without edit access",
           {u"delete_text", range_json(9, 9, 0, 0)},
           no_modification},
          {"insert without edit access",
           {u"insert_text", uR"({"position":{"line":9,"column":9},"text":"t"})"},
           no_modification},
      },
      [this] {
        // Lowering access and typing happen together, so two later stages would refuse the call as
        // well; the access answer has to win.
        agent->doc_mode = doc_access_mode::read;
        doc.do_char(u'x');  // the user types too
      });
  // Restored before sending, because the tools offered are chosen when the message goes out.
  // Without this the next message would start with reading tools only.
  agent->doc_mode = doc_access_mode::edit;
  expect_outputs(
      {
          {"read tool without access", {u"get_text_range", range_json(9, 9, 0, 0)}, no_access},
          {"whole text without access", {u"get_text", u"{}"}, no_access},
          {"selection without access", {u"get_selected_text", u"{}"}, no_access},
          {"edit tool without access", {u"delete_text", range_json(9, 9, 0, 0)}, no_modification},
          {"arguments are checked first",
           {u"replace_text", range_json(0, 0, 0, 1)},
           u"missing parameter 'text'"},
      },
      [this] { agent->doc_mode = doc_access_mode::none; });

  agent->doc_mode = doc_access_mode::edit;
  auto h = agent->send_message(u"go", recorder());
  // It has to follow the send, since a new message clears the mark of a user edit.
  doc.do_char(u'y');  // the user types while the message is under way
  // The range starts on a line that does not exist and also ends before it starts. The answer is
  // still about the user's editing, so that check comes before any look at positions.
  script->answer_tool_call(
      "a", u"replace_text",
      uR"({"range":{"start":{"line":9,"column":0},"end":{"line":0,"column":0}},"text":""})");
  script->answer_tool_call("b", u"get_text", u"{}");
  script->answer_text(u"done");
  loop.run_pending();
  // A request carries the output of the tool call before it. Two calls were made, so the last
  // request holds the answer to b and the one before it the answer to a.
  EXPECT_EQ(script->requests()[script->requests().size() - 2].output, user_editing);
  EXPECT_EQ(script->requests().back().output, doc.plain_text());  // reading still works

  // A new message clears the user edit, so these calls get as far as the position checks. The
  // typed x and y made the first line "xyabc", hence its 5 characters.
  expect_outputs({
      {"start first",
       {u"delete_text", range_json(5, 0, 6, 0)},
       u"error: line 5 is out of range, document has 2 lines"},
      {"then end",
       {u"delete_text", range_json(0, 0, 0, 9)},
       u"error: column 9 is out of range, line has 5 characters"},
      {"then order", {u"delete_text", range_json(0, 2, 0, 1)}, bad_order},
  });
  // Only the two typed characters changed the text: the refused calls altered nothing and left no
  // popup.
  EXPECT_EQ(doc.plain_text(), u"xyabc\ndef");
  EXPECT_TRUE(doc.popups().empty());
}

TEST_F(document_tools_test, empty_document_and_column_limits) {
  doc.set_plain_text(u"");
  expect_outputs({
      {"empty text", {u"get_text", u"{}"}, u""},
      {"line 1",
       {u"get_text_range", range_json(0, 0, 1, 0)},
       u"error: line 1 is out of range, document has 1 lines"},
      {"column 1",
       {u"insert_text", uR"({"position":{"line":0,"column":1},"text":"q"})"},
       u"error: column 1 is out of range, line has 0 characters"},
      {"the only position",
       {u"insert_text", uR"({"position":{"line":0,"column":0},"text":"q"})"},
       u"ok"},
  });
  EXPECT_EQ(doc.plain_text(), u"q");
}

TEST_F(document_tools_test, a_column_inside_a_surrogate_pair_is_refused) {
  doc.set_plain_text(u"a\U0001F600b");  // a, the pair at columns 1 and 2, b
  // Columns count UTF-16 units, so the text has four of them and column 2 would cut the pair in
  // half. The message names the nearest columns on either side. The check covers starts, ends and
  // insert positions, for reading as well as editing; columns 1 to 3 take the pair whole.
  expect_outputs({
      {"insert inside the pair",
       {u"insert_text", uR"({"position":{"line":0,"column":2},"text":"x"})"},
       u"error: column 2 is inside a surrogate pair, use column 1 or 3"},
      {"range ending inside",
       {u"delete_text", range_json(0, 0, 0, 2)},
       u"error: column 2 is inside a surrogate pair, use column 1 or 3"},
      {"read starting inside",
       {u"get_text_range", range_json(0, 2, 0, 4)},
       u"error: column 2 is inside a surrogate pair, use column 1 or 3"},
      {"whole pair",
       {u"replace_text",
        uR"({"range":{"start":{"line":0,"column":1},"end":{"line":0,"column":3}},"text":"-"})"},
       u"ok"},
  });
  // The refused insert and delete left the text alone, so the replacement is the one change.
  EXPECT_EQ(doc.plain_text(), u"a-b");
}

TEST_F(document_tools_test, insert_stores_line_feeds_and_records_where_the_text_ends) {
  // The escapes belong to the JSON, so the tool receives a real carriage return and line feed and
  // stores a single line feed. The text starts at 0:1 and, after the break and the Y, ends at 1:1.
  EXPECT_EQ(run_tool(u"insert_text", uR"({"position":{"line":0,"column":1},"text":"X\r\nY"})"),
            u"ok");
  EXPECT_EQ(doc.plain_text(), u"aX\nYbc\ndef");
  ASSERT_EQ(agent->modification_popups().size(), 1u);
  const auto* popup = agent->modification_popups()[0];
  EXPECT_EQ(show(popup->range()), "0:1-1:1");
  // A piece reads as range, old text, arrow, new text. An insertion has no old text, so nothing
  // stands before the arrow.
  EXPECT_EQ(pieces(popup), (std::vector<std::string>{"0:1-1:1 ->X\nY"}));
  EXPECT_FALSE(agent->user_edited());  // the agent's own edit is not the user's
}

// A listener of the document may drop the agent while the agent's own edit reports itself;
// the edit is completed and nothing of the agent is touched afterwards (the sanitizers see it).
TEST_F(document_tools_test, an_agent_destroyed_by_a_listener_inside_its_own_edit) {
  // The outer brace is left open on purpose: a replace appends its text parameter and the closing
  // brace, a delete just the brace.
  const wstring whole_line =
      uR"({"range":{"start":{"line":1,"column":0},"end":{"line":1,"column":3}})";
  // on_erase selects the signal that drops the agent. A replacement erases first and inserts
  // second, so it is listed for both moments; dropped at the erasure, it must still insert its
  // text.
  const struct {
    const char* what;
    bool on_erase;
    tool_call call;
    wstring text;
  } cases[] = {
      {"insert",
       false,
       {u"insert_text", uR"({"position":{"line":0,"column":1},"text":"X"})"},
       u"aXbc\ndef"},
      {"replace, at its erasure",
       true,
       {u"replace_text", whole_line + uR"(,"text":"xyz"})"},
       u"abc\nxyz"},
      {"replace, at its insertion",
       false,
       {u"replace_text", whole_line + uR"(,"text":"xyz"})"},
       u"abc\nxyz"},
      {"delete", true, {u"delete_text", whole_line + u"}"}, u"abc\n"},
  };
  // The listener destroys the agent in each case, so document, results, script and agent are set
  // up anew every time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc.set_plain_text(u"abc\ndef");
    results.clear();
    script = std::make_shared<agent_script>(loop.queue);
    agent = std::make_unique<text_agent>(std::make_unique<scripted_agent_impl>(script), loop.queue,
                                         doc, doc_access_mode::edit);
    auto drop = [this](const range&) { agent.reset(); };
    // Disconnects at the end of the iteration, so no listener of one case remains for the next.
    const boost::signals2::scoped_connection listener =
        c.on_erase ? doc.after_erased.connect(drop) : doc.after_inserted.connect(drop);
    // The get_text call is there to follow the edit. With the agent gone it has nobody to run it
    // and the message never completes, so results stays empty.
    run_tools({c.call, {u"get_text", u"{}"}});
    EXPECT_EQ(agent, nullptr);
    EXPECT_EQ(doc.plain_text(), c.text);
    EXPECT_TRUE(results.empty());
    // Undoing everything has to lead back to the starting text, which shows that the edit went
    // into the history completely although its agent vanished halfway.
    while (doc.history().undo_size() > 0)
      doc.undo();
    EXPECT_EQ(doc.plain_text(), u"abc\ndef");
  }
}

TEST_F(document_tools_test, one_popup_per_modification_and_replace_undoes_in_two_steps) {
  // The two calls touch separate lines, so their changes cannot merge. Both run in one message and
  // therefore both popups end up in the agent's current set.
  const auto outputs = run_tools({
      {u"replace_text",
       uR"({"range":{"start":{"line":1,"column":0},"end":{"line":1,"column":3}},"text":"xyz"})"},
      {u"insert_text", uR"({"position":{"line":0,"column":0},"text":"new "})"},
  });
  EXPECT_EQ(outputs, (std::vector<wstring>{u"ok", u"ok"}));
  EXPECT_EQ(doc.plain_text(), u"new abc\nxyz");
  // Lists the popups found on the document, to be compared further down with the set the agent
  // keeps itself.
  const auto popups = rewrite_popups();
  ASSERT_EQ(popups.size(), 2u);
  // In text order, though the recorder holds the later insert last.
  EXPECT_EQ(pieces(popups[0]), std::vector<std::string>{"0:0-0:4 ->new "});
  EXPECT_EQ(pieces(popups[1]), std::vector<std::string>{"1:0-1:3 def->xyz"});
  EXPECT_EQ(agent->modification_popups(), popups);

  // Undo: the insert, then the replacement's insert, then its erase.
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"abc\nxyz");
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"abc\n");
  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
}

// Within one message, touching edits are shown as one change: "abc" becomes "abX", then Y is
// inserted right behind it at column 3, and the single popup reports abc->abXY over 0:0 to 0:4. A
// replacement by the same text changes nothing to list, yet still gets a popup that marks its
// range.
TEST_F(document_tools_test, merged_edits_leave_one_popup_and_identical_text_one_without_pieces) {
  auto h = agent->send_message(u"go", recorder());
  script->answer_tool_call(
      "a", u"replace_text",
      uR"({"range":{"start":{"line":0,"column":0},"end":{"line":0,"column":3}},"text":"abX"})");
  script->answer_tool_call("b", u"insert_text",
                           uR"({"position":{"line":0,"column":3},"text":"Y"})");
  script->answer_text(u"done");
  loop.run_pending();  // runs both rounds; look after the first one through the second's input
  EXPECT_EQ(doc.plain_text(), u"abXY\ndef");
  ASSERT_EQ(rewrite_popups().size(), 1u);  // the first edit's popup was accepted by the sync
  EXPECT_EQ(agent->modification_popups(), rewrite_popups());
  EXPECT_EQ(pieces(rewrite_popups()[0]), (std::vector<std::string>{"0:0-0:4 abc->abXY"}));

  // Replaces "def" with "def" in a message of its own, so it cannot merge with the change before
  // it.
  EXPECT_EQ(
      run_tool(
          u"replace_text",
          uR"({"range":{"start":{"line":1,"column":0},"end":{"line":1,"column":3}},"text":"def"})"),
      u"ok");
  // The new message started a new set: the earlier popup stays, the new one has no pieces.
  const auto popups = rewrite_popups();
  ASSERT_EQ(popups.size(), 2u);
  // The document keeps the popups of both messages, the agent's set just the one of the latest.
  ASSERT_EQ(agent->modification_popups().size(), 1u);
  EXPECT_TRUE(agent->modification_popups()[0]->rewrite_list().empty());
  EXPECT_EQ(show(agent->modification_popups()[0]->range()), "1:0-1:3");
}

TEST_F(document_tools_test, typing_in_overwrite_mode_stops_the_edit_tools) {
  // The assertion that follows makes sure the mode is really on; in insert mode the typing below
  // would take the ordinary insertion route and prove nothing new.
  doc.do_insert(false, false, false);
  ASSERT_TRUE(doc.is_overwrite_mode());
  auto h = agent->send_message(u"go", recorder());
  doc.set_pos_move_anchor({0, 0});
  // Z takes the place of a without changing the length. The agent has to notice this form of edit
  // as well as insertions and erasures.
  doc.replace({0, 0}, u"Z");  // an in-place replacement, which signals as a replace
  EXPECT_TRUE(agent->user_edited());
  script->answer_tool_call("a", u"insert_text",
                           uR"({"position":{"line":0,"column":0},"text":"q"})");
  script->answer_text(u"done");
  loop.run_pending();
  // One tool call was made, so the last request carries its refusal.
  EXPECT_EQ(script->requests().back().output, user_editing);

  // The new message lifts the mark, which the overwritten character then has to set again.
  auto h2 = agent->send_message(u"again", recorder());
  EXPECT_FALSE(agent->user_edited());
  doc.do_char(u'W');  // overwrite typing
  EXPECT_TRUE(agent->user_edited());
  // W replaced Z, which had replaced a, so the line still has three characters, and the refused q
  // is nowhere in it.
  EXPECT_EQ(doc.plain_text(), u"Wbc\ndef");
}

TEST_F(document_tools_test, access_lowered_during_a_message_refuses_the_next_edit) {
  auto h = agent->send_message(u"go", recorder());
  // All six tools were offered because the message left in edit mode. The model may thus call a
  // tool that is no longer allowed, and the tool itself has to check access again.
  EXPECT_EQ(script->last().tool_names.size(), 6u);
  agent->doc_mode = doc_access_mode::read;
  script->answer_tool_call("a", u"delete_text", range_json(0, 0, 0, 1));
  script->answer_tool_call("b", u"get_text", u"{}");
  script->answer_text(u"done");
  loop.run_pending();
  const auto& reqs = script->requests();
  // The delete is refused although it was offered, and reading goes on working, since read access
  // still covers it.
  EXPECT_EQ(reqs[reqs.size() - 2].output, no_modification);
  EXPECT_EQ(reqs.back().output, u"abc\ndef");
}

// The log must not reveal what the document or the model's text says. Positions and lengths are
// enough: "hidden text" appears as 11 chars and "public" as 6.
TEST_F(document_tools_test, log_lines_carry_positions_and_lengths_only) {
  doc.set_plain_text(u"secret words\nmore secret");
  log_capture capture("text/agent");
  // Selects the word "secret", so the selection tool has real content that could leak into its log
  // line.
  doc.set_pos_and_anchor({0, 0}, {0, 6});
  run_tools({
      {u"get_text", u"{}"},
      {u"get_selected_text", u"{}"},
      {u"get_text_range", range_json(0, 1, 1, 2)},
      {u"insert_text", uR"({"position":{"line":1,"column":4},"text":"hidden text"})"},
      {u"replace_text",
       uR"({"range":{"start":{"line":0,"column":0},"end":{"line":0,"column":6}},"text":"public"})"},
      {u"delete_text", range_json(-1, 0, 0, 0)},
  });
  // A second message whose access is withdrawn after sending. The refused get_text leaves no line,
  // while insert_text logs its position and length before it is refused.
  run_tools({{u"get_text", u"{}"},
             {u"insert_text", uR"({"position":{"line":0,"column":0},"text":"zz"})"}},
            [this] { agent->doc_mode = doc_access_mode::none; });
  std::vector<std::string> lines = capture.lines();
  // Line ends are removed so the expected lines can be written without them.
  for (auto& line : lines)
    if (line.ends_with('\n')) line.pop_back();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "info get_text",
                       "info get_selected_text",
                       "info get_text_range: 0:1 - 1:2",
                       "info insert_text at 1:4, 11 chars",
                       "info replace_text: 0:0 - 0:6, 6 chars",
                       "info delete_text: 18446744073709551615:0 - 0:0",
                       // refused read tools log nothing; edit tools log first
                       "info insert_text at 0:0, 2 chars",
                   }));
}

// Parameters are looked up by index, so their order is part of what is checked. A range holds
// start and end, and a position holds line and column, matching the JSON the other tests send.
TEST(document_tool_definitions, names_parameters_and_members_in_order) {
  const auto& read = text::text_document_tools;
  const auto& edit = text::text_document_edit_tools;
  EXPECT_EQ(read.get_text.get_parameter_count(), 0u);
  EXPECT_EQ(read.get_selected_text.get_parameter_count(), 0u);
  const auto* range = read.get_text_range.get_parameter_at(0);
  // The pointer is used right below, so the test stops here if the parameter is missing.
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->get_name(), u"range");
  // Casting a reference throws if the parameter is not an object type, which fails the test
  // instead of reading a wrong type.
  const auto& range_type = dynamic_cast<const ai::tools::abstract_object&>(range->get_type());
  ASSERT_EQ(range_type.get_member_count(), 2u);
  EXPECT_EQ(range_type.get_member_at(0)->get_name(), "start");
  EXPECT_EQ(range_type.get_member_at(1)->get_description(),
            u"End position of the range (exclusive)");
  const auto& position_type =
      dynamic_cast<const ai::tools::abstract_object&>(range_type.get_member_at(0)->get_type());
  EXPECT_EQ(position_type.get_member_at(0)->get_name(), "line");
  EXPECT_EQ(position_type.get_member_at(1)->get_name(), "column");
  EXPECT_EQ(edit.insert_text.get_parameter_at(0)->get_name(), u"position");
  EXPECT_EQ(edit.insert_text.get_parameter_at(1)->get_name(), u"text");
  EXPECT_EQ(edit.replace_text.get_parameter_count(), 2u);
  EXPECT_EQ(edit.delete_text.get_parameter_count(), 1u);
  // The descriptions hold the two characters backslash and n, never a line break.
  EXPECT_NE(read.get_text.get_description().find(u"(\\n)"), wstring::npos);
  // A real line break would mean that the escape had been resolved in the source text and the
  // model was no longer told to write it.
  EXPECT_EQ(edit.replace_text.get_description().find(u'\n'), wstring::npos);
  EXPECT_NE(edit.replace_text.get_description().find(u"affected \u2014 do NOT"), wstring::npos);
}

// Every description the model sees, whole. In them \\n is the two characters backslash and n.
TEST(document_tool_definitions, descriptions_are_exact) {
  const auto& read = text::text_document_tools;
  const auto& edit = text::text_document_edit_tools;
  // Reaches one level down, from an object parameter to the description of its k-th member.
  const auto member = [](const ai::tools::abstract_parameter& p, std::size_t k) {
    return dynamic_cast<const ai::tools::abstract_object&>(p.get_type()).get_member_at(k);
  };
  // The start and end texts are checked through this one range, and line and column through the
  // position of insert_text. The ranges of replace_text and delete_text add only their own
  // descriptions.
  const auto& range = *read.get_text_range.get_parameter_at(0);
  const auto& position = *edit.insert_text.get_parameter_at(0);
  // The first field names the tool and part, so a failure among these long texts can be placed.
  struct row {
    const char* what;
    const wstring& actual;
    const char16_t* expected;
  };
  const std::vector<row> rows = {
      {"get_text", read.get_text.get_description(),
       u"Returns the complete text content of the document as a single string. Lines are "
       u"separated by newline characters (\\n). Use this tool to read the full document before "
       u"making targeted edits."},
      {"get_text_range", read.get_text_range.get_description(),
       u"Returns the text content within the specified range of the document. The start "
       u"position is inclusive and the end position is exclusive. Use this tool to read a "
       u"specific section of the document without loading the full content."},
      {"get_text_range range", range.get_description(),
       u"The range of text to retrieve, defined by start (inclusive) and end (exclusive) "
       u"positions"},
      {"get_selected_text", read.get_selected_text.get_description(),
       u"Returns the text that is currently selected by the user in the editor. Returns an empty "
       u"string if no text is selected. Use this tool when the user refers to 'the selected "
       u"text' or 'the selection'."},
      {"insert_text", edit.insert_text.get_description(),
       u"Inserts new text at the specified position in the document. All existing text at and "
       u"after the insertion point is shifted forward. The position must be within the current "
       u"document bounds. Use \\n in the text to insert line breaks."},
      {"insert_text position", position.get_description(),
       u"The position at which to insert the text"},
      {"insert_text text", edit.insert_text.get_parameter_at(1)->get_description(),
       u"The text to insert. Use \\n to insert line breaks."},
      {"replace_text", edit.replace_text.get_description(),
       u"Removes the characters in the specified range and inserts the given text at that "
       u"position. Only the characters within [start, end) are affected \u2014 do NOT include "
       u"surrounding context in the replacement text. The replacement text may be shorter, "
       u"longer, or the same length as the removed range. Example: to fix 'teh' (3 chars) at "
       u"5:10 - 5:13, pass text='the' (3 chars). Example: to fix 'sped' (4 chars) at 2:18 - "
       u"2:22, pass text='speed' (5 chars). Use \\n in the replacement text to introduce line "
       u"breaks."},
      {"replace_text range", edit.replace_text.get_parameter_at(0)->get_description(),
       u"The range of text to replace, defined by start (inclusive) and end (exclusive) "
       u"positions"},
      {"replace_text text", edit.replace_text.get_parameter_at(1)->get_description(),
       u"The replacement text. Use \\n to introduce line breaks."},
      {"delete_text", edit.delete_text.get_description(),
       u"Deletes all text within the specified range from the document. The start position is "
       u"inclusive and the end position is exclusive. Text after the deleted range is shifted "
       u"back to fill the gap."},
      {"delete_text range", edit.delete_text.get_parameter_at(0)->get_description(),
       u"The range of text to delete, defined by start (inclusive) and end (exclusive) "
       u"positions"},
      {"range start", member(range, 0)->get_description(),
       u"Start position of the range (inclusive)"},
      {"range end", member(range, 1)->get_description(), u"End position of the range (exclusive)"},
      {"position line", member(position, 0)->get_description(),
       u"Zero-based line number in the document"},
      {"position column", member(position, 1)->get_description(),
       u"Zero-based column (character) offset within the line"},
  };
  for (const row& r : rows)
    EXPECT_EQ(r.actual, wstring(r.expected)) << r.what;
}

}  // namespace
}  // namespace varnex::test
