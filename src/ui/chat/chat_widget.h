#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>

#include "ui/chat/chat_message_log_model.h"

class QAction;
class QSplitter;

namespace varnex::ai {
class agent;
}

namespace varnex::ui {

class chat_input_widget;
class chat_message_log_widget;
class selected_ai_chat;

// The body of the chat panel: the log above the input in a splitter whose division is
// remembered, and the "Delete chat" action, which the owner places. It shows the agent that
// set_chat gives it; it follows the selected chat only for the action's enabled state. The
// selected chat must outlive the panel. GUI thread only.
class chat_widget : public QWidget {
 public:
  static constexpr const char* splitter_key = "ui/chat_widget/splitter2";
  static constexpr int default_log_height = 600;
  static constexpr int default_input_height = 180;

  chat_widget(selected_ai_chat& chat, QWidget* parent);
  ~chat_widget() override;

  QSize sizeHint() const override;

  void set_chat(ai::agent* agent);
  void update_delete_chat_action();

  QAction* delete_chat_action() const { return delete_action_; }
  QSplitter* splitter() const { return splitter_; }
  chat_message_log_widget* log_widget() const { return log_; }
  chat_input_widget* input_widget() const { return input_; }
  chat_message_log_model& model() { return model_; }

 private:
  void ask_delete_chat();
  void save_splitter_state();

  selected_ai_chat& chat_;
  QAction* delete_action_;
  chat_message_log_model model_;
  QSplitter* splitter_;
  chat_message_log_widget* log_;
  chat_input_widget* input_;
  boost::signals2::scoped_connection before_change_;
  boost::signals2::scoped_connection after_change_;
};

}  // namespace varnex::ui
