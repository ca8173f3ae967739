/*
 * Turns the user's text actions into context menu rows: a menu item holds the name, icon and
 * shortcut, and a row widget draws that item and reports the clicks.
 */
#include "ui/editor/text_action_menu_source_stand_in.h"

#include <QMenu>
#include <QWidgetAction>

#include "app/text_action_list.h"
#include "text/agent/text_agent.h"
#include "ui/editor/text_action_menu_widget.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

void text_action_menu_source_stand_in::add_context_menu_actions(QMenu* menu,
                                                                text::text_agent* agent) {
  // The rows draw themselves with this class's style options, so another kind of menu, or null,
  // gets none.
  auto* context_menu = qobject_cast<text_document_context_menu*>(menu);
  if (!context_menu) return;
  const bool has_selection = agent && agent->document().has_selection();
  for (const auto& a : list_.actions()) {
    auto* item = new QWidgetAction(menu);
    item->setText(QString::fromStdU16String(a->name()));
    if (a->icon()) item->setIcon(load_icon(*a->icon()));
    item->setShortcut(QKeySequence::fromString(QString::fromStdU16String(a->shortcut()),
                                               QKeySequence::PortableText));
    // From a menu an insert goes in at the caret; the other kinds need a selection.
    item->setEnabled(agent && (has_selection || a->type() == action_type::insert));
    auto* row = new text_action_menu_widget(item, *context_menu, nullptr);
    // The item takes ownership of the row, hence the row's null parent; the menu owns the item.
    item->setDefaultWidget(row);
    menu->addAction(item);
    // A copy, so that a click does not depend on the list still holding the action.
    const text_action_info info = a->info();
    // With a null agent the item is disabled, so its row takes no click and the agent is not used.
    row->activated.connect([menu, agent, info] {
      menu->close();
      agent->start_action(info.prompt, info.type, text_action_doc_access(info.access_mode),
                          text_action_uses_chat_context(info.access_mode));
    });
    row->edit_requested.connect([menu] { menu->close(); });
    row->delete_requested.connect([menu] { menu->close(); });
  }
}

}  // namespace varnex::ui
