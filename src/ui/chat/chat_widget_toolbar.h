#pragma once

#include <QWidget>
#include <boost/signals2/signal.hpp>

#include "actions/doc_access_mode.h"

class QAction;
class QMenu;
class QToolButton;

namespace varnex::ui {

// The bar under the chat input: the document-access button with its menu, and Send.
class chat_widget_toolbar : public QWidget {
 public:
  boost::signals2::signal<void()> send_requested;
  boost::signals2::signal<void(text::doc_access_mode)> access_selected;

  chat_widget_toolbar();

  void set_send_enabled(bool enabled);
  // A disabled Send does nothing.
  void trigger_send();
  // Shows the mode on the access button; a value out of range changes only the enabled state.
  void update_access_mode(text::doc_access_mode mode, bool enabled);

  QAction* send_action() const { return send_action_; }
  QToolButton* access_button() const { return access_button_; }
  QMenu* access_menu() const { return access_menu_; }

 protected:
  // With a line in the border colour along the top.
  void paintEvent(QPaintEvent* event) override;

 private:
  QAction* send_action_;
  QToolButton* access_button_;
  QMenu* access_menu_;
};

}  // namespace varnex::ui
