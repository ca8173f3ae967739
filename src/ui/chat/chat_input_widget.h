#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

class QPlainTextEdit;

namespace varnex::ai {
class agent;
}

namespace varnex::ui {

class chat_message_log_model;
class chat_widget_toolbar;

// The box in which the user writes to the assistant, with the access button and Send under
// it. Enter sends, Shift+Enter makes a new line, Up and Down page through the user's earlier
// messages of the shown log. One message is in flight per agent: Send stays disabled for the
// agent that is answering, not for the others, and a message whose agent goes before it has
// answered is reported as failed. The model must outlive the input. GUI thread only.
class chat_input_widget : public QWidget {
 public:
  static constexpr wstring_view chat_closed_text =
      u"The chat was closed before the answer arrived.";

  chat_input_widget(chat_message_log_model& model, QWidget* parent);
  // Cancels the messages in flight; their completions never run.
  ~chat_input_widget() override;

  void set_agent(ai::agent* agent);
  void update_send_enabled();

  bool busy() const { return busy_; }
  int history_index() const { return history_index_; }
  QPlainTextEdit* editor() const { return editor_; }
  chat_widget_toolbar* toolbar() const { return toolbar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A box on the active base colour, also while disabled, in a rounded border as round as the
  // layout spacing.
  void paintEvent(QPaintEvent* event) override;

 private:
  struct in_flight;

  void on_text_changed();
  void send();
  void on_completed(in_flight* sent, const async::async_result<wstring>& result);
  void on_agent_gone(in_flight* sent);
  void on_access_selected(int mode);
  void update_busy();
  void recall(int index);
  bool recall_up();
  void recall_down();

  ai::agent* agent_ = nullptr;
  chat_message_log_model& model_;
  QPlainTextEdit* editor_;
  chat_widget_toolbar* toolbar_;
  // Whether the shown agent has a message of this input in flight.
  bool busy_ = false;
  std::vector<std::unique_ptr<in_flight>> sent_;
  int history_index_ = -1;
  bool recalling_ = false;
};

}  // namespace varnex::ui
