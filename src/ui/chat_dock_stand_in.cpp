#include "ui/chat_dock_stand_in.h"

#include <QLabel>

namespace varnex::ui {

chat_dock_stand_in::chat_dock_stand_in(document_manager&, QWidget* parent)
    : dock_widget(QDockWidget::tr("Chat"), parent) {
  setObjectName(QStringLiteral("ui/selected_chat_dock_widget"));
  auto* note = new QLabel(QDockWidget::tr("The chat is not available yet."));
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  note->setMinimumWidth(200);
  setWidget(note);
}

}  // namespace varnex::ui
