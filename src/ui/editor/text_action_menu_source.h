#pragma once

class QMenu;

namespace varnex {
class text_action_list;
}
namespace varnex::text {
class text_agent;
}

namespace varnex::ui {

// What the editor needs of the application's text-action set: the user's action list, for
// the shortcuts, and the entries it adds to the editor's context menu for a document's agent.
class text_action_menu_source {
 public:
  virtual ~text_action_menu_source() = default;

  virtual text_action_list& action_list() = 0;
  virtual void add_context_menu_actions(QMenu* menu, text::text_agent* agent) = 0;
};

}  // namespace varnex::ui
