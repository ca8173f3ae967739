/*
 * Keeps the chat log as text in one QTextDocument, next to a list of entries that remember where
 * each message begins and ends. Messages and the indicator are both appended through
 * start_entry_block, then recorded as an entry, and their blocks get a pointer back to it, which
 * is how a painter gets from a block to its message. The indicator is a single object character
 * that the layout draws through chat_state_object. Its removal relies on thinking_ being true just
 * while the last entry is the indicator.
 */
#include "ui/chat/chat_message_log_model.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace varnex::ui {

namespace {

const QString thinking_state_text = QStringLiteral("Thinking...");

// The widget adds a document margin of 20 pixels around these. In a view 600 pixels wide the
// user's text runs from 140 to at most 570, and its bubble from 130 to 580.
constexpr int user_left_margin = 120;
constexpr int user_right_margin = 10;
constexpr int user_outer_margin = 20;
constexpr int indicator_margin = 10;

QTextBlockFormat message_block_format(message_type type) {
  QTextBlockFormat format;
  format.setAlignment(Qt::AlignLeft);
  const bool user = type == message_type::user_message;
  format.setLeftMargin(user ? user_left_margin : 0);
  format.setRightMargin(user ? user_right_margin : 0);
  format.setTopMargin(0);
  format.setBottomMargin(0);
  return format;
}

// Message text never takes on the format at the insertion point: the view's own colour, no
// background.
QTextCharFormat message_char_format() {
  QTextCharFormat format;
  format.setForeground(QBrush());
  format.setBackground(QBrush(Qt::transparent));
  return format;
}

// Works on a copy, so the caller's cursor still moves on with inserted text while the copy stays
// put. Without this, the begin taken in add_message would be pushed to the end of the new text.
QTextCursor keeping(QTextCursor cursor) {
  cursor.setKeepPositionOnInsert(true);
  return cursor;
}

}  // namespace

// --- chat_message ---

chat_message::chat_message(message_type type, const QTextCursor& begin, const QTextCursor& end)
    : type_(type), document_(begin.document()), begin_(begin.position()), end_(end.position()) {}

chat_message::~chat_message() = default;

QTextCursor chat_message::begin_cursor() const {
  QTextCursor cursor(document_);
  cursor.setPosition(begin_);
  return keeping(cursor);
}

QTextCursor chat_message::end_cursor() const {
  QTextCursor cursor(document_);
  cursor.setPosition(end_);
  return keeping(cursor);
}

QTextBlock chat_message::begin_block() const {
  return document_->findBlock(begin_);
}

QTextBlock chat_message::end_block() const {
  // A position at the end of a block's text still belongs to that block.
  return document_->findBlock(end_);
}

QString chat_message::text() const {
  QTextBlock block = begin_block();
  const QTextBlock last = end_block();
  QString result = block.text();
  while (block.isValid() && block != last) {
    block = block.next();
    if (!block.isValid()) break;
    result += QLatin1Char('\n');
    result += block.text();
  }
  return result;
}

// --- chat_state_object ---

chat_state_object::chat_state_object(const QString& text, QObject* parent)
    : QObject(parent), text_(text) {}

QSizeF chat_state_object::intrinsicSize(QTextDocument* doc, int, const QTextFormat&) {
  const QFontMetricsF metrics(doc ? doc->defaultFont() : QFont());
  return {metrics.horizontalAdvance(text_), metrics.height()};
}

