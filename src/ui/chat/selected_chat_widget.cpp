#include "ui/chat/selected_chat_widget.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "ui/chat/chat_widget.h"
#include "ui/chat/selected_ai_chat.h"
#include "ui/panel_header_widget.h"

namespace varnex::ui {

selected_chat_widget::selected_chat_widget(selected_ai_chat& chat, bool header, QWidget* parent)
    : QWidget(parent), chat_(chat) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Made, and so connected, before this widget connects: on each change the panel updates
  // its delete action before it is switched.
  chat_widget_ = new chat_widget(chat_, this);
  if (header) layout->addWidget(create_toolbar().release(), 0);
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

std::unique_ptr<panel_header_widget> selected_chat_widget::create_toolbar() {
  auto header = std::make_unique<panel_header_widget>(QWidget::tr("Chat"), nullptr);
  header->add_action(delete_chat_action());
  return header;
}

void selected_chat_widget::on_before_chat_selected() {
  chat_widget_->set_chat(nullptr);
}

void selected_chat_widget::on_after_chat_selected() {
  chat_widget_->set_chat(chat_.chat());
}

selected_chat_dock_widget::selected_chat_dock_widget(selected_ai_chat& chat, QWidget* parent)
    : dock_widget(QDockWidget::tr("Chat"), parent) {
  // The saved window layout finds the dock by this name.
  setObjectName(QStringLiteral("ui/selected_chat_dock_widget"));
  content_ = new selected_chat_widget(chat, false, this);
  setWidget(content_);
}

selected_chat_dock_widget::~selected_chat_dock_widget() = default;

void selected_chat_dock_widget::setup_toolbar(QToolBar* toolbar) {
  toolbar->addAction(content_->delete_chat_action());
}

}  // namespace varnex::ui
