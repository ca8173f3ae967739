#pragma once

#include <QAction>
#include <QPoint>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <vector>

#include "app/text_action_list.h"
#include "documents/document_manager.h"
#include "ui/editor/text_action_menu_source_stand_in.h"

class QMenu;
class QToolBar;

namespace varnex::ui {

// Stands in for the text-action set until it arrives: one disabled entry per text action of
// the user, shown in the Text Actions menu and toolbar, rebuilt when the list changes. The
// real set keeps these operations and this signal. Its context-menu rows run the actions.
class text_actions_actions_stand_in : public text_action_menu_source_stand_in {
 public:
  boost::signals2::signal<void()> actions_rebuilt;

  text_actions_actions_stand_in(document_manager& manager, text_action_list& list);

  void rebuild_actions();
  void add_main_menu_actions(QMenu* menu);
  void add_toolbar_actions(QToolBar* toolbar);
  void show_context_menu_for(QAction* action, const QPoint& global_pos);

 private:
  text_action_list& list_;
  std::vector<std::unique_ptr<QAction>> actions_;
  boost::signals2::scoped_connection list_changed_;
};

}  // namespace varnex::ui
