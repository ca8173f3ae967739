#pragma once

#include <QIcon>
#include <QPoint>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "actions/text_action_info.h"
#include "ui/editor/text_action_menu_source.h"

class QAction;
class QMenu;
class QToolBar;

namespace varnex {
class document;
class document_manager;
class text_action;
}  // namespace varnex

namespace varnex::ui {

class dialog;

// The user's text actions as Qt actions for the Text Actions menu and toolbar and the
// editor's context menu, rebuilt on every change of the list. Runs follow the document the
// user is looking at: an action that rewrites needs a selection there, an insert goes in at
// the caret.
class text_actions_actions : public text_action_menu_source {
 public:
  // After every rebuild: the old QActions are gone, owners add the new ones again.
  boost::signals2::signal<void()> actions_rebuilt;

  text_actions_actions(document_manager& manager, text_action_list& list);
  ~text_actions_actions() override;
  text_actions_actions(const text_actions_actions&) = delete;
  text_actions_actions& operator=(const text_actions_actions&) = delete;

  void rebuild_actions();
  void update_state();
  void on_loaded_document_changed(document* doc);

  void add_main_menu_actions(QMenu* menu);
  void add_toolbar_actions(QToolBar* toolbar);
  void show_context_menu_for(QAction* action, const QPoint& global_pos);

  text_action_list& action_list() override { return list_; }
  void add_context_menu_actions(QMenu* menu, text::text_agent* agent) override;

  void accept_all_results();
  void reject_all_results();
  bool can_run_actions() const;

  const std::vector<QAction*>& menu_actions() const { return menu_; }
  const std::vector<QAction*>& toolbar_actions() const { return toolbar_; }
  QAction* accept_all_action() const { return accept_all_; }
  QAction* reject_all_action() const { return reject_all_; }
  QAction* new_action_action() const { return new_action_; }
  QAction* edit_actions_action() const { return edit_actions_; }

  // The action dialogs; each is shown at once and released after it has finished.
  void open_new_action_dialog();
  void open_actions_edit_dialog();
  void open_edit_action_dialog(text_action* action);
  void open_delete_action_dialog(text_action* action);
  void open_update_action_dialog(text_action* action, const text_action_info& info);

 private:
  struct icon_record {
    QAction* action;
    QIcon icon;
    QIcon disabled_icon;
    QString tooltip;  // the action's name, safe from markup
    std::optional<bool> shown_can_run;  // the state the entry shows, once set
  };

  QAction* add_fixed(const char* text, const char* icon);
  text_action* action_at(const QAction* action) const;
  bool in_list(const text_action* action) const;
  void show_dialog(std::unique_ptr<dialog> made);

  document_manager& manager_;
  text_action_list& list_;
  std::vector<QAction*> menu_;
  std::vector<QAction*> toolbar_;
  std::vector<icon_record> icons_;
  bool has_selection_ = false;
  QAction* accept_all_ = nullptr;
  QAction* reject_all_ = nullptr;
  QAction* new_action_ = nullptr;
  QAction* edit_actions_ = nullptr;
  // Open dialogs: each leaves on a later turn of the event loop after it has finished, and
  // those still open at sign-out go with this object.
  std::vector<std::unique_ptr<dialog>> dialogs_;
  boost::signals2::scoped_connection list_changed_;
  boost::signals2::scoped_connection loaded_changed_;
  boost::signals2::scoped_connection selection_changed_;
  boost::signals2::scoped_connection popup_added_;
  boost::signals2::scoped_connection popup_removed_;
};

}  // namespace varnex::ui
