/*
 * Builds three kinds of button bar, each around a single tool bar. A constructor first makes the
 * tool bar with add_toolbar and then fills it through add_button, which ties a button to one of
 * the bar's own signals. A click thus runs from the QAction through a lambda to whoever has
 * connected to that signal after construction.
 */
#include "ui/editor/text_action_widgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

// The bar's tool bar in a margin-free row; the bar owns it through the layout.
QToolBar* add_toolbar(QFrame* bar) {
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QToolBar();
  layout->addWidget(toolbar);
  return toolbar;
}

// The lambda keeps a reference to the signal, so the caller must pass one that lives as long as
// the bar, as the members passed below do. With the tool bar as context object, the connection
// ends when the tool bar is destroyed.
void add_button(QToolBar* toolbar, const QString& text, const QString& icon,
                boost::signals2::signal<void()>& signal) {
  QAction* action = toolbar->addAction(text);
  action->setIcon(load_icon(icon));
  QObject::connect(action, &QAction::triggered, toolbar, [&signal] { signal(); });
}

}  // namespace

text_action_widget::text_action_widget(QWidget* parent, text::text_action* action)
    : text_popup_widget(parent), action_(action), toolbar_(add_toolbar(this)) {
  toolbar_->addWidget(new QLabel(tr("Processing text...")));
  add_button(toolbar_, tr("Cancel"), "close", cancel_requested);
}

text_action_widget::~text_action_widget() = default;

insert_action_result_widget::insert_action_result_widget(QWidget* parent,
                                                         text::insert_action_result* result)
    : text_popup_widget(parent), result_(result), toolbar_(add_toolbar(this)) {
  add_button(toolbar_, tr("Accept"), "check", accept_requested);
  add_button(toolbar_, tr("Reject"), "close", reject_requested);
}

insert_action_result_widget::~insert_action_result_widget() = default;

rewrite_action_result_widget::rewrite_action_result_widget(QWidget* parent,
                                                           text::rewrite_action_result* result)
    : text_popup_widget(parent), result_(result), toolbar_(add_toolbar(this)) {
  add_button(toolbar_, tr("Accept all"), "done-all", accept_requested);
  add_button(toolbar_, tr("Reject all"), "remove-done", reject_requested);
}

rewrite_action_result_widget::~rewrite_action_result_widget() = default;

}  // namespace varnex::ui
