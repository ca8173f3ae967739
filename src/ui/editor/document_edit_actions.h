#pragma once

#include <QAction>
#include <QMetaObject>
#include <boost/signals2/connection.hpp>

class QMenu;
class QToolBar;

namespace varnex {
class ai_text_document;
class document;
class document_manager;
}  // namespace varnex

namespace varnex::ui {

// The editor's nine edit commands, shared by the Edit menu, the Edit toolbar and the editor's
// context menu. They work on the selected loaded document when it is an AI text document, and
// their enabled states follow its undo history, its selection and the system clipboard.
class document_edit_actions {
 public:
  explicit document_edit_actions(document_manager& manager);
  ~document_edit_actions();
  document_edit_actions(const document_edit_actions&) = delete;
  document_edit_actions& operator=(const document_edit_actions&) = delete;

  void update_state();
  void on_loaded_document_changed(document* doc);

  void add_main_menu_actions(QMenu* menu);
  void add_main_toolbar_actions(QToolBar* toolbar);
  // Without Find and Replace.
  void add_context_menu_actions(QMenu* menu);

  QAction& undo_action() { return undo_; }
  QAction& redo_action() { return redo_; }
  QAction& cut_action() { return cut_; }
  QAction& copy_action() { return copy_; }
  QAction& paste_action() { return paste_; }
  QAction& delete_action() { return delete_; }
  QAction& select_all_action() { return select_all_; }
  QAction& find_action() { return find_; }
  QAction& replace_action() { return replace_; }

 private:
  ai_text_document* current() const;
  template <typename Add>
  void add_all(Add add_separator, QWidget* to);

  document_manager& manager_;
  QAction undo_;
  QAction redo_;
  QAction cut_;
  QAction copy_;
  QAction paste_;
  QAction delete_;
  QAction select_all_;
  QAction find_;
  QAction replace_;
  QMetaObject::Connection clipboard_;
  bool clipboard_has_text_ = false;
  boost::signals2::scoped_connection loaded_document_;
  boost::signals2::scoped_connection can_undo_;
  boost::signals2::scoped_connection can_redo_;
  boost::signals2::scoped_connection selection_;
};

}  // namespace varnex::ui
