/*
 * Checks the view of the chat log from the agent's log to the pixels on screen. Attaching an agent
 * replays its log into the model, later entries follow as they are logged, and the view paints
 * bubbles behind the user's messages over the laid-out document. Message and bubble rectangles are
 * in document coordinates, so viewport_offset() is added before a pixel is compared. Layout,
 * scrolling and painting settle in the event loop, which is why tests process events before they
 * measure.
 */
#include "ui/chat/chat_message_log_widget.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <memory>

#include "chat_test_support.h"
#include "event_wait.h"

namespace varnex::test {
namespace {

using ui::message_type;

// Counts the paints of a widget.
class paint_counter : public QObject {
 public:
  int paints = 0;
  // Returns false so that the paint event still reaches the widget; true would swallow it and
  // nothing would be drawn.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Starts with no agent attached, so each test decides what is in the log before the replay. The
// view is declared after the model it uses and is therefore destroyed first.
class log_widget_test : public testing::Test {
 protected:
  log_widget_test() {
    // A fixed, narrow size makes long lines wrap and a longer log scroll.
    view->resize(400, 300);
    view->show();
  }

  // The entries of the model in order as type and text, so that one comparison checks both,
  // including a leftover indicator.
  std::vector<std::pair<message_type, QString>> shown() const {
    std::vector<std::pair<message_type, QString>> out;
    for (const auto& m : model.messages())
      out.emplace_back(m->type(), m->text());
    return out;
  }

  // Takes a point of the viewport, not of the document. Each call renders the viewport anew, so
  // the colour is that of the current state.
  QColor pixel(QPointF viewport_point) {
    const QImage image = view->viewport()->grab().toImage();
    return image.pixelColor(viewport_point.toPoint());
  }

