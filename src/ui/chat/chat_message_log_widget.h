#pragma once

#include <QPointF>
#include <QRectF>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <boost/signals2/connection.hpp>

#include "ui/chat/chat_message_log_model.h"

class QTextLayout;

namespace varnex::text {
class log_message;
class text_agent;
}  // namespace varnex::text

namespace varnex::ui {

// The conversation of one document agent: its chat log replayed into the model and followed,
// a rounded bubble behind each of the user's messages, the view kept at the newest message
// while the user stays at the bottom, and the "Thinking..." indicator animated while the
// assistant works. The model must outlive the widget. GUI thread only.
class chat_message_log_widget : public QTextEdit {
 public:
  static constexpr int animation_interval_ms = 70;

  explicit chat_message_log_widget(chat_message_log_model& model);
  ~chat_message_log_widget() override;

  // Lets go of the previous agent and empties the log; with an agent, shows its whole log
  // and follows it and its thinking state.
  void set_agent(text::text_agent* agent);

  void add_log_message(const text::log_message* message);
  void add_message(message_type type, const QString& text);
  void set_thinking_enabled(bool enabled);
  void clear();

  QPointF viewport_offset() const;
  QRectF text_block_rect(const QTextLayout* layout) const;
  QRectF message_rect(const chat_message* message) const;
  // The part of message_rect that the bubble needs, from the entry's first and last blocks.
  QRectF bubble_rect(const chat_message* message) const;
  void paint_message(QPainter& painter, const chat_message* message);
  // The block that covers the document height y (the first or the last block beyond the ends).
  QTextBlock block_at(qreal y) const;

  // text_block_rect of the block, in document coordinates.
  QRectF placed_block_rect(const QTextBlock& block) const;

  bool follows_bottom() const { return follow_bottom_; }
  const QTimer& animation_timer() const { return animation_timer_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  chat_message_log_model& model_;
  bool follow_bottom_ = true;
  QTimer animation_timer_;
  boost::signals2::scoped_connection log_connection_;
  boost::signals2::scoped_connection thinking_connection_;
};

}  // namespace varnex::ui
