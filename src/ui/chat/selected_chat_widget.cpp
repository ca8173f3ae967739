#include "ui/chat/selected_chat_widget.h"

#include <QVBoxLayout>

#include "ui/chat/chat_widget.h"
#include "ui/chat/selected_ai_chat.h"

namespace varnex::ui {

selected_chat_widget::selected_chat_widget(selected_ai_chat& chat, QWidget* parent)
    : QWidget(parent), chat_(chat) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Made, and so connected, before this widget connects: on each change the panel updates
  // its delete action before it is switched.
  chat_widget_ = new chat_widget(chat_, this);
  layout->addWidget(chat_widget_, 0);
  before_change_ = chat_.before_chat_changed.connect([this] { on_before_chat_selected(); });
  after_change_ = chat_.after_chat_changed.connect([this] { on_after_chat_selected(); });
  chat_widget_->set_chat(chat_.chat());
}

selected_chat_widget::~selected_chat_widget() {
  after_change_.disconnect();
  before_change_.disconnect();
}

QAction* selected_chat_widget::delete_chat_action() const {
  return chat_widget_->delete_chat_action();
}

void selected_chat_widget::on_before_chat_selected() {
  chat_widget_->set_chat(nullptr);
}

void selected_chat_widget::on_after_chat_selected() {
  chat_widget_->set_chat(chat_.chat());
}

}  // namespace varnex::ui
