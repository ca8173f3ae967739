/*
 * Drives the chat input box with real key events against a scripted agent and checks what is sent,
 * what stays in the box and which errors are reported. A sent message goes from the editor through
 * the input to the agent and is recorded by the script; its scripted reply arrives only when the
 * test runs the loop, so a test can look at the state in between. The log widget and the input
 * share one model, and both are attached to the same agent, so the messages the log puts there are
 * the history that Up and Down page through. Error boxes land in a recording theme shared by the
 * tests.
 */
#include "ui/chat/chat_input_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent.h"
#include "chat_test_support.h"
#include "event_wait.h"
#include "ui/chat/chat_message_log_widget.h"
#include "ui/chat/chat_widget_toolbar.h"

namespace varnex::test {
namespace {

using text::doc_access_mode;

// The tests attach both widgets to the agent again after changing its log, and detach or destroy
// single parts to check what happens to a message in flight.
class input_test : public testing::Test {
 protected:
  // The recording theme is one shared object, so it is emptied before and after each test;
  // otherwise an error box from one test would show up in the next one's criticals().
  input_test() {
    recording_theme::get().reset();
    log->set_agent(chat.agent.get());
    input->set_agent(chat.agent.get());
    input->show();
  }
  ~input_test() override { recording_theme::get().reset(); }

  // Inserts at the caret without any key event, so a "\n" in the text becomes a line break and
  // does not send.
  void type(const QString& text) { input->editor()->insertPlainText(text); }
  // sendEvent delivers the event before it returns, so the effect of the key can be checked on the
  // next line. The event carries no text and so acts only as a command, never as a typed
  // character.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(input->editor(), &event);
  }
  QString text() const { return input->editor()->toPlainText(); }
  bool send_enabled() const { return input->toolbar()->send_action()->isEnabled(); }
  // Picks only the requests that carry a user's message, since the script records other kinds too.
  // The order is that of sending.
  std::vector<std::string> sent(const agent_script& script) const {
    std::vector<std::string> out;
    for (const auto& r : script.requests())
      if (r.type == recorded_agent_request::kind::message) out.push_back(to_utf8(r.text));
    return out;
  }
  // Joins title and text, so one comparison covers both, as in "Chat Error: Failed to send
  // message: late failure".
  std::vector<std::string> criticals() const {
    std::vector<std::string> out;
    for (const auto& b : recording_theme::get().criticals)
      out.push_back(b.title.toStdString() + ": " + b.text.toStdString());
    return out;
  }
  // Sends a message and lets the model answer it.
  void exchange(const QString& message, const wstring& answer) {
    // The answer is queued first, then the send takes it and run_pending() delivers it. On return
    // the input is free again, so calls can follow each other directly.
    chat.script->answer_text(answer);
    type(message);
    press(Qt::Key_Return);
    loop.run_pending();
  }

