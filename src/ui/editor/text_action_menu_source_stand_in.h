#pragma once

#include "ui/editor/text_action_menu_source.h"

namespace varnex::ui {

// Stands in for the text-action set in the editor's context menu until that set arrives: one
// row per text action, which runs the action on the agent; the rows' edit and delete buttons
// only close the menu, as the action dialogs are not there yet.
class text_action_menu_source_stand_in : public text_action_menu_source {
 public:
  explicit text_action_menu_source_stand_in(text_action_list& list) : list_(list) {}

  text_action_list& action_list() override { return list_; }
  void add_context_menu_actions(QMenu* menu, text::text_agent* agent) override;

 private:
  text_action_list& list_;
};

}  // namespace varnex::ui
