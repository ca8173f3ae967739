#pragma once

#include <QPointer>
#include <boost/signals2/connection.hpp>
#include <memory>

#include "core/wide_string.h"

#include "ui/desktop/docks_main_window.h"

class QAction;
class QMenu;
class QPoint;
class QToolBar;

namespace varnex::ui {
class selected_chat_dock_widget;
class cloud_documents_dock_widget;
class dialog;
class document_list_widget;
class main_status_bar;
class progress_dialog;
}  // namespace varnex::ui

namespace varnex::ui::desktop {

class desktop_application;

// The one top-level window while a user is signed in: the open documents in the centre, the
// documents dock on the left and the chat dock on the right, the menus, the two toolbars and
// the status bar. It follows the document manager for its title, "Save As..." and the recent
// files, shows blocking operations in a progress dialog, keeps its placement in the settings
// store, and turns a close request into a save-all with the document manager.
class main_window : public docks_main_window {
 public:
  explicit main_window(desktop_application& app);
  ~main_window() override;

  void update_window_title();
  void update_save_as_enabled();
  void update_recent_files_menu();
  void save_recent_files();
  void save_state();
  void on_blocked_operation_started(const wstring& text);
  void on_blocked_operation_finished();

  document_list_widget* documents_area() const { return documents_area_; }
  selected_chat_dock_widget* chat_dock() const { return chat_dock_; }
  cloud_documents_dock_widget* documents_dock() const { return documents_dock_; }
  QAction* save_as_action() const { return save_as_; }
  QMenu* recent_menu() const { return recent_menu_; }
  QToolBar* edit_toolbar() const { return edit_toolbar_; }
  QToolBar* text_actions_toolbar() const { return text_actions_toolbar_; }
  main_status_bar* status() const { return status_bar_; }
  progress_dialog* progress() const { return progress_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_main_menu();
  void create_edit_toolbar();
  void create_text_actions_toolbar();
  void add_text_actions_to_edit_menu();
  void add_text_actions_to_toolbar();
  // The menu of a Text Actions toolbar entry: edit, delete or hide its action.
  void show_text_action_menu(QAction* entry, const QPoint& global_pos);
  void follow_selected_document();
  void restore_placement();
  // Shows a dialog of the window; a new opening replaces the old one, and a finished one is
  // dropped on a later turn of the event loop.
  void show_owned_dialog(std::unique_ptr<dialog>& slot, std::unique_ptr<dialog> made);

  desktop_application& app_;
  document_list_widget* documents_area_ = nullptr;
  selected_chat_dock_widget* chat_dock_ = nullptr;
  cloud_documents_dock_widget* documents_dock_ = nullptr;
  main_status_bar* status_bar_ = nullptr;
  std::unique_ptr<progress_dialog> progress_;
  std::unique_ptr<dialog> settings_dialog_;
  std::unique_ptr<dialog> account_dialog_;
  std::unique_ptr<dialog> about_dialog_;
  bool state_saving_enabled_ = false;
  bool save_all_running_ = false;
  bool close_confirmed_ = false;
  QAction* save_as_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  QMenu* text_actions_menu_ = nullptr;
  QToolBar* edit_toolbar_ = nullptr;
  QToolBar* text_actions_toolbar_ = nullptr;
  boost::signals2::scoped_connection selection_changed_;
  boost::signals2::scoped_connection modified_changed_;
  boost::signals2::scoped_connection placeholder_loaded_;
  boost::signals2::scoped_connection selected_name_changed_;
  boost::signals2::scoped_connection actions_rebuilt_;
  boost::signals2::scoped_connection blocked_started_;
  boost::signals2::scoped_connection blocked_finished_;
  boost::signals2::scoped_connection recent_changed_;
};

}  // namespace varnex::ui::desktop