  // The order of these members matters: the agent uses the loop's queue and both widgets use the
  // model. They are destroyed in reverse, so the widgets go before the model, the agent and the
  // loop.
  virtual_event_loop loop;
  scripted_chat_agent chat{loop.queue};
  ui::chat_message_log_model model;
  std::unique_ptr<ui::chat_message_log_widget> log =
      std::make_unique<ui::chat_message_log_widget>(model);
  // Held by pointer so that a test can destroy the input while a message is still unanswered.
  std::unique_ptr<ui::chat_input_widget> input =
      std::make_unique<ui::chat_input_widget>(model, nullptr);
};

// Text of only spaces and line breaks counts as blank: the send action is off and Enter does
// nothing. With "  word  " the agent gets "word", and the box is emptied at the send, before any
// answer.
TEST_F(input_test, enter_sends_the_trimmed_text_and_blank_text_sends_nothing) {
  type("   \n  ");
  EXPECT_FALSE(send_enabled());
  press(Qt::Key_Return);
  EXPECT_TRUE(chat.script->requests().empty());
  EXPECT_EQ(text(), "   \n  ") << "Enter is consumed: no new line";

  input->editor()->clear();
  type("  word  ");
  EXPECT_TRUE(send_enabled());
  // Key_Enter is the key on the number pad and Key_Return the main one; both must send.
  press(Qt::Key_Enter);
  EXPECT_EQ(sent(*chat.script), std::vector<std::string>{"word"});
  EXPECT_EQ(text(), "");
  EXPECT_TRUE(input->busy());
}

// The data of an X selection whose owner has gone, or of an empty clipboard, has no format.
TEST_F(input_test, a_paste_of_data_without_a_format_inserts_nothing_and_text_still_pastes) {
  type("kept");
  // The clipboard takes ownership of the QMimeData, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(text(), "kept");
  QGuiApplication::clipboard()->setText(" and pasted");
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(text(), "kept and pasted");
}

// Only the ends are trimmed: "first\nsecond " goes out as "first\nsecond", with the inner line
// break kept.
TEST_F(input_test, shift_enter_makes_a_line_and_enter_sends_both_lines) {
  type("first");
  press(Qt::Key_Return, Qt::ShiftModifier);
  type("second ");
  EXPECT_EQ(text(), "first\nsecond ");
  // Control does not turn Enter into a line break as Shift does; it sends like the plain key.
  press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(sent(*chat.script), std::vector<std::string>{"first\nsecond"});
}

// The loop is not run after the first send, so the message stays unanswered. The second Return
// must then be swallowed without losing "two", which can be sent once the answer is in.
TEST_F(input_test, one_message_is_in_flight_until_its_answer) {
  type("one");
  press(Qt::Key_Return);
  type("two");
  EXPECT_FALSE(send_enabled());
  press(Qt::Key_Return);
  EXPECT_EQ(sent(*chat.script), std::vector<std::string>{"one"});
  EXPECT_EQ(text(), "two");

  // The reply is scripted only now, after its request went out; the waiting request still gets it
  // when the loop runs.
  chat.script->answer_text(u"answer");
  loop.run_pending();
  EXPECT_FALSE(input->busy());
  EXPECT_TRUE(send_enabled());
  EXPECT_EQ(model.messages().back()->text(), "answer") << "the answer came through the log";
  press(Qt::Key_Return);
  EXPECT_EQ(sent(*chat.script), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(criticals().empty());
}

// Each exchange is completed before the next, because a message cannot be sent while another is in
// flight. The history is then first, second, third, and browsing starts from the newest.
TEST_F(input_test, up_and_down_page_through_the_users_messages) {
  exchange("first", u"answer 1");
  exchange("second", u"answer 2");
  exchange("third", u"answer 3");

  struct step {
    int key;
    QString text;
    bool browsing;
  };
  // Two steps back reach "second", one step forward returns to "third", and one more goes past the
  // newest message, which empties the box and ends browsing.
  const std::vector<step> steps = {
      {Qt::Key_Up, "third", true},
      {Qt::Key_Up, "second", true},
      {Qt::Key_Down, "third", true},
      {Qt::Key_Down, "", false},
  };
  for (const step& s : steps) {
    press(s.key);
    EXPECT_EQ(text(), s.text);
    // A history index of -1 means that no message is being browsed.
    EXPECT_EQ(input->history_index() != -1, s.browsing) << s.text.toStdString();
  }
  EXPECT_FALSE(send_enabled()) << "the emptied box has nothing to send";

  // Four presses for three messages: third, second, first, and the last press finds nothing older.
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  EXPECT_EQ(text(), "first") << "the oldest stays when nothing is older";
  // "first" has five characters, so position 5 is behind the last one.
  EXPECT_EQ(input->editor()->textCursor().position(), 5) << "the caret at the end";

  type("!");
  EXPECT_EQ(input->history_index(), -1) << "an edit ends browsing";
  // The box is no longer blank and browsing has ended, so Up is left to the editor and the text
  // must stay as it is.
  input->editor()->moveCursor(QTextCursor::End);
  press(Qt::Key_Up);
  EXPECT_EQ(text(), "first!") << "Up now moves the caret";
}

// The newest entry in the log is an answer, so Up has to step over it to find the user's message.
// Typed text must not be replaced by history, but a box with only spaces counts as blank.
TEST_F(input_test, up_starts_browsing_only_in_a_blank_box) {
  chat.log_user(u"from the history");
  chat.log_answer(u"an answer is passed over");
  log->set_agent(chat.agent.get());
  input->set_agent(chat.agent.get());

  type("typed");
  press(Qt::Key_Up);
  EXPECT_EQ(text(), "typed");
  input->editor()->clear();
  type("   ");
  press(Qt::Key_Up);
  EXPECT_EQ(text(), "from the history") << "the loaded history is recalled at once";
}

// With only an answer in the log there is nothing to recall, so browsing must not start and the
// index stays at -1.
TEST_F(input_test, up_without_user_messages_changes_nothing) {
  chat.log_answer(u"only an answer");
  log->set_agent(chat.agent.get());
  input->set_agent(chat.agent.get());
  press(Qt::Key_Up);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(input->history_index(), -1);
}

// The box was emptied at the send and stays empty after the failure. The failure still ends the
// busy state, so new text can be sent.
TEST_F(input_test, a_failed_send_is_reported_as_plain_text_and_the_text_is_not_restored) {
  chat.script->answer_failure(u"<b>no</b> connection");
  type("question");
  press(Qt::Key_Return);
  loop.run_pending();
  EXPECT_EQ(criticals(),
            std::vector<std::string>{"Chat Error: Failed to send message: <b>no</b> connection"});
  EXPECT_EQ(recording_theme::get().criticals[0].parent, input.get());
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(input->busy());
  type("x");
  EXPECT_TRUE(send_enabled());
}

// The program's own box, not the recorded one: the error text is never read as markup.
TEST_F(input_test, the_chat_error_box_shows_the_error_as_plain_text) {
  // Puts the desktop theme in place of the recording one for this test and moves the old one back
  // in the destructor, which also runs when an ASSERT leaves the test early. That happens before
  // the fixture's destructor resets the recording theme.
  struct real_theme {
    real_theme() : kept(std::move(ui::ui_theme::theme_)) {
      ui::ui_theme::theme_ = std::make_unique<ui::desktop::desktop_ui_theme>();
    }
    ~real_theme() { ui::ui_theme::theme_ = std::move(kept); }
    std::unique_ptr<ui::ui_theme> kept;
  } theme;
  chat.script->answer_failure(u"<b>no</b> connection");
  type("question");
  press(Qt::Key_Return);
  loop.run_pending();
  // The box is a child of the input and is still there after run_pending() has returned, so
  // showing it does not wait for the user to close it.
  const QList<QMessageBox*> boxes = input->findChildren<QMessageBox*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0]->windowTitle(), "Chat Error");
  EXPECT_EQ(boxes[0]->text(), "Failed to send message: <b>no</b> connection");
  EXPECT_EQ(boxes[0]->textFormat(), Qt::PlainText);
  EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
}

