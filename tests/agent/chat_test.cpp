/*
 * Tests the chat side of the document agent: which instructions and tools go out with a message,
 * what is logged, when the agent counts as thinking, and how user edits and popups carry over
 * between messages. A scripted model stands behind the agent. A test sends a message, queues the
 * model's answers and runs the loop, then compares the recorded requests, results and signals.
 * Sending takes effect at once, while answers and tool calls are handled as the loop runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/text_agent_prompts.h"
#include "text/log_message.h"
#include "text_agent_fixture.h"

// The agent's library links no Qt, not even through a dependency.
#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "the document agent pulled in Qt"
#endif

namespace varnex::test {
namespace {

// Both lists are compared in order with what a request offers. The editing list starts with the
// reading tools, so edit access includes reading.
const std::vector<std::string> read_tools = {"get_text", "get_text_range", "get_selected_text"};
const std::vector<std::string> edit_tools = {"get_text",    "get_text_range", "get_selected_text",
                                             "insert_text", "replace_text",   "delete_text"};

class chat_test : public text_agent_fixture {
 protected:
  // Subscribes before any message is sent, so both recorders see every signal from the first
  // exchange on.
  chat_test() {
    connections.emplace_back(
        agent->thinking_changed.connect([this](bool t) { thinking.push_back(t); }));
    connections.emplace_back(agent->chat_log.message_added.connect(
        [this](const text::log_message* m) { log.push_back(describe(m)); }));
  }

  // The kind of a message is found by its dynamic type. Another kind gives "?", which makes an
  // unexpected entry fail the comparison instead of going unnoticed.
  static std::string describe(const text::log_message* m) {
    if (auto* u = dynamic_cast<const text::user_message*>(m)) return "user: " + narrow(u->text());
    if (auto* a = dynamic_cast<const text::agent_response*>(m))
      return "agent: " + narrow(a->text());
    return "?";
  }

  std::vector<bool> thinking;
  std::vector<std::string> log;
};

// The access mode is a plain field read when a message is sent, so changing it between messages is
// enough. No answer is scripted, since only the outgoing request matters.
TEST_F(chat_test, access_chooses_instructions_and_tools_the_context_is_always_used) {
  struct mode_case {
    doc_access_mode mode;
    // A pointer, so a row can name one of the shared texts or the empty local one below without
    // copying it.
    const wstring* instructions;
    std::vector<std::string> tools;
  };
  const wstring none;
  const std::vector<mode_case> cases = {
      {doc_access_mode::none, &none, {}},
      {doc_access_mode::read, &text::text_document_read_instructions, read_tools},
      {doc_access_mode::edit, &text::text_document_edit_instructions, edit_tools},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    agent->doc_mode = c.mode;
    auto h = agent->send_message(u"question", recorder());
    const auto& r = script->last();
    EXPECT_EQ(r.text, u"question");
    EXPECT_EQ(narrow(r.instructions), narrow(*c.instructions));
    EXPECT_EQ(r.tool_names, c.tools);
    EXPECT_TRUE(r.use_context);
  }
  // The last case was edit mode, so the last request has to carry the complete definitions of the
  // edit tools and not just their names.
  EXPECT_EQ(script->last().tool_defs, agent->edit_tools().tool_defs());
}

TEST_F(chat_test, instruction_texts_are_exact) {
  EXPECT_EQ(narrow(text::text_document_read_instructions),
            "You are a document assistant. You can read the document to answer questions and "
            "provide analysis, but you cannot modify it in this mode.\n"
            "You have read-only access to the document via these tools:\n"
            "- get_text: read the full document content\n"
            "- get_text_range: read a specific range of the document\n"
            "- get_selected_text: read the text the user currently has selected in the editor");
  const wstring& edit = text::text_document_edit_instructions;
  std::vector<wstring> lines;
  // Splits at line feeds and keeps empty lines. For the last line find gives npos, so the length
  // passed to substr is far too large and is cut to the end of the text; the loop stops after
  // storing that line.
  for (std::size_t from = 0;;) {
    const std::size_t feed = edit.find(u'\n', from);
    lines.push_back(edit.substr(from, feed - from));
    if (feed == wstring::npos) break;
    from = feed + 1;
  }
  // Twelve line feeds make thirteen lines. The indexes below depend on it, so a wrong count ends
  // the test here.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_TRUE(
      lines[0].ends_with(u"in the editor \u2014 prefer it over asking the user to repeat "
                         u"selection content."));
  EXPECT_TRUE(
      lines[1].ends_with(u"(e.g. \"suggest\", \"show me how\", \"what would you change\")."));
  EXPECT_EQ(lines[2], u"When making changes:");
  EXPECT_EQ(lines[6], u"");
  EXPECT_EQ(lines[10], u"If the error is \"cannot modify document, user is currently editing\":");
  EXPECT_EQ(lines[12],
            u"- Document editing tools are fully available again at the start of "
            u"each new user message");
}

// The instruction texts of the chat and of the text actions, each whole.
TEST_F(chat_test, instruction_texts_are_exact_in_full) {
  // Hides the list of tool names of the same name above. This is the shared paragraph on reading,
  // which five of the rows below contain.
  const std::u16string read_tools =
      u"You have read-only access to the document via these tools:\n- get_text: read the full "
      u"document content\n- get_text_range: read a specific range of the document\n- "
      u"get_selected_text: read the text the user currently has selected in the editor";
  // The action text and the two insert texts are each used twice: alone, and joined to the reading
  // paragraph by a blank line. The read instructions use a single line feed instead.
  const std::u16string action =
      u"You are an in-editor writing assistant.\n- Output ONLY the final revised text in "
      u"English, no explanations or code fences.\n- Preserve structure/formatting unless told "
      u"otherwise.\n- Do exactly what is asked; no extra changes or hallucinations.";
  const std::u16string insert =
      u"You are an in-editor writing assistant.\n- Output ONLY the text to insert, no "
      u"explanations or code fences.\n- Do exactly what is asked; no extra changes or "
      u"hallucinations.";
  const std::u16string insert_after =
      u"You are an in-editor writing assistant.\n- Generate text to place after the provided "
      u"context.\n- Output ONLY the text to insert, no explanations or code fences.\n- Do "
      u"exactly what is asked; no extra changes or hallucinations.";
  // The name is printed on a mismatch, as the long texts alone hardly show which constant is
  // wrong.
  struct row {
    const char* name;
    const wstring& actual;
    std::u16string expected;
  };
  const std::vector<row> rows = {
      {"read tools description", text::text_document_read_tools_description, read_tools},
      {"read instructions", text::text_document_read_instructions,
       u"You are a document assistant. You can read the document to answer questions and "
       u"provide analysis, but you cannot modify it in this mode.\n" +
           read_tools},
      {"edit instructions", text::text_document_edit_instructions,
       u"You are a document editing assistant. You have tools to read and modify a text "
       u"document. Use the get_selected_text tool to access the text the user currently has "
       u"selected in the editor \u2014 prefer it over asking the user to repeat selection "
       u"content.\n"
       u"When the user asks to rewrite, improve, fix, or otherwise change any content, always "
       u"apply the change directly using the tools \u2014 do not output the replacement text in "
       u"your response. If the user wants a suggestion without modifying the document, they "
       u"will say so explicitly (e.g. \"suggest\", \"show me how\", \"what would you "
       u"change\").\n"
       u"When making changes:\n"
       u"- Read the document or relevant range first before making any edits\n"
       u"- Use insert_text to add new content, delete_text to remove content, replace_text to "
       u"change existing content\n"
       u"- When using replace_text, pass only the exact text being changed \u2014 do not "
       u"include surrounding context in the replacement\n"
       u"\n"
       u"If insert_text, replace_text, or delete_text returns an error:\n"
       u"- Do not output the replacement text in your response\n"
       u"- Report the error to the user\n"
       u"If the error is \"cannot modify document, user is currently editing\":\n"
       u"- Ask the user to re-send their request after they finish editing\n"
       u"- Document editing tools are fully available again at the start of each new user "
       u"message"},
      {"action", text::text_action_instructions, action},
      {"insert", text::text_insert_instructions, insert},
      {"insert after", text::text_insert_after_instructions, insert_after},
      {"action with reading", text::text_action_read_instructions, action + u"\n\n" + read_tools},
      {"insert with reading", text::text_insert_read_instructions, insert + u"\n\n" + read_tools},
      {"insert after with reading", text::text_insert_after_read_instructions,
       insert_after + u"\n\n" + read_tools},
  };
  for (const row& r : rows)
    EXPECT_EQ(r.actual, r.expected) << r.name;
}

TEST_F(chat_test, answer_is_logged_and_thinking_follows_the_exchange) {
  // Thinking starts and the user's line is logged inside this call, before the model has answered.
  auto h = agent->send_message(u"hello", recorder());
  EXPECT_EQ(thinking, std::vector<bool>{true});
  EXPECT_EQ(log, std::vector<std::string>{"user: hello"});
  script->answer_text(u"hi");
  loop.run_pending();
  EXPECT_EQ(thinking, (std::vector<bool>{true, false}));
  EXPECT_EQ(log, (std::vector<std::string>{"user: hello", "agent: hi"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].value(), u"hi");

  // A failed exchange ends thinking like an answered one but adds no agent line, so the log stops
  // at "user: again" and the error reaches only the completion.
  auto h2 = agent->send_message(u"again", recorder());
  script->answer_failure(u"no connection");
  loop.run_pending();
  EXPECT_EQ(thinking, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(log, (std::vector<std::string>{"user: hello", "agent: hi", "user: again"}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[1].ok());
  EXPECT_EQ(results[1].error(), u"no connection");
}

TEST_F(chat_test, a_displaced_message_ends_thinking_with_a_failure) {
  agent->doc_mode = doc_access_mode::read;
  // The chat message is brought to a point where it waits: its tool call is answered, and the
  // model's reply to that output is held back. Without the held reply it would finish in the first
  // loop run and there would be nothing to displace.
  auto first = agent->send_message(u"one", recorder());
  script->answer_tool_call("a", u"get_text", u"{}");
  script->push(scripted_answer::text(u"late").held());  // the first one's answer to its tool
  loop.run_pending();
  ASSERT_TRUE(agent->is_thinking());

  // A text action's tool call takes the agent's one step: the chat message is displaced.
  doc.select_all();
  agent->start_action(u"fix", action_type::rewrite, doc_access_mode::read, true);
  script->answer_tool_call("b", u"get_selected_text", u"{}");
  loop.run_pending();
  ASSERT_EQ(results.size(), 1u);
  // The displaced message completes exactly once, with the fixed text as its error. The held reply
  // does not show up in the results or in the log.
  EXPECT_EQ(results[0].error(), wstring(ai::agent::displaced_text));
  EXPECT_FALSE(agent->is_thinking());
  EXPECT_EQ(thinking, (std::vector<bool>{true, false}));
  EXPECT_EQ(log, std::vector<std::string>{"user: one"});
}

// Follows one document through three messages. The tool makes "A abc", the user's x makes "xA
// abc", and the second tool call removes the d of "def". Rejecting that last change brings the d
// back, hence the final text.
TEST_F(chat_test, a_new_message_clears_the_user_edit_and_keeps_earlier_popups) {
  EXPECT_EQ(run_tool(u"insert_text", uR"({"position":{"line":0,"column":0},"text":"A "})"), u"ok");
  doc.set_pos_move_anchor({0, 0});
  doc.do_char(u'x');
  EXPECT_TRUE(agent->user_edited());
  ASSERT_EQ(rewrite_popups().size(), 1u);
  text::rewrite_action_result* earlier = rewrite_popups()[0];

  // This runs a whole new message, which is what clears the mark left by the typed x. Had the mark
  // survived, the delete would have been refused.
  EXPECT_EQ(run_tool(u"delete_text", range_json(1, 0, 1, 1)), u"ok");
  EXPECT_FALSE(agent->user_edited());
  ASSERT_EQ(rewrite_popups().size(), 2u);
  EXPECT_EQ(rewrite_popups()[0], earlier);  // neither accepted nor rejected
  // The document shows both popups, but the agent's own set starts afresh with each message and
  // holds just the delete's.
  EXPECT_EQ(agent->modification_popups().size(), 1u);

  // Accepting changes no text and is no edit; rejecting is.
  auto h = agent->send_message(u"three", recorder());
  earlier->accept();
  EXPECT_FALSE(agent->user_edited());
  // The accepted popup is gone, so index 0 is now the one for the deletion. Rejecting changes the
  // text by the user's choice and therefore counts as a user edit.
  rewrite_popups()[0]->reject();
  EXPECT_TRUE(agent->user_edited());
  EXPECT_EQ(doc.plain_text(), u"xA abc\ndef");
}

// This overload takes its instructions from the caller and offers no tools, whatever the access
// mode is.
TEST_F(chat_test, the_shorter_forms_of_the_agent_stay_available) {
  auto h = agent->send_message(u"plain", u"be brief", recorder());
  EXPECT_EQ(script->last().instructions, u"be brief");
  EXPECT_TRUE(script->last().tool_names.empty());
  EXPECT_TRUE(log.empty());  // only the chat form logs and thinks
  EXPECT_TRUE(thinking.empty());
}

TEST_F(chat_test, a_destroyed_agent_leaves_the_popups_and_runs_no_callback) {
  EXPECT_EQ(run_tool(u"insert_text", uR"({"position":{"line":0,"column":0},"text":"A "})"), u"ok");
  auto h = agent->send_message(u"pending", recorder());
  script->answer_text(u"late");
  // The answer is already queued and the handle still held, so the agent's destruction alone has
  // to keep the completion from running.
  agent.reset();
  loop.run_pending();
  EXPECT_EQ(results.size(), 1u);  // the first message's only
  // The popup belongs to the document and outlives the agent that caused it.
  EXPECT_EQ(doc.popups().size(), 1u);
  doc.set_pos_move_anchor({0, 0});
  doc.do_char(u'x');  // no listener of the gone agent is left on the document
  EXPECT_EQ(doc.plain_text(), u"xA abc\ndef");
}

}  // namespace
}  // namespace varnex::test
