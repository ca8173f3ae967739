#pragma once

#include <boost/signals2/connection.hpp>

#include "ui/editor/document_widget.h"

class QKeyEvent;
class QPoint;

namespace varnex {
class ai_text_document;
}

namespace varnex::ui {

class document_edit_actions;
class font_model;
class text_action_menu_source;
class text_document_view;

// A loaded AI text document in its tab: the editor in the user's font with its context menu,
// the shortcuts of the user's text actions, and the find, replace and Escape keys turned into
// the document's requests to the find panel (which the documents area owns).
class text_document_widget : public document_widget {
 public:
  text_document_widget(ai_text_document& doc, document_edit_actions& edit_actions,
                       text_action_menu_source& text_actions, font_model& font);
  ~text_document_widget() override;

  text_document_view* view() const { return view_; }

  void apply_font();
  // The position is not used: the menu opens at the pointer, also for the menu key.
  void show_context_menu(const QPoint& position);
  void rebuild_shortcut_actions();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ai_text_document& document_;
  document_edit_actions& edit_actions_;
  text_action_menu_source& text_actions_;
  font_model& font_;
  text_document_view* view_;
  boost::signals2::scoped_connection find_results_;
  boost::signals2::scoped_connection font_changed_;
  boost::signals2::scoped_connection actions_changed_;
};

}  // namespace varnex::ui