// The access button for each mode the agent may hold, and the menu's choices.
TEST_F(input_test, the_access_button_shows_and_the_menu_sets_the_agents_access) {
  // One access mode with the button text and tool tip expected for it.
  struct row {
    doc_access_mode mode;
    QString text;
    QString tool_tip;
  };
  const std::vector<row> rows = {
      {doc_access_mode::none, "No document access", "Document access: No"},
      {doc_access_mode::read, "Read document", "Document access: Read"},
      {doc_access_mode::edit, "Write document", "Document access: Write"},
  };
  QToolButton* button = input->toolbar()->access_button();
  for (const row& r : rows) {
    // The mode is written straight to the agent, so the agent is attached again before the button
    // is checked.
    chat.agent->doc_mode = r.mode;
    input->set_agent(chat.agent.get());
    EXPECT_EQ(button->text(), r.text);
    EXPECT_EQ(button->toolTip(), r.tool_tip);
    EXPECT_TRUE(button->isEnabled());
  }

  const QList<QAction*> choices = input->toolbar()->access_menu()->actions();
  ASSERT_EQ(choices.size(), 2) << "read and edit cannot be chosen";
  EXPECT_EQ(choices[0]->text(), "No document access");
  EXPECT_EQ(choices[1]->text(), "Read document");
  // Choosing from the menu must change the agent's mode and the button together, without attaching
  // the agent again.
  choices[1]->trigger();
  EXPECT_EQ(chat.agent->doc_mode, doc_access_mode::read);
  EXPECT_EQ(button->text(), "Read document");
  choices[0]->trigger();
  EXPECT_EQ(chat.agent->doc_mode, doc_access_mode::none);
  EXPECT_EQ(button->toolTip(), "Document access: No");

  // The last choice was no access, so the request must offer the model no tools.
  type("q");
  press(Qt::Key_Return);
  EXPECT_TRUE(chat.script->last().tool_names.empty()) << "the message went with no access";
}

// A plain ai::agent has no document mode, so the button falls back to the no-access text and is
// disabled, while sending and answering work as usual.
TEST_F(input_test, an_agent_that_is_not_a_document_agent_gets_no_access_button) {
  auto script = std::make_shared<agent_script>(loop.queue);
  ai::agent plain(std::make_unique<scripted_agent_impl>(script));
  input->set_agent(&plain);
  QToolButton* button = input->toolbar()->access_button();
  EXPECT_EQ(button->text(), "No document access");
  EXPECT_FALSE(button->isEnabled());
  script->answer_text(u"answer");
  type("hello");
  press(Qt::Key_Return);
  EXPECT_EQ(sent(*script), std::vector<std::string>{"hello"});
  loop.run_pending();
  EXPECT_FALSE(input->busy());

  // Detached before the local agent is destroyed, which happens ahead of the fixture's input.
  // Without an agent the whole widget is disabled.
  input->set_agent(nullptr);
  EXPECT_FALSE(input->isEnabled());
  EXPECT_FALSE(send_enabled());
}

