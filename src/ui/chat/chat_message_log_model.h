#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <memory>
#include <vector>

namespace varnex::ui {

enum class message_type { user_message = 0, agent_response = 1, thinking_state = 2 };

// One entry of the chat log: the stretch of the log's document its text occupies. The log
// only ever grows at its end, and the indicator that goes away again is always the last
// entry, so an entry's two positions never move once it is in. They are kept as positions,
// not as live cursors: every live cursor is adjusted by every later change of the document,
// which would make appending to a long log cost as much as the whole log.
class chat_message {
 public:
  // The entry lies from `begin` (the start of its first block) to `end` (right behind its
  // last character); both cursors must be on the same document.
  chat_message(message_type type, const QTextCursor& begin, const QTextCursor& end);
  virtual ~chat_message();

  message_type type() const { return type_; }
  QTextCursor begin_cursor() const;
  QTextCursor end_cursor() const;
  QTextBlock begin_block() const;
  QTextBlock end_block() const;
  // The texts of the entry's blocks joined by newline characters.
  QString text() const;

 private:
  message_type type_;
  QTextDocument* document_;
  int begin_;
  int end_;
};

// Links each block of the log's document to the entry whose text it holds.
class chat_message_block_data : public QTextBlockUserData {
 public:
  explicit chat_message_block_data(chat_message* message) : message_(message) {}
  chat_message* message() const { return message_; }

 private:
  chat_message* message_;
};

// Draws the "Thinking..." indicator: its text under a light band that sweeps across it.
class chat_state_object : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  chat_state_object(const QString& text, QObject* parent);

  QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                  const QTextFormat& format) override;

  // Moves the band on by a twentieth of its way; it starts over once past the end.
  void move_next_animation_step();
  double phase() const { return phase_; }
  const QString& text() const { return text_; }

 private:
  QString text_;
  double phase_ = 0;
};

// The chat log that the chat panel shows: one text document in which every message takes
// one or more blocks, the list of entries in document order, and the "Thinking..." indicator
// at the end while the assistant works. GUI thread only.
class chat_message_log_model {
 public:
  static const QColor user_bubble_color;
  static constexpr int state_object_type = QTextFormat::UserObject + 1;

  chat_message_log_model();
  chat_message_log_model(const chat_message_log_model&) = delete;
  chat_message_log_model& operator=(const chat_message_log_model&) = delete;
  ~chat_message_log_model();

  QTextDocument* document() { return &document_; }
  const std::vector<std::unique_ptr<chat_message>>& messages() const { return entries_; }
  bool thinking() const { return thinking_; }
  const chat_state_object& state_object() const { return *state_; }

  // The text goes in as plain text, whatever it holds; its line breaks become blocks.
  void add_message(message_type type, const QString& text);
  void set_thinking_enabled(bool enabled);
  void move_state_animation();
  void clear();

 private:
  // A new block at the end with the format, or the only block of an empty log.
  QTextCursor start_entry_block(const QTextBlockFormat& format);

  // Destroyed in reverse: the document (with every block's data) first, then the indicator's
  // drawer, then the entries.
  std::vector<std::unique_ptr<chat_message>> entries_;
  std::unique_ptr<chat_state_object> state_;
  QTextDocument document_;
  bool thinking_ = false;
};

}  // namespace varnex::ui
