/*
 * Checks the text document behind the chat log on its own, without a widget or an agent. Each
 * message and the thinking indicator become an entry that covers one or more blocks of one
 * QTextDocument, and the user data of each block leads back to its entry. The tests change the
 * model and then compare the list of entries with the blocks, because the two must stay in step.
 * The delicate cases are the first and last entry, since a document keeps one block even when
 * empty, and the indicator, which comes and goes at the end.
 */
#include "ui/chat/chat_message_log_model.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <string>
#include <vector>

namespace varnex::ui {
namespace {

// Block margins in whole pixels. The defaulted comparison lets one EXPECT_EQ check all four,
// written in the order left, right, top, bottom.
struct margins {
  int left, right, top, bottom;
  bool operator==(const margins&) const = default;
};

// Qt stores margins as qreal; the casts drop any fraction, which is exact for the whole numbers
// expected here.
margins margins_of(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  return {int(f.leftMargin()), int(f.rightMargin()), int(f.topMargin()), int(f.bottomMargin())};
}

// Gives null for a block without user data and for data of another type, since dynamic_cast of a
// null pointer is null too.
chat_message* owner(const QTextBlock& block) {
  auto* data = dynamic_cast<chat_message_block_data*>(block.userData());
  return data ? data->message() : nullptr;
}

// Walks the document in order until next() gives an invalid block. The results are handles into
// the document, not copies of its text.
std::vector<QTextBlock> blocks(QTextDocument* doc) {
  std::vector<QTextBlock> out;
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
    out.push_back(b);
  return out;
}

// The first message must fill the block an empty document already has; adding a new one would
// leave a blank line on top. The second round checks that clear() brings back the same starting
// state.
TEST(chat_message_log_model, first_message_takes_the_only_block_of_a_new_or_cleared_log) {
  chat_message_log_model model;
  for (int round = 0; round < 2; ++round) {
    model.add_message(message_type::agent_response, "hello");
    ASSERT_EQ(model.document()->blockCount(), 1) << "round " << round;
    EXPECT_EQ(model.document()->firstBlock().text(), "hello");
    ASSERT_EQ(model.messages().size(), 1u);
    EXPECT_EQ(owner(model.document()->firstBlock()), model.messages()[0].get());
    model.clear();
    EXPECT_TRUE(model.messages().empty());
    EXPECT_EQ(model.document()->blockCount(), 1);
    EXPECT_EQ(model.document()->firstBlock().text(), "");
  }
}

TEST(chat_message_log_model, thinking_in_an_empty_log_takes_and_gives_back_the_only_block) {
  chat_message_log_model model;
  model.set_thinking_enabled(true);
  model.set_thinking_enabled(true);
  ASSERT_EQ(model.messages().size(), 1u) << "turning it on twice adds one indicator";
  EXPECT_EQ(model.messages()[0]->type(), message_type::thinking_state);
  ASSERT_EQ(model.document()->blockCount(), 1);
  const QTextBlock only = model.document()->firstBlock();
  // Qt stores an inline object in the text as one object replacement character, so that is the
  // whole text of the indicator's block.
  EXPECT_EQ(only.text(), QString(QChar::ObjectReplacementCharacter));
  EXPECT_EQ(margins_of(only), (margins{0, 0, 10, 10}));
  EXPECT_EQ(owner(only), model.messages()[0].get());
  // A cursor reports the format of the character before it, so the end cursor gives the format of
  // the object itself.
  const QTextCharFormat object = model.messages()[0]->end_cursor().charFormat();
  EXPECT_EQ(object.objectType(), QTextFormat::UserObject + 1);

  model.set_thinking_enabled(false);
  model.set_thinking_enabled(false);
  EXPECT_TRUE(model.messages().empty());
  ASSERT_EQ(model.document()->blockCount(), 1);
  EXPECT_EQ(model.document()->firstBlock().text(), "");
  // The block outlives the indicator here, so its user data has to go; otherwise it would still
  // refer to the removed entry.
  EXPECT_EQ(model.document()->firstBlock().userData(), nullptr);

  model.add_message(message_type::user_message, "next");
  ASSERT_EQ(model.document()->blockCount(), 1);
  EXPECT_EQ(margins_of(model.document()->firstBlock()), (margins{120, 10, 20, 20}))
      << "the message's own format, not the indicator's";
}

// Block margins by message kind and position within the message, and the entry's text.
TEST(chat_message_log_model, block_margins_follow_kind_and_position) {
  // For user messages the space of 20 belongs to the message, not to each line: the first block
  // has it on top, the last one below and the middle one not at all. "single" is first and last at
  // once and gets both. Answers have no margins.
  chat_message_log_model model;
  model.add_message(message_type::user_message, "one\ntwo\nthree");
  model.add_message(message_type::agent_response, "answer");
  model.add_message(message_type::agent_response, "second answer\nline");
  model.add_message(message_type::user_message, "single");

  // The text and margins expected of one block, and the index of the message that owns it.
  struct row {
    std::string text;
    margins m;
    int entry;
  };
  const std::vector<row> expected = {
      {"one", {120, 10, 20, 0}, 0},       {"two", {120, 10, 0, 0}, 0},
      {"three", {120, 10, 0, 20}, 0},     {"answer", {0, 0, 0, 0}, 1},
      {"second answer", {0, 0, 0, 0}, 2}, {"line", {0, 0, 0, 0}, 2},
      {"single", {120, 10, 20, 20}, 3},
  };
  const auto all = blocks(model.document());
  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(all[i].text().toStdString(), expected[i].text);
    EXPECT_EQ(margins_of(all[i]), expected[i].m);
    EXPECT_EQ(all[i].blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(owner(all[i]), model.messages()[expected[i].entry].get());
  }
  EXPECT_EQ(model.messages()[0]->text(), "one\ntwo\nthree");
  EXPECT_EQ(model.messages()[0]->begin_block(), all[0]);
  EXPECT_EQ(model.messages()[0]->end_block(), all[2]);
  EXPECT_EQ(model.messages()[2]->text(), "second answer\nline");
}

// Later entries never move an earlier entry's ends, also across the indicator coming and
// going behind it.
TEST(chat_message_log_model, entries_keep_their_ends_when_the_log_grows) {
  // A text cursor normally moves along when text is inserted at its position. An entry's end
  // cursor would then slide into the next message, so the positions are noted before the log grows
  // and compared afterwards.
  chat_message_log_model model;
  model.add_message(message_type::user_message, "question");
  const int begin = model.messages()[0]->begin_cursor().position();
  const int end = model.messages()[0]->end_cursor().position();
  model.set_thinking_enabled(true);
  model.set_thinking_enabled(false);
  model.add_message(message_type::agent_response, "answer\nmore");
  model.add_message(message_type::user_message, "");
  EXPECT_EQ(model.messages()[0]->begin_cursor().position(), begin);
  EXPECT_EQ(model.messages()[0]->end_cursor().position(), end);
  EXPECT_EQ(model.messages()[0]->text(), "question");
  EXPECT_EQ(model.messages()[1]->text(), "answer\nmore");
  EXPECT_EQ(model.messages()[2]->text(), "") << "an empty text still makes an entry";
  // One block for the question, two for the answer and one for the empty message.
  EXPECT_EQ(model.document()->blockCount(), 4);
}

// Removing the indicator also removes the break before it, which joins two blocks. The previous
// message's last block must come out of this with its own margins and user data, here {120, 10, 0,
// 20} and not the indicator's {0, 0, 10, 10}.
TEST(chat_message_log_model, thinking_off_leaves_the_previous_message_last_and_linked) {
  chat_message_log_model model;
  model.add_message(message_type::user_message, "question\nsecond line");
  model.set_thinking_enabled(true);
  ASSERT_EQ(model.document()->blockCount(), 3);
  EXPECT_EQ(margins_of(model.document()->lastBlock()), (margins{0, 0, 10, 10}));
  model.set_thinking_enabled(false);
  ASSERT_EQ(model.messages().size(), 1u);
  ASSERT_EQ(model.document()->blockCount(), 2);
  const QTextBlock last = model.document()->lastBlock();
  EXPECT_EQ(last.text(), "second line");
  EXPECT_EQ(owner(last), model.messages()[0].get());
  EXPECT_EQ(margins_of(last), (margins{120, 10, 0, 20}));
}

// The indicator stays last, in the list of entries and in the document alike, so the answer is
// inserted between the question and it.
TEST(chat_message_log_model, a_message_added_while_thinking_goes_before_the_indicator) {
  chat_message_log_model model;
  model.add_message(message_type::user_message, "question");
  model.set_thinking_enabled(true);
  model.add_message(message_type::agent_response, "answer");
  ASSERT_EQ(model.messages().size(), 3u);
  EXPECT_EQ(model.messages()[1]->text(), "answer");
  EXPECT_EQ(model.messages()[2]->type(), message_type::thinking_state);
  EXPECT_EQ(owner(model.document()->lastBlock()), model.messages()[2].get());
}

// Clearing must also reset the thinking state; otherwise the model would claim an indicator that
// is no longer in the document.
TEST(chat_message_log_model, clear_while_thinking_empties_everything) {
  chat_message_log_model model;
  model.add_message(message_type::user_message, "question");
  model.set_thinking_enabled(true);
  model.clear();
  EXPECT_FALSE(model.thinking());
  EXPECT_TRUE(model.messages().empty());
  EXPECT_TRUE(model.document()->isEmpty());
}

TEST(chat_message_log_model, text_goes_in_as_plain_text) {
  chat_message_log_model model;
  // Holds HTML tags, an entity and Markdown stars; each character must come back unchanged.
  const QString markup = "<b>bold</b> **stars** &amp; <img src=x>";
  model.add_message(message_type::agent_response, markup);
  EXPECT_EQ(model.messages()[0]->text(), markup);
  EXPECT_EQ(model.document()->toPlainText(), markup);
  // The format shows that nothing was read as markup: no bold weight, and no text colour of its
  // own.
  const QTextCharFormat f = model.messages()[0]->end_cursor().charFormat();
  EXPECT_EQ(f.background(), QBrush(Qt::transparent));
  EXPECT_EQ(f.foreground(), QBrush());
  EXPECT_FALSE(f.fontWeight() > QFont::Normal);
}

TEST(chat_message_log_model, animation_phase_wraps_after_twenty_steps) {
  chat_state_object state("Thinking...", nullptr);
  EXPECT_EQ(state.phase(), 0.0);
  for (int step = 1; step <= 19; ++step) {
    state.move_next_animation_step();
    // The phase after 19 steps should be 0.95. The tolerance allows for rounding, as 0.05 has no
    // exact binary form.
    EXPECT_NEAR(state.phase(), 0.05 * step, 1e-9) << "step " << step;
  }
  state.move_next_animation_step();
  EXPECT_GT(state.phase(), 0.0);
  EXPECT_LT(state.phase(), 0.05) << "the 20th step passes 1.0 and wraps to just above 0";
}

TEST(chat_message_log_model, indicator_is_laid_out_with_its_own_size) {
  chat_message_log_model model;
  // A fixed font in the document, so that the object and the metrics below measure with the same
  // one.
  model.document()->setDefaultFont(QFont("DejaVu Sans", 10));
  EXPECT_EQ(model.state_object().text(), "Thinking...");
  model.set_thinking_enabled(true);
  // The model hands out a const object, but Qt declares intrinsicSize() without const.
  auto* state = const_cast<chat_state_object*>(&model.state_object());
  const QSizeF size = state->intrinsicSize(model.document(), 0, QTextFormat());
  const QFontMetricsF metrics(model.document()->defaultFont());
  EXPECT_DOUBLE_EQ(size.width(), metrics.horizontalAdvance("Thinking..."));
  EXPECT_DOUBLE_EQ(size.height(), metrics.height());
  // Qt looks up the handler of an inline object with this same cast. If it gave null, the
  // indicator could not be registered for drawing.
  EXPECT_NE(qobject_cast<QTextObjectInterface*>(state), nullptr);
  EXPECT_EQ(model.user_bubble_color, QColor(0xEC, 0xEE, 0xF2));
}

}  // namespace
}  // namespace varnex::ui
