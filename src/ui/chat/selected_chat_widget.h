#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>

class QAction;

namespace varnex::ui {

class chat_widget;
class selected_ai_chat;

// A chat panel that always shows the selected chat: it lets go of the old agent before the
// selected chat changes and attaches to the new one after. The selected chat must outlive it.
class selected_chat_widget : public QWidget {
 public:
  selected_chat_widget(selected_ai_chat& chat, QWidget* parent);
  ~selected_chat_widget() override;

  QAction* delete_chat_action() const;
  chat_widget* chat_panel() const { return chat_widget_; }

  void on_before_chat_selected();
  void on_after_chat_selected();

 private:
  selected_ai_chat& chat_;
  chat_widget* chat_widget_;
  boost::signals2::scoped_connection before_change_;
  boost::signals2::scoped_connection after_change_;
};

}  // namespace varnex::ui
