/*
 * Turns the action list into QActions and keeps the tool bar entries among them in step with the
 * selection of the loaded document. A change of the list rebuilds the whole set and then emits
 * actions_rebuilt; a change of document moves the selection and popup connections over and calls
 * update_state. A triggered entry looks the document up at that moment and starts its text agent.
 * menu_ owns the QActions, while toolbar_ and icons_ borrow them, so the three are cleared
 * together. Dialogs stay in dialogs_ until they finish.
 */
#include "ui/editor/text_actions_actions.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

#include "actions/text_action.h"
#include "actions/text_action_list.h"
#include "actions/text_action_types.h"
#include "agent/text_agent.h"
#include "documents/ai_text_document.h"
#include "documents/document_kind.h"
#include "documents/document_manager.h"
#include "ui/deferred_icon_engine.h"
#include "ui/editor/action_dialogs.h"
#include "ui/editor/text_action_menu_widget.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/icon_loader.h"
#include "ui/outside_text.h"

namespace varnex::ui {
namespace {

// The portable form does not depend on platform or language, so a stored "Ctrl+E" reads the same
// everywhere.
QKeySequence key_sequence_of(const wstring& shortcut) {
  return QKeySequence::fromString(QString::fromStdU16String(shortcut), QKeySequence::PortableText);
}

// The window the user is in; never a menu, which may go at once and take the dialog along.
QWidget* dialog_parent() {
  QWidget* active = QApplication::activeWindow();
  // Each popup gives way to the window its parent widget sits in. A popup without a parent ends
  // the loop with null, and the dialog then has no parent.
  while (active && active->windowType() == Qt::Popup)
    active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
  return active;
}

}  // namespace

text_actions_actions::text_actions_actions(document_manager& manager, text_action_list& list)
    : manager_(manager), list_(list) {
  list_changed_ = list_.changed.connect([this] { rebuild_actions(); });
  loaded_changed_ = manager_.selected_loaded_document_changed.connect(
      [this](document* doc) { on_loaded_document_changed(doc); });
  // The signals report later changes only, so the present list and document are taken in by hand.
  rebuild_actions();
  on_loaded_document_changed(manager_.selected_loaded_document());
}

text_actions_actions::~text_actions_actions() {
  // The connections go first, so that no signal reaches this object while its dialogs and actions
  // are being torn down.
  selection_changed_.disconnect();
  popup_added_.disconnect();
  popup_removed_.disconnect();
  loaded_changed_.disconnect();
  list_changed_.disconnect();
  dialogs_.clear();
  icons_.clear();
  toolbar_.clear();
  // These actions have no parent, so nothing else deletes them. A deleted QAction leaves the menus
  // and tool bars it was added to.
  for (QAction* action : menu_)
    delete action;
  menu_.clear();
}

// The entry joins both lists but gets no icon record, so action_at returns null for it and it has
// no context menu of its own.
QAction* text_actions_actions::add_fixed(const char* text, const char* icon) {
  auto* action = new QAction(load_icon(QString::fromLatin1(icon)), QObject::tr(text));
  menu_.push_back(action);
  toolbar_.push_back(action);
  return action;
}

// Everything is made anew, because the index and the prompt stored with an action hold only for
// the list they were read from.
void text_actions_actions::rebuild_actions() {
  icons_.clear();
  toolbar_.clear();
  for (QAction* action : menu_)
    delete action;
  menu_.clear();
  // These four pointed into menu_; update_state checks the first two for null before using them.
  accept_all_ = reject_all_ = new_action_ = edit_actions_ = nullptr;

  const auto& actions = list_.actions();
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const text_action& a = *actions[i];
    const wstring prompt = a.prompt();
    // Without an icon an action stays off the tool bar even if its flag is set; the main menu
    // still has it.
    const bool in_toolbar = a.icon() && a.display_in_toolbar();
    QIcon icon;
    QIcon disabled;
    if (a.icon()) {
      icon = load_icon(*a.icon());
      // Only a disabled tool bar button draws it: made then, not for every action at start.
      if (in_toolbar)
        disabled = deferred_icon(
            [icon] { return QIcon(icon.pixmap(QSize(24, 24), QIcon::Disabled, QIcon::Off)); },
            [icon] { return !icon.isNull(); });
    }
    const QString name = QString::fromStdU16String(a.name());
    auto* action = new QAction(icon, menu_text(name));
    menu_.push_back(action);
    if (!a.shortcut().empty()) {
      action->setShortcut(key_sequence_of(a.shortcut()));
      // The keys work only while the focus is in a widget the action was added to, or in a child
      // of one.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    const action_type type = a.type();
    const text::doc_access_mode access = text_action_doc_access(a.access_mode());
    const bool chat_context = text_action_uses_chat_context(a.access_mode());
    // The lambda holds copies of the prompt and modes, not the text_action, which may be gone by
    // the time of the click. The selection is checked here because update_state disables tool bar
    // entries only: a rewrite that is just in the main menu stays enabled without a selection.
    QObject::connect(
        action, &QAction::triggered, action, [this, prompt, type, access, chat_context] {
          if (type != action_type::insert && !has_selection_) return;
          ai_text_document* doc = assistant_text_document(manager_.selected_loaded_document());
          if (!doc) return;
          doc->text_agent().start_action(prompt, type, access, chat_context);
        });
    // The place in the list, from 0, leads update_state and action_at back to the text action.
    action->setData(static_cast<int>(i));
    if (in_toolbar) {
      toolbar_.push_back(action);
      // shown_can_run is left empty, which equals neither true nor false, so the first
      // update_state sets the entry in either case.
      icons_.push_back({action, icon, disabled, plain_tooltip(name)});
    }
  }

  const auto separator = [this] {
    auto* action = new QAction;
    action->setSeparator(true);
    menu_.push_back(action);
    toolbar_.push_back(action);
  };
  separator();
  accept_all_ = add_fixed("Accept All", "done-all");
  QObject::connect(accept_all_, &QAction::triggered, accept_all_, [this] { accept_all_results(); });
  reject_all_ = add_fixed("Reject All", "remove-done");
  QObject::connect(reject_all_, &QAction::triggered, reject_all_, [this] { reject_all_results(); });
  separator();
  new_action_ = add_fixed("New Action\u2026", "action-add");
  QObject::connect(new_action_, &QAction::triggered, new_action_,
                   [this] { open_new_action_dialog(); });
  edit_actions_ = add_fixed("Edit Actions\u2026", "actions");
  QObject::connect(edit_actions_, &QAction::triggered, edit_actions_,
                   [this] { open_actions_edit_dialog(); });

  // The state is set before the signal, so that owners add entries that are already enabled or
  // disabled correctly.
  update_state();
  actions_rebuilt();
}

void text_actions_actions::update_state() {
  ai_text_document* doc = assistant_text_document(manager_.selected_loaded_document());
  // This cached answer is also what the run handlers and the context menu rows go by; without an
  // assistant text document it is false.
  has_selection_ = doc && doc->text_doc().has_selection();
  const auto& actions = list_.actions();
  for (icon_record& record : icons_) {
    const int at = record.action->data().toInt();
    const bool insert = at >= 0 && static_cast<std::size_t>(at) < actions.size() &&
                        actions[static_cast<std::size_t>(at)]->type() == action_type::insert;
    // With no selection an insert gives true and any other type false; once text is selected both
    // give true.
    const bool can_run = insert || has_selection_;
    // Every change of an entry lays its tool bar out again: a keystroke mostly changes none.
    if (record.shown_can_run == can_run) continue;
    record.shown_can_run = can_run;
    record.action->setEnabled(can_run);
    record.action->setIcon(can_run ? record.icon : record.disabled_icon);
    record.action->setToolTip(can_run ? record.tooltip
                                      : QObject::tr("Select text to run this action"));
  }
  const bool results = doc && doc->text_doc().has_action_results();
  if (accept_all_) accept_all_->setEnabled(results);
  if (reject_all_) reject_all_->setEnabled(results);
}

void text_actions_actions::on_loaded_document_changed(document* doc) {
  // The old document is let go first, so that one without an ai_text_document behind it leaves no
  // connection at all.
  selection_changed_.disconnect();
  popup_added_.disconnect();
  popup_removed_.disconnect();
  if (ai_text_document* text = assistant_text_document(doc)) {
    text::text_document& td = text->text_doc();
    selection_changed_ = td.selection_changed.connect([this] { update_state(); });
    // Popups count here because Accept All and Reject All depend on whether the document has
    // action results.
    popup_added_ = td.popup_added.connect([this](text::text_popup*) { update_state(); });
    popup_removed_ = td.popup_removed.connect([this](text::text_popup*) { update_state(); });
  }
  update_state();
}

// The menu borrows the same QActions that the tool bar shows, so an entry disabled there is
// disabled here too.
void text_actions_actions::add_main_menu_actions(QMenu* menu) {
  for (QAction* action : menu_)
    menu->addAction(action);
}

void text_actions_actions::add_toolbar_actions(QToolBar* toolbar) {
  for (QAction* action : toolbar_) {
    toolbar->addAction(action);
    if (action->isSeparator()) continue;
    // The button is pinned to the size it asks for now, so the tool bar's layout cannot stretch or
    // squeeze it.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
      button->setFixedSize(button->sizeHint());
  }
}

// The rows need both the editor's own menu and an agent; otherwise the menu gets just the four
// fixed entries.
void text_actions_actions::add_context_menu_actions(QMenu* menu, text::text_agent* agent) {
  auto* context_menu = qobject_cast<text_document_context_menu*>(menu);
  if (context_menu && agent) {
    for (const auto& owned : list_.actions()) {
      text_action* a = owned.get();
      // The row belongs to the menu and goes with it, so a rebuild of menu_ leaves an open menu's
      // rows alone.
      auto* item = new QWidgetAction(menu);
      if (a->icon()) item->setIcon(load_icon(*a->icon()));
      item->setText(QString::fromStdU16String(a->name()));
      if (!a->shortcut().empty()) item->setShortcut(key_sequence_of(a->shortcut()));
      // Set once, when the menu is filled; update_state does not reach these rows.
      item->setEnabled(a->type() == action_type::insert || has_selection_);
      auto* row = new text_action_menu_widget(item, *context_menu, nullptr);
      item->setDefaultWidget(row);
      menu->addAction(item);
      // The menu lives no longer than its editor's agent; the list may change while it is
      // open, so a row finds its action again before it uses it.
      row->activated.connect([this, menu, agent, a] {
        menu->close();
        if (!in_list(a)) return;
        agent->start_action(a->prompt(), a->type(), text_action_doc_access(a->access_mode()),
                            text_action_uses_chat_context(a->access_mode()));
      });
      row->edit_requested.connect([this, menu, a] {
        menu->close();
        if (in_list(a)) open_edit_action_dialog(a);
      });
      row->delete_requested.connect([this, menu, a] {
        menu->close();
        if (in_list(a)) open_delete_action_dialog(a);
      });
    }
  }
  menu->addSeparator();
  // These two are the shared actions, so they carry the state update_state gave them.
  menu->addAction(accept_all_);
  menu->addAction(reject_all_);
  menu->addSeparator();
  // This and the next entry are the menu's own, as their handlers have to close this menu before a
  // dialog opens.
  QAction* add =
      menu->addAction(load_icon(QStringLiteral("action-add")), QObject::tr("New Action\u2026"));
  QObject::connect(add, &QAction::triggered, menu, [this, menu] {
    menu->close();
    open_new_action_dialog();
  });
  QAction* edit =
      menu->addAction(load_icon(QStringLiteral("actions")), QObject::tr("Edit Actions\u2026"));
  QObject::connect(edit, &QAction::triggered, menu, [this, menu] {
    menu->close();
    open_actions_edit_dialog();
  });
}

text_action* text_actions_actions::action_at(const QAction* action) const {
  if (!action) return nullptr;
  // Only tool bar actions have a record. Fixed entries and separators stop here, before their
  // unset data is read.
  const auto known = std::ranges::find(icons_, action, &icon_record::action);
  if (known == icons_.end()) return nullptr;
  bool ok = false;
  const int at = action->data().toInt(&ok);
  const auto& actions = list_.actions();
  // The index may be older than the list: with 3 actions left, a stored 3 yields null.
  if (!ok || at < 0 || static_cast<std::size_t>(at) >= actions.size()) return nullptr;
  return actions[static_cast<std::size_t>(at)].get();
}

// Only addresses are compared, so a pointer to an action that has since been deleted may be passed
// in.
bool text_actions_actions::in_list(const text_action* action) const {
  return std::ranges::any_of(list_.actions(),
                             [action](const auto& a) { return a.get() == action; });
}

void text_actions_actions::show_context_menu_for(QAction* action, const QPoint& global_pos) {
  text_action* target = action_at(action);
  if (!target) return;
  enum class choice { none, edit, remove, hide };
  // Kept outside the block, because the QActions it is worked out from die with the menu.
  choice chosen = choice::none;
  {
    QMenu menu;
    QAction* edit =
        menu.addAction(load_icon(QStringLiteral("edit-16")), QObject::tr("Edit Action\u2026"));
    QAction* remove =
        menu.addAction(load_icon(QStringLiteral("delete-trash")), QObject::tr("Delete Action"));
    QAction* hide =
        menu.addAction(load_icon(QStringLiteral("hide-16")), QObject::tr("Hide Action"));
    // Null when the menu is dismissed, which matches no entry and leaves the choice at none.
    const QAction* picked = menu.exec(global_pos);
    chosen = picked == edit     ? choice::edit
             : picked == remove ? choice::remove
             : picked == hide   ? choice::hide
                                : choice::none;
  }
  // The dialog opens once the menu is gone, so that it never takes the menu as its parent;
  // the nested loop may also have changed the list.
  if (chosen == choice::none || !in_list(target)) return;
  if (chosen == choice::edit) {
    open_edit_action_dialog(target);
  } else if (chosen == choice::remove) {
    open_delete_action_dialog(target);
  } else {
    // Hiding changes a copy of the action's info and hands it to the update dialog; the list is
    // not touched here.
    text_action_info info = target->info();
    info.display_in_toolbar = false;
    open_update_action_dialog(target, info);
  }
}

void text_actions_actions::accept_all_results() {
  if (ai_text_document* doc = assistant_text_document(manager_.selected_loaded_document()))
    doc->text_doc().accept_all();
}

void text_actions_actions::reject_all_results() {
  if (ai_text_document* doc = assistant_text_document(manager_.selected_loaded_document()))
    doc->text_doc().reject_all();
}

// Asks the document itself, so the answer does not depend on when update_state last ran.
bool text_actions_actions::can_run_actions() const {
  ai_text_document* doc = assistant_text_document(manager_.selected_loaded_document());
  return doc && doc->text_doc().has_selection();
}

void text_actions_actions::show_dialog(std::unique_ptr<dialog> made) {
  dialog* shown = made.get();
  // Moving the pointer leaves the dialog where it is, so shown stays valid.
  dialogs_.push_back(std::move(made));
  // Never deleted inside its own signal: it leaves this object and deletes itself later.
  shown->finished.connect([this, shown](int) {
    const auto it = std::ranges::find(dialogs_, shown, &std::unique_ptr<dialog>::get);
    if (it == dialogs_.end()) return;
    // Once released, the entry is empty and erasing it does not destroy the dialog. A second
    // finished signal would find no entry and return above.
    it->release();
    dialogs_.erase(it);
    shown->delete_later();
  });
  shown->show();
}

void text_actions_actions::open_new_action_dialog() {
  show_dialog(std::make_unique<new_action_dialog>(list_, dialog_parent()));
}

void text_actions_actions::open_actions_edit_dialog() {
  show_dialog(std::make_unique<actions_edit_dialog>(list_, dialog_parent()));
}

// The dialog gets a bare pointer, so the callers above check in_list right before this call.
void text_actions_actions::open_edit_action_dialog(text_action* action) {
  show_dialog(std::make_unique<edit_action_dialog>(list_, action, dialog_parent()));
}

void text_actions_actions::open_delete_action_dialog(text_action* action) {
  show_dialog(std::make_unique<delete_action_dialog>(list_, action, dialog_parent()));
}

// The action is the one to change, and info holds the values proposed for it.
void text_actions_actions::open_update_action_dialog(text_action* action,
                                                     const text_action_info& info) {
  show_dialog(std::make_unique<update_action_dialog>(list_, action, info, dialog_parent()));
}

}  // namespace varnex::ui
