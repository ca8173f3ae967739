#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>
#include <memory>

#include "ui/dock_widget.h"

class QAction;

namespace varnex::ui {

class chat_widget;
class panel_header_widget;
class selected_ai_chat;

// A chat panel that always shows the selected chat: it lets go of the old agent before the
// selected chat changes and attaches to the new one after. The selected chat must outlive it.
// With `header`, a "Chat" header with the delete action sits above the panel.
class selected_chat_widget : public QWidget {
 public:
  selected_chat_widget(selected_ai_chat& chat, bool header, QWidget* parent);
  ~selected_chat_widget() override;

  QAction* delete_chat_action() const;
  std::unique_ptr<panel_header_widget> create_toolbar();
  chat_widget* chat_panel() const { return chat_widget_; }

  void on_before_chat_selected();
  void on_after_chat_selected();

 private:
  selected_ai_chat& chat_;
  chat_widget* chat_widget_;
  boost::signals2::scoped_connection before_change_;
  boost::signals2::scoped_connection after_change_;
};

// The "Chat" dock: the selected chat's panel without a header; the delete action sits in the
// dock's title bar instead.
class selected_chat_dock_widget : public dock_widget {
 public:
  selected_chat_dock_widget(selected_ai_chat& chat, QWidget* parent);
  ~selected_chat_dock_widget() override;

  void setup_toolbar(QToolBar* toolbar) override;
  selected_chat_widget* content() const { return content_; }

 private:
  selected_chat_widget* content_;
};

}  // namespace varnex::ui
