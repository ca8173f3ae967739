#include "ui/chat/chat_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent.h"
#include "chat_selection_fixture.h"
#include "event_wait.h"
#include "ui/chat/chat_input_widget.h"
#include "ui/chat/chat_message_log_widget.h"
#include "ui/chat/chat_widget_toolbar.h"
#include "ui/chat/selected_ai_chat.h"
#include "ui/chat/selected_chat_widget.h"

namespace varnex::test {
namespace {

class chat_panel_test : public chat_selection_fixture {
 protected:
  chat_panel_test() { QSettings().remove(ui::chat_widget::splitter_key); }

  std::unique_ptr<ui::selected_chat_widget> make_panel() {
    auto panel = std::make_unique<ui::selected_chat_widget>(*chat, false, nullptr);
    panel->resize(320, 600);
    panel->show();
    return panel;
  }
  static std::vector<std::string> shown(ui::selected_chat_widget& panel) {
    std::vector<std::string> out;
    for (const auto& m : panel.chat_panel()->model().messages())
      out.push_back(m->text().toStdString());
    return out;
  }
  static bool input_enabled(ui::selected_chat_widget& panel) {
    return panel.chat_panel()->input_widget()->isEnabled();
  }
  static bool delete_enabled(ui::selected_chat_widget& panel) {
    return panel.delete_chat_action()->isEnabled();
  }
  static void drag_handle(QSplitter* splitter, int dy) {
    QWidget* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
  }