// A message in flight belongs to the agent it went to: another agent can be written to at
// once, and the first message's answer or failure still arrives.
TEST_F(input_test, switching_agents_while_a_message_is_in_flight) {
  scripted_chat_agent other(loop.queue);
  // held() keeps the reply back until release(), so the first message stays open across both
  // switches.
  chat.script->push(scripted_answer::failure(u"late failure").held());
  type("to the first");
  press(Qt::Key_Return);
  EXPECT_TRUE(input->busy());

  // Being busy is a matter of the shown agent: false for the new one, and true again on returning
  // to the first.
  input->set_agent(other.agent.get());
  EXPECT_FALSE(input->busy());
  type("to the second");
  EXPECT_TRUE(send_enabled());
  other.script->answer_text(u"second answer");
  press(Qt::Key_Return);
  EXPECT_EQ(sent(*other.script), std::vector<std::string>{"to the second"});
  EXPECT_EQ(chat.script->requests()[0].cancelled, false) << "the first is not cancelled";

  input->set_agent(chat.agent.get());
  EXPECT_TRUE(input->busy()) << "back at the agent that is still answering";
  chat.script->release();
  // Delivers the second agent's answer as well as the first one's failure; only the failure makes
  // an error box.
  loop.run_pending();
  EXPECT_FALSE(input->busy());
  EXPECT_EQ(criticals(),
            std::vector<std::string>{"Chat Error: Failed to send message: late failure"});
}

// An agent that goes while it answers (its document closed, its chat deleted) never
// completes: the input forgets the message, reports it, and is free again.
TEST_F(input_test, a_message_whose_agent_goes_is_reported_and_frees_the_input) {
  chat.script->push(scripted_answer::text(u"never delivered").held());
  type("question");
  press(Qt::Key_Return);
  EXPECT_TRUE(input->busy());

  // Both widgets let go of the agent before it is destroyed, so the input has to keep track of the
  // open message even without a shown agent.
  log->set_agent(nullptr);
  input->set_agent(nullptr);
  chat.agent.reset();
  EXPECT_TRUE(criticals().empty()) << "reported from the event loop, not inside the agent's end";
  test::process_pending_events();
  EXPECT_EQ(criticals(), std::vector<std::string>{
                             "Chat Error: Failed to send message: The chat was closed before "
                             "the answer arrived."});

  // The lost message must not block a later agent: the same input can send again at once.
  scripted_chat_agent next(loop.queue);
  input->set_agent(next.agent.get());
  type("again");
  EXPECT_TRUE(send_enabled());
}

// Unlike the test above, the input is still attached when its agent is destroyed, so it must drop
// both the agent and the open message. One report is expected, not one for each.
TEST_F(input_test, the_shown_agent_going_frees_the_input_too) {
  chat.script->push(scripted_answer::text(u"never delivered").held());
  type("question");
  press(Qt::Key_Return);
  log->set_agent(nullptr);
  chat.agent.reset();
  test::process_pending_events();
  EXPECT_FALSE(input->busy());
  EXPECT_EQ(criticals().size(), 1u);
}

// A text action whose tool round displaces the chat message's: the agent ends the chat
// message with a failure, which the input reports and which frees it.
TEST_F(input_test, a_displaced_message_is_reported_and_frees_the_input) {
  // The first request is answered with a tool call. The agent runs the tool and sends a second
  // request, whose reply is held, so the chat message is caught in the middle of its tool round.
  chat.script->answer_tool_call("c1", u"get_text", u"{}");
  chat.script->push(scripted_answer::text(u"held for the chat").held());
  type("question");
  press(Qt::Key_Return);
  loop.run_pending();
  ASSERT_EQ(chat.script->requests().size(), 2u) << "the chat message waits in its tool round";

  // The action's own request gets this tool call, which starts the round that pushes out the
  // waiting one.
  chat.script->answer_tool_call("c2", u"get_text", u"{}");
  chat.agent->start_action(u"prompt", action_type::insert, doc_access_mode::read, false);
  loop.run_pending();
  EXPECT_FALSE(input->busy());
  ASSERT_EQ(criticals().size(), 1u);
  EXPECT_EQ(criticals()[0],
            "Chat Error: Failed to send message: " + to_utf8(wstring(ai::agent::displaced_text)));
}

// Here the input itself goes, so the message is cancelled and, unlike when the agent goes, nothing
// is reported. The reply is released afterwards to prove that a late answer does no harm.
TEST_F(input_test, destroying_the_input_cancels_the_message_in_flight) {
  chat.script->push(scripted_answer::text(u"answer").held());
  type("question");
  press(Qt::Key_Return);
  input.reset();
  chat.script->release();
  loop.run_pending();
  EXPECT_TRUE(chat.script->requests()[0].cancelled);
  test::process_pending_events();
  EXPECT_TRUE(criticals().empty());
}

}  // namespace
}  // namespace varnex::test
