/*
 * Keeps one QAction per list entry in actions_, which owns them, while menus and tool bars only
 * borrow them. A change of the list drops them all, makes new ones and then emits actions_rebuilt,
 * after which they have to be added again.
 */
#include "ui/editor/text_actions_actions_stand_in.h"

#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "app/text_action.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

text_actions_actions_stand_in::text_actions_actions_stand_in(document_manager&,
                                                             text_action_list& list)
    : text_action_menu_source_stand_in(list), list_(list) {
  list_changed_ = list_.changed.connect([this] { rebuild_actions(); });
  rebuild_actions();
}

void text_actions_actions_stand_in::rebuild_actions() {
  // Destroying the old entries also takes them off the menus and tool bars that show them.
  actions_.clear();
  for (const auto& action : list_.actions()) {
    const text_action_info info = action->info();
    auto entry = std::make_unique<QAction>(QString::fromStdU16String(info.name));
    if (info.icon) entry->setIcon(load_icon(*info.icon));
    entry->setShortcut(QKeySequence(QString::fromStdU16String(info.shortcut)));
    // The tool bar flag travels in the action's data, where add_toolbar_actions reads it to skip
    // entries.
    entry->setData(info.display_in_toolbar);
    entry->setEnabled(false);
    actions_.push_back(std::move(entry));
  }
  actions_rebuilt();
}

void text_actions_actions_stand_in::add_main_menu_actions(QMenu* menu) {
  for (const auto& action : actions_)
    menu->addAction(action.get());
}

void text_actions_actions_stand_in::add_toolbar_actions(QToolBar* toolbar) {
  for (const auto& action : actions_) {
    if (!action->data().toBool()) continue;
    toolbar->addAction(action.get());
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action.get())))
      button->setFixedSize(button->sizeHint());
  }
}

void text_actions_actions_stand_in::show_context_menu_for(QAction*, const QPoint&) {}

}  // namespace varnex::ui
