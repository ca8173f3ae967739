#include "ui/chat/chat_message_log_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "agent/text_agent.h"
#include "text/log_message.h"
#include "ui/auto_hide_scrollbars.h"

namespace varnex::ui {

namespace {

constexpr int document_margin = 20;
constexpr qreal bubble_padding = 10;
constexpr qreal bubble_radius = 10;
// The bubble ends this far before the end of the text width: the document margin, which is
// 10 pixels past the user blocks' right margin.
constexpr qreal bubble_right_inset = 20;

QString to_qstring(const wstring& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

chat_message_log_widget::chat_message_log_widget(chat_message_log_model& model)
    : QTextEdit(nullptr), model_(model), animation_timer_(this) {
  setDocument(model_.document());
  // The log lies on the alternate base colour, so the bubbles stand out on it.
  setBackgroundRole(QPalette::AlternateBase);
  setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::AlternateBase);
  viewport()->setAutoFillBackground(true);
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  document()->setUndoRedoEnabled(false);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  install_auto_hide_scrollbars(this);
  // The bar keeps its room whether the log is short or long (it fades out when idle): a bar
  // that came and went would change the text width, and so lay a long log out twice on every
  // switch of document.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  animation_timer_.setInterval(animation_interval_ms);
  connect(&animation_timer_, &QTimer::timeout, this, [this] {
    model_.move_state_animation();
    viewport()->update();
  });
  document()->setDocumentMargin(document_margin);

  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { follow_bottom_ = value == bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    if (follow_bottom_) bar->setValue(max);
  });
}

chat_message_log_widget::~chat_message_log_widget() {
  thinking_connection_.disconnect();
  log_connection_.disconnect();
}

void chat_message_log_widget::set_agent(text::text_agent* agent) {
  log_connection_.disconnect();
  thinking_connection_.disconnect();
  animation_timer_.stop();
  model_.clear();
  viewport()->update();
  if (!agent) return;

  {
    // One edit block: the view lays the replayed log out once, not once per message.
    QTextCursor batch(model_.document());
    batch.beginEditBlock();
    for (const auto& message : agent->chat_log.messages())
      add_log_message(message.get());
    batch.endEditBlock();
  }
  log_connection_ = agent->chat_log.message_added.connect(
      [this](const text::log_message* message) { add_log_message(message); });
  thinking_connection_ =
      agent->thinking_changed.connect([this](bool thinking) { set_thinking_enabled(thinking); });
  set_thinking_enabled(agent->is_thinking());
}

void chat_message_log_widget::add_log_message(const text::log_message* message) {
  if (auto* user = dynamic_cast<const text::user_message*>(message))
    add_message(message_type::user_message, to_qstring(user->text()));
  else if (auto* answer = dynamic_cast<const text::agent_response*>(message))
    add_message(message_type::agent_response, to_qstring(answer->text()));
}

void chat_message_log_widget::add_message(message_type type, const QString& text) {
  model_.add_message(type, text);
}

void chat_message_log_widget::set_thinking_enabled(bool enabled) {
  model_.set_thinking_enabled(enabled);
  if (enabled)
    animation_timer_.start();
  else
    animation_timer_.stop();
  viewport()->update();
}

void chat_message_log_widget::clear() {
  animation_timer_.stop();
  model_.clear();
  viewport()->update();
}

QPointF chat_message_log_widget::viewport_offset() const {
  const QScrollBar* h = horizontalScrollBar();
  const QScrollBar* v = verticalScrollBar();
  return {h->isVisible() ? -qreal(h->value()) : 0.0, v->isVisible() ? -qreal(v->value()) : 0.0};
}

QRectF chat_message_log_widget::text_block_rect(const QTextLayout* layout) const {
  const int count = layout->lineCount();
  if (count == 0) return {};
  const QRectF first = layout->lineAt(0).naturalTextRect();
  const QRectF last = layout->lineAt(count - 1).naturalTextRect();
  QRectF rect(first.topLeft(), last.bottomRight());
  for (int i = 0; i < count - 1; ++i) {
    const QRectF line = layout->lineAt(i).naturalTextRect();
    if (line.left() < rect.left()) rect.setLeft(line.left());
    if (line.right() > rect.right()) rect.setRight(line.right());
  }
  return rect;
}

QRectF chat_message_log_widget::placed_block_rect(const QTextBlock& block) const {
  const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
  return text_block_rect(block.layout()).translated(origin);
}

QRectF chat_message_log_widget::message_rect(const chat_message* message) const {
  QRectF result;
  const QTextBlock last = message->end_block();
  for (QTextBlock block = message->begin_block(); block.isValid(); block = block.next()) {
    result |= placed_block_rect(block);
    if (block == last) break;
  }
  return result;
}

QRectF chat_message_log_widget::bubble_rect(const chat_message* message) const {
  // Every block of an entry has the entry's one block format, so its lines all start at the
  // same left edge: the first and the last block give the whole height and the left, without
  // walking the blocks between (a message may have tens of thousands of lines). The right
  // side is the text width's.
  return placed_block_rect(message->begin_block()) | placed_block_rect(message->end_block());
}

void chat_message_log_widget::paint_message(QPainter& painter, const chat_message* message) {
  if (message->type() != message_type::user_message) return;
  const QRectF r = bubble_rect(message);
  const QPointF o = viewport_offset();
  const qreal left = r.left() + o.x() - bubble_padding;
  const qreal top = r.top() + o.y() - bubble_padding;
  const qreal right = document()->textWidth() - bubble_right_inset + o.x();
  const QRectF bubble(left, top, right - left, r.height() + 2 * bubble_padding);
  painter.setBrush(chat_message_log_model::user_bubble_color);
  painter.drawRoundedRect(bubble, bubble_radius, bubble_radius, Qt::AbsoluteSize);
}

QTextBlock chat_message_log_widget::block_at(qreal y) const {
  // The log is one flow of blocks, laid out top to bottom, so a binary search finds the block
  // at a height; the layout's own hit test behind cursorForPosition walks every block above.
  const QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  int low = 0;
  int high = doc->blockCount() - 1;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (layout->blockBoundingRect(doc->findBlockByNumber(mid)).top() <= y)
      low = mid;
    else
      high = mid - 1;
  }
  return doc->findBlockByNumber(low);
}

bool chat_message_log_widget::event(QEvent* event) {
  // A read-only text edit leaves these keys to the window, whose edit actions would select
  // and copy the document's text instead of the log's.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key == QKeySequence::SelectAll || key == QKeySequence::Copy) {
      event->accept();
      return true;
    }
  }
  return QTextEdit::event(event);
}

void chat_message_log_widget::paintEvent(QPaintEvent* event) {
  {
    // Ended before the text edit paints: one painter on the viewport at a time.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal top = -viewport_offset().y();
    const int last_visible = block_at(top + viewport()->height() - 1).position();
    QTextBlock block = block_at(top);
    while (block.isValid() && block.position() <= last_visible) {
      auto* data = dynamic_cast<chat_message_block_data*>(block.userData());
      if (data && data->message()) {
        paint_message(painter, data->message());
        block = data->message()->end_block().next();
      } else {
        block = block.next();
      }
    }
  }
  QTextEdit::paintEvent(event);
}

}  // namespace varnex::ui
