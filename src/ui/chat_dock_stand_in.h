#pragma once

#include "documents/document_manager.h"
#include "ui/dock_widget.h"

namespace varnex::ui {

// Stands in for the chat dock until the chat panel arrives: the "Chat" dock in its place in
// the window, with its saved-state name, and a note instead of the chat.
class chat_dock_stand_in : public dock_widget {
 public:
  chat_dock_stand_in(document_manager& manager, QWidget* parent);
};

}  // namespace varnex::ui