  virtual_event_loop loop;
  scripted_chat_agent chat{loop.queue};
  ui::chat_message_log_model model;
  std::unique_ptr<ui::chat_message_log_widget> view =
      std::make_unique<ui::chat_message_log_widget>(model);
};

// Attaching the same agent a second time must replace the entries, not add to them. Detaching
// empties the model and stops following the log.
TEST_F(log_widget_test, attaching_replays_the_log_and_attaching_again_does_not_double_it) {
  chat.log_user(u"question");
  chat.log_answer(u"answer");
  for (int round = 0; round < 2; ++round) {
    view->set_agent(chat.agent.get());
    EXPECT_EQ(shown(), (std::vector<std::pair<message_type, QString>>{
                           {message_type::user_message, "question"},
                           {message_type::agent_response, "answer"}}))
        << "round " << round;
  }
  chat.log_answer(u"later");
  EXPECT_EQ(model.messages().size(), 3u) << "the log is followed after the replay";
  view->set_agent(nullptr);
  EXPECT_TRUE(model.messages().empty());
  chat.log_answer(u"after detaching");
  EXPECT_TRUE(model.messages().empty());
}

TEST_F(log_widget_test, user_messages_get_a_bubble_answers_do_not) {
  chat.log_user(u"question");
  chat.log_answer(u"answer");
  view->set_agent(chat.agent.get());
  test::process_pending_events();

  const QRectF user = view->message_rect(model.messages()[0].get());
  const QRectF answer = view->message_rect(model.messages()[1].get());
  // The block's left margin of 120 and the document margin of 20 put the text at 140 or further
  // right.
  EXPECT_GE(user.left(), 120 + 20) << "indented past the document margin and its left margin";
  EXPECT_EQ(answer.left(), 20) << "flush left at the document margin";
  const QPointF o = view->viewport_offset();
  const QColor bubble = ui::chat_message_log_model::user_bubble_color;
  const QColor background = view->viewport()->palette().color(QPalette::AlternateBase);
  // Five pixels left of the text is outside the text but still inside the bubble's padding.
  EXPECT_EQ(pixel(QPointF(user.left() - 5, user.center().y()) + o), bubble);
  // The bubble reaches to 20 pixels before the end of the text width, past the short text.
  const qreal right = view->document()->textWidth() - 20;
  // Three pixels to either side of the expected edge, which pins the edge down without depending
  // on how the border itself is drawn.
  EXPECT_EQ(pixel(QPointF(right - 3, user.center().y()) + o), bubble);
  EXPECT_EQ(pixel(QPointF(right + 3, user.center().y()) + o), background);
  EXPECT_EQ(pixel(QPointF(answer.right() + 40, answer.center().y()) + o), background);

  // A wider view moves the bubble's right edge with the text width.
  view->resize(600, 300);
  // The resize changes the text width, so the layout has to settle before it is read again.
  test::process_pending_events();
  const qreal wider = view->document()->textWidth() - 20;
  EXPECT_GT(wider, right);
  EXPECT_EQ(pixel(QPointF(wider - 3, user.center().y()) + view->viewport_offset()), bubble);
}

// The message is far taller than the view. Scrolled to the middle, neither its first nor its last
// block is visible, yet the bubble must still be painted from the whole message.
TEST_F(log_widget_test, a_tall_message_scrolled_to_its_middle_keeps_its_whole_bubble) {
  QString tall;
  for (int i = 0; i < 60; ++i)
    tall += QString("line %1\n").arg(i);
  chat.log_user(tall.toStdU16String());
  chat.log_answer(u"answer");
  view->set_agent(chat.agent.get());
  test::process_pending_events();
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  test::process_pending_events();
  const QRectF user = view->message_rect(model.messages()[0].get());
  EXPECT_LT(user.top() + view->viewport_offset().y(), 0) << "its first block is above the view";
  // The height of 150 is a point of the viewport, halfway down the 300 pixels of the view, so no
  // offset is added to it.
  EXPECT_EQ(pixel(QPointF(user.left() - 5, 150)), ui::chat_message_log_model::user_bubble_color);
}

// The bubble reads only the first and the last block of a message (its right edge is the text
// width's); it and the lookup of the visible blocks must agree with the whole layout.
TEST_F(log_widget_test, the_bubble_and_the_visible_blocks_agree_with_the_layout) {
  // Four blocks, of which the widest wraps and one is empty, between a short first and a short
  // last one. Reading only the two ends must still give the left edge, top and height of the
  // whole.
  chat.log_user(u"short\na much longer middle line that wraps in the narrow view\n\nend");
  for (int i = 0; i < 20; ++i)
    chat.log_answer(u"answer");
  view->set_agent(chat.agent.get());
  test::process_pending_events();
  const ui::chat_message* user = model.messages()[0].get();
  const QRectF bubble = view->bubble_rect(user);
  const QRectF whole = view->message_rect(user);
  EXPECT_EQ(bubble.left(), whole.left());
  EXPECT_EQ(bubble.top(), whole.top());
  EXPECT_EQ(bubble.height(), whole.height());

  QAbstractTextDocumentLayout* layout = view->document()->documentLayout();
  // Looks up each block by its top edge and by its centre. The top edge must find the block itself
  // and not the one that ends there.
  for (QTextBlock b = view->document()->firstBlock(); b.isValid(); b = b.next()) {
    const QRectF r = layout->blockBoundingRect(b);
    EXPECT_EQ(view->block_at(r.top()), b);
    EXPECT_EQ(view->block_at(r.center().y()), b);
  }
  // Heights outside the document are clamped: above it gives the first block, below it the last.
  EXPECT_EQ(view->block_at(-5), view->document()->firstBlock());
  EXPECT_EQ(view->block_at(1e9), view->document()->lastBlock());
}

// The message is sent before the view is attached, so the indicator has to come from the agent's
// current state and not from a change the view has seen.
TEST_F(log_widget_test, a_thinking_agent_shows_the_indicator_until_its_answer) {
  chat.script->push(scripted_answer::text(u"the answer").held());
  const async::operation_handle sending = chat.agent->send_message(u"question", [](const auto&) {});
  view->set_agent(chat.agent.get());
  ASSERT_EQ(model.messages().size(), 2u);
  EXPECT_EQ(model.messages()[1]->type(), message_type::thinking_state);
  EXPECT_TRUE(view->animation_timer().isActive());
  EXPECT_EQ(view->animation_timer().interval(), 70);

  // The answer takes the place of the indicator, and the timer stops with it.
  chat.script->release();
  loop.run_pending();
  EXPECT_EQ(shown(), (std::vector<std::pair<message_type, QString>>{
                         {message_type::user_message, "question"},
                         {message_type::agent_response, "the answer"}}));
  EXPECT_FALSE(view->animation_timer().isActive());
}

TEST_F(log_widget_test, the_animation_repaints_only_while_the_indicator_is_shown) {
  paint_counter counter;
  view->viewport()->installEventFilter(&counter);
  view->set_agent(chat.agent.get());
  EXPECT_FALSE(view->animation_timer().isActive());

  chat.agent->set_thinking(true);
  EXPECT_TRUE(view->animation_timer().isActive());
  const double phase = model.state_object().phase();
  // Waits for a real timer tick to move the phase on.
  ASSERT_TRUE(process_events_until([&] { return model.state_object().phase() > phase; }));
  // Counting starts again here, so paints from showing and laying out do not count. Two paints
  // show that the repainting goes on.
  counter.paints = 0;
  ASSERT_TRUE(process_events_until([&] { return counter.paints >= 2; }));

  chat.agent->set_thinking(false);
  EXPECT_FALSE(view->animation_timer().isActive());
  // Thinking is turned on once more so that the view is detached while the animation runs.
  chat.agent->set_thinking(true);
  view->set_agent(nullptr);
  EXPECT_FALSE(view->animation_timer().isActive()) << "detaching stops the animation";
  EXPECT_TRUE(model.messages().empty());
}

// A view at its end stays there when an answer arrives; one the user has scrolled up keeps its
// place. Going back to the end turns following on again.
TEST_F(log_widget_test, the_view_follows_new_answers_only_from_the_bottom) {
  for (int i = 0; i < 30; ++i)
    chat.log_answer(u"an answer long enough to take a line or two of the narrow view");
  view->set_agent(chat.agent.get());
  test::process_pending_events();
  QScrollBar* bar = view->verticalScrollBar();
  // Without a scroll range, the top and the end would be the same and the checks below would prove
  // nothing.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum()) << "a replayed log shows its end";

  bar->setValue(10);
  EXPECT_FALSE(view->follows_bottom());
  chat.log_answer(u"new while scrolled up");
  test::process_pending_events();
  EXPECT_EQ(bar->value(), 10);

  bar->setValue(bar->maximum());
  chat.log_answer(u"new at the bottom");
  test::process_pending_events();
  // The new answer has raised the maximum, so the value must have moved along with it.
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(view->follows_bottom());
}

// A plain agent_message in the log is neither a question nor an answer and makes no entry. A null
// message is ignored.
TEST_F(log_widget_test, other_entries_and_null_are_not_shown) {
  chat.agent->chat_log.add(std::make_unique<text::agent_message>());
  view->set_agent(chat.agent.get());
  view->add_log_message(nullptr);
  EXPECT_TRUE(model.messages().empty());
  EXPECT_TRUE(view->isReadOnly());
}

// The window's edit actions take Select All and Copy for the document; in the focused log the
// keys are the log's, as in any other text view.
TEST_F(log_widget_test, select_all_and_copy_keys_in_the_focused_log_are_the_logs) {
  // This window has a log and a model of its own; the fixture's view takes no part. The layout
  // hands the log to the window, which is destroyed before the model declared above it.
  ui::chat_message_log_model window_model;
  QWidget window;
  auto* log = new ui::chat_message_log_widget(window_model);
  (new QVBoxLayout(&window))->addWidget(log);
  std::vector<QString> triggered;
  // Qt offers a key to the focused widget before it runs a matching shortcut. The log has to claim
  // both keys then, or the window's actions would take them.
  for (const auto key : {QKeySequence::SelectAll, QKeySequence::Copy}) {
    auto* action = new QAction(&window);
    action->setShortcuts(key);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered,
                     [&triggered, action] { triggered.push_back(action->shortcut().toString()); });
  }
  chat.log_user(u"question");
  chat.log_answer(u"answer");
  log->set_agent(chat.agent.get());
  window.resize(400, 300);
  window.show();
  window.activateWindow();
  // Shortcuts and keyboard focus work only in the active window, so the test waits for it before
  // any key is sent.
  ASSERT_TRUE(process_events_until([&] { return window.isActiveWindow(); }));
  log->setFocus();
  QApplication::clipboard()->setText("before");

  QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
  // The whole log is selected, with one line break between the two messages.
  EXPECT_EQ(log->textCursor().selection().toPlainText().toStdString(), "question\nanswer");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "question\nanswer");
  EXPECT_EQ(triggered, std::vector<QString>{});

  // Elsewhere in the window the keys still reach the window's actions.
  window.setFocus();
  // The list was empty until now, so the single entry comes from this key. It also proves that the
  // actions were able to fire all along.
  QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(triggered, std::vector<QString>{"Ctrl+C"});
}

}  // namespace
}  // namespace varnex::test
