/*
 * Ties the editor view of one document to the font, the action list and the search state around
 * it. The constructor builds the view and connects three signals, which refresh the highlights,
 * the font or the shortcuts. A shortcut goes to the document's text agent, while find, replace and
 * Escape keys that the view leaves unhandled become requests on the document. The document, menu
 * sources and font are held by reference and must outlive the widget.
 */
#include "ui/editor/text_document_widget.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "actions/text_action_list.h"
#include "agent/text_agent.h"
#include "core/log/log.h"
#include "documents/ai_text_document.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/text_action_menu_source.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/editor/text_document_view.h"
#include "ui/font_model.h"

namespace varnex::ui {

text_document_widget::text_document_widget(ai_text_document& doc,
                                           document_edit_actions& edit_actions,
                                           text_action_menu_source& text_actions, font_model& font)
    : document_widget(&doc, nullptr),
      document_(doc),
      edit_actions_(edit_actions),
      text_actions_(text_actions),
      font_(font),
      view_(new text_document_view(doc.text_doc())) {
  view_->setParent(this);
  apply_font();
  setFocusProxy(view_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);

  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { show_context_menu(p); });
  find_results_ = document_.search_changed.connect([this] { view_->update_extra_selections(); });
  font_changed_ = font_.changed.connect([this] { apply_font(); });
  actions_changed_ =
      text_actions_.action_list().changed.connect([this] { rebuild_shortcut_actions(); });
  // The signal reports later changes only, so the first set is built by hand.
  rebuild_shortcut_actions();
}

// The slots use the view, which the base destructor deletes as a child, so they are cut off first.
text_document_widget::~text_document_widget() {
  actions_changed_.disconnect();
  font_changed_.disconnect();
  find_results_.disconnect();
}

void text_document_widget::apply_font() {
  view_->setFont(font_.font());
  // Whole-program tests see that every open editor follows the font through the log.
  VARNEX_LOG_DEBUG("ui.editor", "Editor font: {} {}pt", view_->font().family().toStdString(),
                   view_->font().pointSize());
}

void text_document_widget::show_context_menu(const QPoint&) {
  auto* menu = new text_document_context_menu(view_);
  edit_actions_.add_context_menu_actions(menu);
  menu->addSeparator();
  text_actions_.add_context_menu_actions(menu, &document_.text_agent());
  // popup() returns while the menu is still open, so the menu lives on the heap and deletes itself
  // on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(QCursor::pos());
}

void text_document_widget::rebuild_shortcut_actions() {
  // The loop runs over a copy of the list, so removing inside it is fine. It deletes each action
  // on this widget, including one that other code might have added.
  for (QAction* a : actions()) {
    removeAction(a);
    delete a;
  }
  for (const auto& action : text_actions_.action_list().actions()) {
    if (action->shortcut().empty()) continue;
    auto* shortcut = new QAction(QString::fromStdU16String(action->name()), this);
    shortcut->setShortcut(QKeySequence::fromString(QString::fromStdU16String(action->shortcut()),
                                                   QKeySequence::PortableText));
    // The focus sits in the child view, so children must count; an editor elsewhere in the window
    // does not react.
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A copy: the shortcut runs what the action was when the list last changed.
    const text_action_info info = action->info();
    connect(shortcut, &QAction::triggered, this, [this, info] {
      // Never on an empty selection, inserts included: only the menus run those at the caret.
      if (!document_.text_doc().has_selection()) return;
      document_.text_agent().start_action(info.prompt, info.type,
                                          text_action_doc_access(info.access_mode),
                                          text_action_uses_chat_context(info.access_mode));
    });
    // A shortcut works only once its action belongs to a widget.
    addAction(shortcut);
  }
}

void text_document_widget::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Find)) {
    document_.find_requested(view_->selected_text());
    return;
  }
  // The standard Replace key differs between platforms, so Ctrl+H is tested by itself, with no
  // other modifier held.
  if ((event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_H) ||
      event->matches(QKeySequence::Replace)) {
    document_.replace_requested(view_->selected_text());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    document_.close_requested();
    return;
  }
  // The base handler lets an unused key go on to the parent widget; the returns above end its
  // journey here.
  QWidget::keyPressEvent(event);
}

}  // namespace varnex::ui
