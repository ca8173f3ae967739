/*
 * Drives in-editor text actions from request to applied result against a small document that reads
 * "abc\ndef" in most tests. Starting an action sends a scripted request and puts a popup for the
 * running action into the document; a queued answer takes effect when the loop runs its pending
 * work, so the tests start, answer, run the loop and then check. A finished action swaps its
 * running popup for a result popup, while a failed or cancelled one leaves the text alone. Agent,
 * script, loop, document and collected errors are shared through the fixture, and positions are
 * written as line:column counted from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/text_agent_prompts.h"
#include "text/insert_action_result.h"
#include "text/text_action.h"
#include "text_agent_fixture.h"
#include "tmvc/text_algorithms.h"

namespace varnex::test {
namespace {

// Compared as whole vectors with a request's tool names, so the order here matters as well as the
// names.
const std::vector<std::string> read_tools = {"get_text", "get_text_range", "get_selected_text"};

class text_actions_test : public text_agent_fixture {
 protected:
  // Finds the first popup that is still a running action, or null when none is left. The document
  // owns the popup, so the pointer must not be used after the action ends. With several actions
  // running, this shows just the first in popup order.
  text::text_action* running() const {
    for (const auto& p : doc.popups())
      if (auto* a = dynamic_cast<text::text_action*>(p.get())) return a;
    return nullptr;
  }
  // Looks up an applied insertion still awaiting accept or reject. Null can mean that nothing was
  // inserted, that the popup was settled, or that the result came as a rewrite popup instead.
  text::insert_action_result* insert_popup() const {
    for (const auto& p : doc.popups())
      if (auto* r = dynamic_cast<text::insert_action_result*>(p.get())) return r;
    return nullptr;
  }
  // Runs one action to its end with the answer.
  void run_action(action_type type, const wstring& answer,
                  doc_access_mode access = doc_access_mode::none) {
    // The answer is scripted after the request exists and is applied inside run_pending, so on
    // return the document and popups are in their final state. The caller sets the selection or
    // caret first, since the action takes its target from there.
    agent->start_action(u"Fix it", type, access, true);
    script->answer_text(answer);
    loop.run_pending();
  }
  // Each rewrite piece must cover exactly its new text in the document as it stands now. An offset
  // error in any piece would make the two strings differ. An empty list passes, so callers that
  // expect pieces check for that separately.
  void expect_pieces_on_their_text(const text::rewrite_action_result* popup) {
    for (const text::text_rewrite* r : popup->rewrite_list())
      EXPECT_EQ(narrow(tmvc::characters_str(doc, r->range())), narrow(r->new_text()));
  }
  std::size_t undo_steps() const { return doc.history().undo_size(); }
};

TEST_F(text_actions_test, access_and_type_choose_instructions_tools_and_the_context_flag) {
  struct type_case {
    action_type type;
    const wstring* plain;
    const wstring* read;
  };
  const std::vector<type_case> types = {
      {action_type::rewrite, &text::text_action_instructions, &text::text_action_read_instructions},
      {action_type::insert, &text::text_insert_instructions, &text::text_insert_read_instructions},
      {action_type::insert_after, &text::text_insert_after_instructions,
       &text::text_insert_after_read_instructions},
  };
  // Flipped before each start, so the selected cases pass true and the caret cases pass false; the
  // request must carry the same value through.
  bool use_context = false;
  for (const doc_access_mode access :
       {doc_access_mode::none, doc_access_mode::read, doc_access_mode::edit}) {
    for (const type_case& t : types) {
      for (const bool selected : {true, false}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(access)) + " " +
                     std::to_string(static_cast<int>(t.type)) + (selected ? " selected" : ""));
        if (selected)
          doc.set_pos_and_anchor({0, 1}, {1, 1});
        else
          doc.set_pos_move_anchor({1, 1});
        // Requests pile up over all the combinations, so each round compares with the count taken
        // just before its own start.
        const std::size_t before = script->requests().size();
        use_context = !use_context;
        agent->start_action(u"Fix it", t.type, access, use_context);
        // Rewrite and insert_after need selected text. With a bare caret they send no request and
        // add no popup, while insert goes on with an empty range such as 1:1-1:1.
        if (!selected && t.type != action_type::insert) {
          EXPECT_EQ(script->requests().size(), before);
          EXPECT_EQ(running(), nullptr);
          continue;
        }
        ASSERT_EQ(script->requests().size(), before + 1);
        const auto& r = script->last();
        // Read access alone brings the longer instructions and the tools; edit access gives the
        // same plain instructions and empty tool list as none.
        const bool read = access == doc_access_mode::read;
        EXPECT_EQ(narrow(r.instructions), narrow(read ? *t.read : *t.plain));
        EXPECT_EQ(r.tool_names, read ? read_tools : std::vector<std::string>{});
        EXPECT_EQ(r.use_context, use_context);
        ASSERT_NE(running(), nullptr);
        EXPECT_EQ(show(running()->range()), selected ? "0:1-1:1" : "1:1-1:1");
        EXPECT_TRUE(running()->has_request());
        // Cancelling clears the popup before the next round. Otherwise running() would return this
        // leftover, and the check for null in the caret cases would fail.
        agent->cancel_action(running());
        EXPECT_TRUE(script->last().cancelled);
      }
    }
  }
}

TEST_F(text_actions_test, message_texts_by_type_hold_the_prompt_and_the_text_as_they_are) {
  const std::string tail = "\nDo not add any explanations, quotes, or code fences.";
  // The selected text itself starts with the closing marker ">>>", and the prompt contains both
  // markers. Neither is escaped or altered in the message.
  doc.set_plain_text(u"a >>> b\nc");
  // The caret is at 1:1 and the anchor before it at 0:2, so the selection runs backwards; the
  // message still holds the text in document order, ">>> b\nc".
  doc.set_pos_and_anchor({1, 1}, {0, 2});
  agent->start_action(u"Fix <<<it>>>", action_type::rewrite, doc_access_mode::none, true);
  EXPECT_EQ(narrow(script->last().text),
            "Instruction:\nFix <<<it>>>\n\nText:\n<<<\n>>> b\nc\n>>>\nReturn ONLY the final "
            "English text with the requested changes applied." +
                tail);
  agent->start_action(u"Fix <<<it>>>", action_type::insert, doc_access_mode::none, true);
  EXPECT_EQ(narrow(script->last().text),
            "Instruction:\nFix <<<it>>>\n\nContext:\n<<<\n>>> b\nc\n>>>\nGenerate text to insert. "
            "Output ONLY the text to insert." +
                tail);
  agent->start_action(u"Fix <<<it>>>", action_type::insert_after, doc_access_mode::none, true);
  EXPECT_EQ(narrow(script->last().text),
            "Instruction:\nFix <<<it>>>\n\nContext:\n<<<\n>>> b\nc\n>>>\nGenerate text to insert "
            "after the above context. Output ONLY the text to insert." +
                tail);
  // With no selection the whole Context block is left out, rather than sent with nothing between
  // its markers.
  doc.set_pos_move_anchor({0, 0});
  agent->start_action(u"Fix <<<it>>>", action_type::insert, doc_access_mode::none, true);
  EXPECT_EQ(
      narrow(script->last().text),
      "Instruction:\nFix <<<it>>>\n\nGenerate text to insert. Output ONLY the text to insert." +
          tail);
}

TEST_F(text_actions_test, instruction_texts_are_exact) {
  // The three plain instruction texts share this opening and closing line and differ in the middle
  // rules.
  const std::string head = "You are an in-editor writing assistant.\n";
  const std::string last = "- Do exactly what is asked; no extra changes or hallucinations.";
  EXPECT_EQ(narrow(text::text_action_instructions),
            head +
                "- Output ONLY the final revised text in English, no explanations or code "
                "fences.\n- Preserve structure/formatting unless told otherwise.\n" +
                last);
  EXPECT_EQ(narrow(text::text_insert_instructions),
            head + "- Output ONLY the text to insert, no explanations or code fences.\n" + last);
  EXPECT_EQ(narrow(text::text_insert_after_instructions),
            head +
                "- Generate text to place after the provided context.\n- Output ONLY the text to "
                "insert, no explanations or code fences.\n" +
                last);
  // The read variant is the plain text, a blank line and the shared description of the tools, so a
  // change to either part carries over.
  EXPECT_EQ(
      text::text_insert_after_read_instructions,
      text::text_insert_after_instructions + u"\n\n" + text::text_document_read_tools_description);
  EXPECT_TRUE(text::text_action_read_instructions.ends_with(
      u"\n\nYou have read-only access to the document via these tools:\n- get_text: read the "
      u"full document content\n- get_text_range: read a specific range of the document\n- "
      u"get_selected_text: read the text the user currently has selected in the editor"));
}

TEST_F(text_actions_test, rewrite_enters_the_answer_verbatim_in_one_undo_step) {
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  const std::size_t steps = undo_steps();
  run_action(action_type::rewrite, u" \"abd\"\r\n```");
  EXPECT_EQ(running(), nullptr);
  EXPECT_EQ(doc.plain_text(), u" \"abd\"\n```\ndef");
  // Removing the old text and entering the new one must count as one step, so that the single undo
  // below brings back "abc".
  EXPECT_EQ(undo_steps(), steps + 1);
  const auto popups = rewrite_popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(show(popups[0]->range()), "0:0-1:3");
  EXPECT_EQ(popups[0]->old_text(), u"abc");
  EXPECT_FALSE(popups[0]->rewrite_list().empty());
  expect_pieces_on_their_text(popups[0]);
  EXPECT_TRUE(errors.empty());

  doc.undo();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
}

TEST_F(text_actions_test, rewrite_with_the_same_text_still_replaces_with_no_pieces) {
  doc.set_pos_and_anchor({1, 0}, {1, 3});
  const std::size_t steps = undo_steps();
  run_action(action_type::rewrite, u"def");
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
  // An answer equal to the old text still goes through the replace, costing an undo step and
  // leaving a result popup. Just the list of pieces is empty, as nothing differs.
  EXPECT_EQ(undo_steps(), steps + 1);
  ASSERT_EQ(rewrite_popups().size(), 1u);
  EXPECT_TRUE(rewrite_popups()[0]->rewrite_list().empty());
}

TEST_F(text_actions_test, insert_at_the_caret_or_over_the_selection) {
  doc.set_pos_move_anchor({1, 1});
  run_action(action_type::insert, u"XY");
  EXPECT_EQ(doc.plain_text(), u"abc\ndXYef");
  ASSERT_NE(insert_popup(), nullptr);
  EXPECT_EQ(show(insert_popup()->range()), "1:1-1:3");
  EXPECT_FALSE(insert_popup()->after_selection());
  // Accepting removes the insert popup and keeps the text. The null check after the second action
  // relies on this.
  insert_popup()->accept();

  doc.set_pos_and_anchor({0, 0}, {0, 3});
  run_action(action_type::insert, u"xyz abc");
  EXPECT_EQ(doc.plain_text(), u"xyz abc\ndXYef");
  // Inserting over a selection replaces it, so the result is shown as a rewrite with the old text
  // "abc", not as an insertion.
  EXPECT_EQ(insert_popup(), nullptr);
  ASSERT_EQ(rewrite_popups().size(), 1u);
  EXPECT_EQ(rewrite_popups()[0]->old_text(), u"abc");
  EXPECT_FALSE(rewrite_popups()[0]->rewrite_list().empty());
  expect_pieces_on_their_text(rewrite_popups()[0]);
}

TEST_F(text_actions_test, insert_after_sets_the_answer_apart_by_two_line_feeds) {
  // Selects "bc" backwards. The answer goes after the end of the selection at 0:3, not at the
  // caret or anchor as such.
  doc.set_pos_and_anchor({0, 3}, {0, 1});
  run_action(action_type::insert_after, u"more");
  EXPECT_EQ(doc.plain_text(), u"abc\n\nmore\ndef");
  ASSERT_NE(insert_popup(), nullptr);
  EXPECT_EQ(show(insert_popup()->range()), "0:3-2:4");
  EXPECT_EQ(show(insert_popup()->highlight_range()), "2:0-2:4");
  EXPECT_TRUE(insert_popup()->after_selection());
  insert_popup()->reject();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
}

TEST_F(text_actions_test, a_failure_changes_nothing_and_reaches_the_error_signal) {
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  const std::size_t steps = undo_steps();
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::none, true);
  script->answer_failure(u"Quota exceeded");
  loop.run_pending();
  // The provider's message arrives unchanged and once. The running popup is gone too, and no undo
  // step is left behind.
  EXPECT_EQ(errors, std::vector<wstring>{u"Quota exceeded"});
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(undo_steps(), steps);
}

// A running popup taken out of the document (and kept alive by its taker) has not followed
// the text: its answer changes nothing and reports nothing, while the popup keeps its range.
TEST_F(text_actions_test, an_answer_for_a_popup_taken_out_of_the_document_applies_nothing) {
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::none, true);
  // Ownership passes from the document to the test, so the popup outlives its place in the
  // document and can still be asked for its range after the answer arrives.
  std::unique_ptr<text::text_popup> taken = doc.remove_popup(running());
  ASSERT_NE(taken, nullptr);
  const std::size_t steps = undo_steps();
  script->answer_text(u"xyz");
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(undo_steps(), steps);
  EXPECT_EQ(show(taken->range()), "0:0-0:3");
}

TEST_F(text_actions_test, typing_inside_the_range_cancels_even_after_tool_calls) {
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::read, true);
  script->answer_tool_call("a", u"get_text", u"{}");
  // The tool call completes the first step; this held answer keeps the second one open, so the
  // edit below hits an action that is in the middle of its work.
  script->push(scripted_answer::text(u"never").held());
  loop.run_pending();
  ASSERT_EQ(script->held(), 1u);
  ASSERT_NE(running(), nullptr);

  doc.set_pos_move_anchor({0, 1});
  doc.do_char(u'x');
  // Checked before the loop runs again: the cancel happens during the keystroke itself. Releasing
  // the held answer then returns false, as its request has been cancelled.
  EXPECT_EQ(running(), nullptr);
  EXPECT_TRUE(script->last().cancelled);
  EXPECT_FALSE(script->release());
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"axbc\ndef");
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(text_actions_test, typing_elsewhere_moves_the_target) {
  doc.set_pos_and_anchor({1, 0}, {1, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::none, true);
  // A new line above the target shifts it from 1:0-1:3 to 2:0-2:3, and the answer must replace
  // "def" at its new place.
  doc.insert({0, 0}, u"new\n");
  EXPECT_EQ(show(running()->range()), "2:0-2:3");
  script->answer_text(u"DEF");
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"new\nabc\nDEF");
}

TEST_F(text_actions_test, an_applied_result_stops_the_edit_tools_of_a_running_message) {
  auto chat = agent->send_message(u"edit please", recorder());
  doc.set_pos_move_anchor({0, 0});
  agent->start_action(u"Fix it", action_type::insert, doc_access_mode::none, true);
  // Answers are taken in request order: the chat message asked first, so it gets the held tool
  // call and the action gets the text after it. Swapping the two lines would swap the answers.
  script->push(
      scripted_answer::tool_call("e", u"delete_text", range_json(1, 0, 1, 1)).held());  // chat
  script->answer_text(u"Hi ");  // the action
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"Hi abc\ndef");
  // The delete call reaches the document after the action's insertion has changed it. It is
  // refused, and the refusal goes back as the output in the chat's next request, the third
  // overall, leaving "def" whole.
  ASSERT_TRUE(script->release());
  script->answer_text(u"sorry");
  loop.run_pending();
  EXPECT_EQ(script->requests()[2].output,
            u"error: cannot modify document, user is currently editing");
  EXPECT_EQ(doc.plain_text(), u"Hi abc\ndef");
}

TEST_F(text_actions_test, read_action_on_an_agent_without_access_gets_refusals) {
  // The action asks for read access, but the agent's own mode decides when a tool is run. The
  // tools are still offered and the call is answered with an error, after which the action can
  // finish normally.
  agent->doc_mode = doc_access_mode::none;
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::read, true);
  EXPECT_EQ(script->last().tool_names, read_tools);
  script->answer_tool_call("a", u"get_text", u"{}");
  script->answer_text(u"ABC");
  loop.run_pending();
  EXPECT_EQ(script->requests()[1].output, u"error: document access is not allowed in current mode");
  EXPECT_EQ(doc.plain_text(), u"ABC\ndef");
}

TEST_F(text_actions_test, a_displaced_action_is_removed_with_a_failure) {
  agent->doc_mode = doc_access_mode::read;
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::read, true);
  script->answer_tool_call("a", u"get_selected_text", u"{}");
  // Holds the action at its second step, so it is still running when the chat message comes in.
  script->push(scripted_answer::text(u"never").held());
  loop.run_pending();
  ASSERT_NE(running(), nullptr);

  auto chat = agent->send_message(u"what is this?", recorder());
  script->answer_tool_call("b", u"get_text", u"{}");
  loop.run_pending();
  EXPECT_EQ(running(), nullptr);
  // The user sees a displaced action as an error, unlike a cancelled one, which reports nothing.
  EXPECT_EQ(errors, std::vector<wstring>{wstring(ai::agent::displaced_text)});
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");
}

TEST_F(text_actions_test, actions_run_side_by_side_each_with_its_own_popup) {
  doc.set_pos_move_anchor({0, 0});
  agent->start_action(u"one", action_type::insert, doc_access_mode::none, true);
  doc.set_pos_move_anchor({1, 3});
  agent->start_action(u"two", action_type::insert, doc_access_mode::none, true);
  EXPECT_EQ(doc.popups().size(), 2u);
  script->answer_text(u"1 ");
  script->answer_text(u" 2");
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"1 abc\ndef 2");
  EXPECT_EQ(running(), nullptr);
}

TEST_F(text_actions_test, an_action_outliving_its_agent_ends_with_a_failure) {
  // Another agent's action on the same document goes on.
  auto other_script = std::make_shared<agent_script>(loop.queue);
  // Has its own script but shares the loop and the document, so its popup sits among those of the
  // first agent.
  auto other = std::make_unique<text_agent>(std::make_unique<scripted_agent_impl>(other_script),
                                            loop.queue, doc, doc_access_mode::read);
  doc.set_pos_move_anchor({1, 3});
  other->start_action(u"more", action_type::insert, doc_access_mode::none, true);

  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::read, true);
  script->answer_tool_call("a", u"get_selected_text", u"{}");
  script->push(scripted_answer::text(u"late").held());
  loop.run_pending();  // the action waits on its second step
  doc.set_pos_move_anchor({0, 0});
  agent->start_action(u"Say hi", action_type::insert, doc_access_mode::none, true);
  // Queued but not yet delivered when the agent is replaced. Running the loop later must not apply
  // it.
  script->answer_text(u"never");
  ASSERT_EQ(doc.popups().size(), 3u);

  // A chat reset replaces the agent, ending both of its actions as displaced ones end.
  agent = std::make_unique<text_agent>(std::make_unique<scripted_agent_impl>(script), loop.queue,
                                       doc, doc_access_mode::read);
  // Both failures are reported while the old agent is being destroyed, before the loop runs. The
  // one popup left belongs to the other agent.
  EXPECT_EQ(errors, std::vector<wstring>(2, wstring(text_agent::agent_gone_text)));
  ASSERT_EQ(doc.popups().size(), 1u);
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef");

  other_script->answer_text(u"!");
  loop.run_pending();
  EXPECT_EQ(doc.plain_text(), u"abc\ndef!");
  EXPECT_EQ(running(), nullptr);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(text_actions_test, an_agent_gone_after_its_actions_ended_reports_nothing) {
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::none, true);
  script->answer_text(u"ABC");
  loop.run_pending();
  doc.set_pos_and_anchor({0, 0}, {0, 3});
  agent->start_action(u"Fix it", action_type::rewrite, doc_access_mode::none, true);
  ASSERT_NE(running(), nullptr);
  // A cancelled action counts as ended, just like the applied one before it, so dropping the agent
  // has nothing left to report.
  agent->cancel_action(running());
  agent.reset();
  EXPECT_EQ(doc.plain_text(), u"ABC\ndef");
  EXPECT_TRUE(errors.empty());
}

// A document listener that drops the agent while the agent applies an action's result: the
// result still lands whole and is marked, and nothing of the gone agent is read.
TEST_F(text_actions_test, a_listener_that_drops_the_agent_while_a_result_lands) {
  struct row {
    // The caret is set at 0:0 in each row, so an anchor of {0, 3} selects "abc" and {0, 0} leaves
    // a bare caret for the plain insert.
    action_type type;
    tmvc::position anchor;
    const char16_t* text;
  };
  for (const row& r : {row{action_type::rewrite, {0, 3}, u"ABC\ndef"},
                       row{action_type::insert, {0, 0}, u"ABCabc\ndef"},
                       row{action_type::insert_after, {0, 3}, u"abc\n\nABC\ndef"}}) {
    doc.set_plain_text(u"abc\ndef");
    // Each round needs a new agent, because the listener destroyed the one from the round before.
    agent = std::make_unique<text_agent>(std::make_unique<scripted_agent_impl>(script),
                                         loop.queue, doc, doc_access_mode::read);
    doc.set_pos_and_anchor({0, 0}, r.anchor);
    agent->start_action(u"Fix it", r.type, doc_access_mode::none, true);
    // Connected after the text is set and the action started, so that it fires for the result and
    // not for the setup. The handler may run again for a further insertion; resetting an empty
    // pointer does nothing.
    auto drop = doc.after_inserted.connect([this](auto&&...) { agent.reset(); });
    script->answer_text(u"ABC");
    loop.run_pending();
    // Without this the listener would stay connected into the next round and could drop the new
    // agent too early.
    drop.disconnect();
    EXPECT_EQ(agent, nullptr);
    EXPECT_EQ(doc.plain_text(), r.text);
    EXPECT_EQ(doc.popups().size(), 1u);
  }
}

}  // namespace
}  // namespace varnex::test
