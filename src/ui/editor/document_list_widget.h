#pragma once

#include <QWidget>
#include <boost/signals2/connection.hpp>
#include <map>
#include <vector>

#include "documents/multi_document_manager.h"

class QStackedWidget;

namespace varnex {
class application;
class find_target;
}

namespace varnex::ui {

class document_tab_bar;
class find_panel_widget;

struct document_widget_info {
  QWidget* widget = nullptr;
  boost::signals2::scoped_connection name_changed;
  boost::signals2::scoped_connection modified_changed;
};

// The open documents: one tab and one widget each, the current tab, the shown widget and the
// manager's selected document kept in step, and the find panel over the shown document.
class document_list_widget : public QWidget {
 public:
  document_list_widget(application& app, multi_document_manager& manager, QWidget* parent);
  ~document_list_widget() override;

  void on_document_added(document* doc);
  void on_document_removed(document* doc);
  void on_document_selected();
  void on_current_tab_changed(int index);
  void on_tab_moved(int from, int to);
  void on_loaded_document_changed(document* doc);
  void hide_find_panel();
  void update_find_panel_pos();

  document_tab_bar* tab_bar() const { return tab_bar_; }
  QStackedWidget* stack() const { return stack_; }
  // Null until the first find or replace request of a shown document makes it.
  find_panel_widget* find_panel() const { return find_panel_; }
  const std::vector<document*>& tab_order() const { return order_; }
  QWidget* widget_of(document* doc) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int position_of(const document* doc) const;
  void watch_first_find_request(find_target* target);
  find_panel_widget* make_find_panel(find_target* target);

  application& app_;
  multi_document_manager& manager_;
  document_tab_bar* tab_bar_;
  QStackedWidget* stack_;
  find_panel_widget* find_panel_ = nullptr;
  std::vector<document*> order_;
  std::map<document*, document_widget_info> widgets_;
  bool updating_ = false;
  boost::signals2::scoped_connection added_;
  boost::signals2::scoped_connection removed_;
  boost::signals2::scoped_connection selected_;
  boost::signals2::scoped_connection loaded_;
  // The loaded document's requests while there is no find panel yet.
  boost::signals2::scoped_connection first_find_;
  boost::signals2::scoped_connection first_replace_;
};

}  // namespace varnex::ui
