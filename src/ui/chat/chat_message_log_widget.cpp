#include "ui/chat/chat_message_log_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "text/agent/text_agent.h"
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

  for (const auto& message : agent->chat_log.messages())
    add_log_message(message.get());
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

QRectF chat_message_log_widget::message_rect(const chat_message* message) const {
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  QRectF result;
  const QTextBlock last = message->end_block();
  for (QTextBlock block = message->begin_block(); block.isValid(); block = block.next()) {
    const QPointF origin = layout->blockBoundingRect(block).topLeft();
    result |= text_block_rect(block.layout()).translated(origin);
    if (block == last) break;
  }
  return result;
}

void chat_message_log_widget::paint_message(QPainter& painter, const chat_message* message) {
  if (message->type() != message_type::user_message) return;
  const QRectF r = message_rect(message);
  const QPointF o = viewport_offset();
  const qreal left = r.left() + o.x() - bubble_padding;
  const qreal top = r.top() + o.y() - bubble_padding;
  const qreal right = document()->textWidth() - bubble_right_inset + o.x();
  const QRectF bubble(left, top, right - left, r.height() + 2 * bubble_padding);
  painter.setBrush(chat_message_log_model::user_bubble_color);
  painter.drawRoundedRect(bubble, bubble_radius, bubble_radius, Qt::AbsoluteSize);
}

void chat_message_log_widget::paintEvent(QPaintEvent* event) {
  {
    // Ended before the text edit paints: one painter on the viewport at a time.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QTextBlock last_visible = cursorForPosition(QPoint(0, viewport()->height() - 1)).block();
    QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    while (block.isValid() && block.position() <= last_visible.position()) {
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