  std::unique_ptr<ui::selected_ai_chat> chat = std::make_unique<ui::selected_ai_chat>(*manager);
};

// The panel through a sequence of selections, checked after each step.
TEST_F(chat_panel_test, the_panel_follows_the_selection) {
  auto panel = make_panel();
  EXPECT_TRUE(shown(*panel).empty());
  EXPECT_FALSE(input_enabled(*panel));
  EXPECT_FALSE(delete_enabled(*panel));

  test_ai_loader* first = add_loaded({said(u"user", u"hello"), said(u"assistant", u"hi there")});
  EXPECT_EQ(shown(*panel), (std::vector<std::string>{"hello", "hi there"}));
  EXPECT_TRUE(input_enabled(*panel));
  EXPECT_TRUE(delete_enabled(*panel));

  test_ai_loader* second = add_loading();
  EXPECT_TRUE(shown(*panel).empty()) << "detached while the document loads";
  EXPECT_FALSE(input_enabled(*panel));
  EXPECT_FALSE(delete_enabled(*panel));

  manager->set_selected_document(first);
  EXPECT_EQ(shown(*panel).size(), 2u) << "switched away while the other still loads";
  finish(second, {said(u"user", u"second doc")});
  EXPECT_EQ(shown(*panel).size(), 2u) << "the left placeholder's load changes nothing";
  manager->set_selected_document(second);
  EXPECT_EQ(shown(*panel), std::vector<std::string>{"second doc"});

  manager->do_remove_document(second);
  manager->do_remove_document(first);
  EXPECT_TRUE(shown(*panel).empty());
  EXPECT_FALSE(input_enabled(*panel));
  EXPECT_FALSE(delete_enabled(*panel));
}

TEST_F(chat_panel_test, made_over_a_loaded_selection_shows_it_at_once) {
  add_loaded({said(u"user", u"already there")});
  auto panel = make_panel();
  EXPECT_EQ(shown(*panel), std::vector<std::string>{"already there"});
  EXPECT_TRUE(delete_enabled(*panel));
  EXPECT_EQ(panel->chat_panel()->sizeHint().width(), 300);
}

TEST_F(chat_panel_test, delete_chat_asks_and_only_yes_starts_a_new_chat) {
  test_ai_loader* loader = add_loaded({said(u"user", u"old question")});
  auto panel = make_panel();
  auto& theme = recording_theme::get();

  panel->delete_chat_action()->trigger();
  ASSERT_EQ(theme.questions.size(), 1u);
  EXPECT_EQ(theme.questions[0].title, "Delete chat");
  EXPECT_EQ(theme.questions[0].text, "Delete all chat history and start a new chat?");
  EXPECT_EQ(theme.question_buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(theme.question_default, QMessageBox::No);
  theme.answer_question(QMessageBox::No);
  loop.run_pending();
  EXPECT_EQ(shown(*panel).size(), 1u);
  EXPECT_TRUE(delete_enabled(*panel));
  EXPECT_TRUE(cloud.calls_of("create_chat").empty());

  cloud.script("create_chat", scripted_cloud_client::ok(u"chat-2"));
  panel->delete_chat_action()->trigger();
  theme.answer_question(QMessageBox::Yes);
  EXPECT_TRUE(shown(*panel).empty()) << "emptied at once";
  EXPECT_FALSE(delete_enabled(*panel));
  EXPECT_FALSE(input_enabled(*panel));
  loop.run_pending();
  EXPECT_TRUE(shown(*panel).empty()) << "the new chat is empty";
  EXPECT_TRUE(delete_enabled(*panel));
  EXPECT_TRUE(input_enabled(*panel));
  EXPECT_EQ(chat->chat(), static_cast<ai::agent*>(agent_of(loader)));
}

// "Delete chat" while the assistant thinks: the old agent goes with its exchange, which is
// reported; the new chat can be written to at once.
TEST_F(chat_panel_test, delete_chat_while_thinking_reports_the_lost_message) {
  add_loaded();
  auto panel = make_panel();
  ui::chat_input_widget* input = panel->chat_panel()->input_widget();
  script->push(scripted_answer::text(u"never").held());
  input->editor()->setPlainText("question");
  input->toolbar()->trigger_send();
  loop.run_pending();
  EXPECT_EQ(shown(*panel),
            (std::vector<std::string>{"question", QString(QChar(0xFFFC)).toStdString()}));

  cloud.script("create_chat", scripted_cloud_client::ok(u"chat-2"));
  panel->delete_chat_action()->trigger();
  recording_theme::get().answer_question(QMessageBox::Yes);
  loop.run_pending();
  test::process_pending_events();
  ASSERT_EQ(recording_theme::get().criticals.size(), 1u);
  EXPECT_EQ(recording_theme::get().criticals[0].text,
            "Failed to send message: The chat was closed before the answer arrived.");
  EXPECT_FALSE(input->busy());
  input->editor()->setPlainText("to the new chat");
  EXPECT_TRUE(input->toolbar()->send_action()->isEnabled());
}

TEST_F(chat_panel_test, closing_a_document_while_it_thinks_frees_the_input) {
  test_ai_loader* first = add_loaded();
  add_loaded();
  manager->set_selected_document(first);
  auto panel = make_panel();
  ui::chat_input_widget* input = panel->chat_panel()->input_widget();
  script->push(scripted_answer::text(u"never").held());
  input->editor()->setPlainText("question");
  input->toolbar()->trigger_send();
  manager->do_remove_document(first);
  test::process_pending_events();
  EXPECT_FALSE(input->busy());
  EXPECT_EQ(recording_theme::get().criticals.size(), 1u);
  input->editor()->setPlainText("to the other document");
  EXPECT_TRUE(input->toolbar()->send_action()->isEnabled());
}

TEST_F(chat_panel_test, an_agent_that_is_not_a_document_agent_shows_no_log) {
  add_loaded({said(u"user", u"hidden")});
  auto panel = make_panel();
  ai::agent plain(std::make_unique<scripted_agent_impl>(script));
  panel->chat_panel()->set_chat(&plain);
  EXPECT_TRUE(shown(*panel).empty());
  EXPECT_TRUE(input_enabled(*panel));
}

TEST_F(chat_panel_test, the_splitter_starts_at_600_to_180_and_is_saved_only_when_moved) {
  {
    ui::chat_widget panel(*chat, nullptr);
    panel.resize(300, 600 + 180 + panel.splitter()->handleWidth());
    panel.show();
    test::process_pending_events();
    EXPECT_EQ(panel.splitter()->sizes(), (QList<int>{600, 180}));
    EXPECT_FALSE(QSettings().contains(ui::chat_widget::splitter_key)) << "nothing written yet";
    EXPECT_FALSE(panel.splitter()->isCollapsible(1));
    EXPECT_TRUE(panel.splitter()->isCollapsible(0));
  }
  EXPECT_FALSE(QSettings().contains(ui::chat_widget::splitter_key)) << "nor at destruction";

  QList<int> moved;
  {
    ui::chat_widget panel(*chat, nullptr);
    panel.resize(300, 790);
    panel.show();
    test::process_pending_events();
    drag_handle(panel.splitter(), -150);
    moved = panel.splitter()->sizes();
    EXPECT_LT(moved[0], 500);
    ASSERT_TRUE(QSettings().contains(ui::chat_widget::splitter_key));
    EXPECT_EQ(QSettings().value(ui::chat_widget::splitter_key).toByteArray(),
              panel.splitter()->saveState());
  }
  ui::chat_widget again(*chat, nullptr);
  again.resize(300, 790);
  again.show();
  test::process_pending_events();
  EXPECT_EQ(again.splitter()->sizes(), moved);
}

// A conversation of several messages, one long, while the assistant thinks: the picture is
// written to $PENLARK_RENDER_DIR when it is set, to be looked at.
TEST_F(chat_panel_test, the_panel_renders_a_conversation) {
  add_loaded({
      said(u"user", u"What is this document about?"),
      said(u"assistant", u"It is a short story about a lighthouse keeper."),
      said(u"user", u"Can you list the main characters?\nAnd where it takes place?"),
      said(u"assistant",
           u"The keeper, Ada, who tends the light alone through a long winter; her brother "
           u"Tomas, who brings supplies by boat every second week and wants her to come back to "
           u"the mainland; and a stranger washed ashore after a storm, whose arrival changes "
           u"how Ada sees the island. It takes place on a small rocky island off a northern "
           u"coast, over one winter and the spring after it. A_very_long_word_without_any_break_"
           u"opportunity_to_show_how_it_wraps_anywhere."),
      said(u"user", u"Thanks!"),
  });
  auto panel = make_panel();
  panel->resize(340, 720);
  script->push(scripted_answer::text(u"later").held());
  ui::chat_input_widget* input = panel->chat_panel()->input_widget();
  input->editor()->setPlainText("Summarize the ending in <b>two</b> sentences.");
  input->toolbar()->trigger_send();
  input->editor()->setPlainText("Next question");
  test::process_pending_events();

  const QImage image = panel->grab().toImage();
  ASSERT_FALSE(image.isNull());
  if (const QByteArray dir = qgetenv("PENLARK_RENDER_DIR"); !dir.isEmpty())
    image.save(QString::fromLocal8Bit(dir) + "/chat_panel.png");
  EXPECT_EQ(panel->chat_panel()->model().messages().back()->type(),
            ui::message_type::thinking_state);
  EXPECT_EQ(panel->chat_panel()->model().messages()[5]->text(),
            "Summarize the ending in <b>two</b> sentences.");
}

TEST_F(chat_panel_test, rejected_splitter_bytes_fall_back_to_the_defaults) {
  QSettings().setValue(ui::chat_widget::splitter_key, QByteArray("not a splitter state"));
  ui::chat_widget panel(*chat, nullptr);
  panel.resize(300, 600 + 180 + panel.splitter()->handleWidth());
  panel.show();
  test::process_pending_events();
  EXPECT_EQ(panel.splitter()->sizes(), (QList<int>{600, 180}));
}

}  // namespace
}  // namespace varnex::test