void chat_state_object::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                   const QTextFormat&) {
  if (!painter) return;
  const QFont font = doc ? doc->defaultFont() : painter->font();
  painter->setFont(font);
  const QFontMetricsF metrics(font);
  const QPointF baseline(rect.x(), rect.y() + rect.height() - metrics.descent());
  // Three widths, so the band comes in from the left of the text and leaves at its right.
  QLinearGradient gradient(QPointF(rect.x() - rect.width(), rect.y()),
                           QPointF(rect.x() + 2 * rect.width(), rect.y()));
  const QColor dark(0x5F, 0x5F, 0x5F);
  const QColor light(0xDC, 0xDC, 0xDC);
  // Gradient positions must lie between 0 and 1, hence the clamping. At phase 0.1 the stops are
  // dark at 0, light at 0.1 and dark at 0.3. At phase 0 the light stop replaces the dark one just
  // set at the same position.
  gradient.setColorAt(std::max(phase_ - 0.2, 0.0), dark);
  gradient.setColorAt(phase_, light);
  gradient.setColorAt(std::min(phase_ + 0.2, 1.0), dark);
  painter->setBrushOrigin(static_cast<int>(gradient.start().x()),
                          static_cast<int>(gradient.start().y()));
  painter->setPen(QPen(QBrush(gradient), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->drawText(baseline, text_);
}

// Twenty steps make one sweep. Subtracting 1 keeps phase_ between 0 and 1, the range drawObject
// needs for its light stop.
void chat_state_object::move_next_animation_step() {
  phase_ += 0.05;
  if (phase_ > 1.0) phase_ -= 1.0;
}

// --- chat_message_log_model ---

const QColor chat_message_log_model::user_bubble_color = QColor(0xEC, 0xEE, 0xF2);

chat_message_log_model::chat_message_log_model()
    : state_(std::make_unique<chat_state_object>(thinking_state_text, nullptr)) {
  // The layout now asks state_ for the size and the drawing of characters whose format carries
  // this object type.
  document_.documentLayout()->registerHandler(state_object_type, state_.get());
}

chat_message_log_model::~chat_message_log_model() = default;

QTextCursor chat_message_log_model::start_entry_block(const QTextBlockFormat& format) {
  QTextCursor cursor(&document_);
  cursor.movePosition(QTextCursor::End);
  const bool empty = document_.blockCount() == 1 && document_.firstBlock().text().isEmpty();
  if (empty) {
    // The first entry takes the only block, so the log never starts with an empty line.
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.setBlockFormat(format);
  } else {
    cursor.insertBlock(format);
  }
  return cursor;
}

void chat_message_log_model::add_message(message_type type, const QString& text) {
  // The indicator stays the last entry: it makes way and comes back behind the message.
  const bool was_thinking = thinking_;
  set_thinking_enabled(false);

  QTextCursor cursor = start_entry_block(message_block_format(type));
  // Taken before the insertion, as end is taken after it. With "ab\ncd" as the first message begin
  // is 0 and end is 5, since the line break counts as one position, and the next entry starts at
  // 6.
  const QTextCursor begin = keeping(cursor);
  // insertText turns each newline into a new block of the current block format; no markup
  // is ever read from the text.
  cursor.insertText(text, message_char_format());
  const QTextCursor end = keeping(cursor);
  entries_.push_back(std::make_unique<chat_message>(type, begin, end));
  chat_message* entry = entries_.back().get();

  const QTextBlock last = entry->end_block();
  for (QTextBlock block = entry->begin_block(); block.isValid(); block = block.next()) {
    if (type == message_type::user_message) {
      QTextBlockFormat format = block.blockFormat();
      // A one-block message gets both outer margins. Of three blocks, the first gets the top one,
      // the last the bottom one and the middle none.
      format.setTopMargin(block == entry->begin_block() ? user_outer_margin : 0);
      format.setBottomMargin(block == last ? user_outer_margin : 0);
      QTextCursor(block).setBlockFormat(format);
    }
    // A block owns and deletes its data, so each needs its own object. The entry's address stays
    // valid as entries_ grows, because the vector holds pointers.
    block.setUserData(new chat_message_block_data(entry));
    if (block == last) break;
  }

  if (was_thinking) set_thinking_enabled(true);
}

void chat_message_log_model::set_thinking_enabled(bool enabled) {
  // Repeated calls must end here: a second true would add another indicator, and a second false
  // would pop a message off entries_.
  if (enabled == thinking_) return;
  thinking_ = enabled;
  if (enabled) {
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignLeft);
    format.setLeftMargin(0);
    format.setRightMargin(0);
    format.setTopMargin(indicator_margin);
    format.setBottomMargin(indicator_margin);
    QTextCursor cursor = start_entry_block(format);
    QTextCharFormat object_format;
    object_format.setObjectType(state_object_type);
    const QTextCursor begin = keeping(cursor);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object_format);
    const QTextCursor end = keeping(cursor);
    entries_.push_back(std::make_unique<chat_message>(message_type::thinking_state, begin, end));
    document_.lastBlock().setUserData(new chat_message_block_data(entries_.back().get()));
    return;
  }
  entries_.pop_back();
  QTextCursor cursor(document_.lastBlock());
  // Asked before the removal: one message block plus the indicator also leaves a count of 1
  // afterwards, and that message would then lose its link.
  const bool only_block = document_.blockCount() == 1;
  // Takes the line break before the block too, so the previous entry ends the document again.
  cursor.select(QTextCursor::BlockUnderCursor);
  cursor.removeSelectedText();
  // The only block outlives its text, so its data would still point to the entry just destroyed.
  if (only_block) document_.firstBlock().setUserData(nullptr);
}

void chat_message_log_model::move_state_animation() {
  state_->move_next_animation_step();
}

void chat_message_log_model::clear() {
  // Has to come first: with thinking_ still true over an empty list, the next add_message would
  // pop from an empty vector.
  set_thinking_enabled(false);
  entries_.clear();
  document_.clear();
}

}  // namespace varnex::ui
