/*
 * Builds a two-pane editor: a framed list with its toolbar on the left and the caller's editor
 * widget on the right of one splitter. The constructor creates the whole widget tree and turns
 * each toolbar click into one of the object's signals, so the owner decides what Add, Remove and
 * the moves do to the list. Later calls change only the toolbar: they switch Remove on or off, or
 * insert further actions ahead of the trailing spacer.
 */
#include "ui/desktop/desktop_list_edit_layout_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/icon_loader.h"
#include "ui/list_widget.h"

namespace varnex::ui::desktop {
namespace {

// One of these stands at each end of the toolbar; both expand equally, which keeps the buttons
// between them centred.
QWidget* make_spacer() {
  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return spacer;
}

// The context has to be the one given to QT_TRANSLATE_NOOP below, or the lookup misses and the
// English source text is shown.
QString translated(const char* text) {
  return QCoreApplication::translate("QWidget", text);
}

}  // namespace

desktop_list_edit_layout_widget::desktop_list_edit_layout_widget(QWidget* editor)
    : list_edit_layout_widget(nullptr) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setHandleWidth(10);
  layout->addWidget(splitter);

  auto* container = new QWidget;
  container->setObjectName("listContainer");
  container->setBackgroundRole(QPalette::Base);
  container->setAutoFillBackground(true);
  container->setStyleSheet("QWidget#listContainer { border: 1px solid palette(mid); }");
  auto* container_layout = new QVBoxLayout(container);
  // The one pixel margin keeps the list and the toolbar from painting over the container's border.
  container_layout->setContentsMargins(1, 1, 1, 1);
  container_layout->setSpacing(0);

  list_ = new list_widget;
  list_->setFrameShape(QFrame::NoFrame);
  container_layout->addWidget(list_);

  toolbar_ = new QToolBar;
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setMovable(false);
  toolbar_->setBackgroundRole(QPalette::Window);
  toolbar_->setAutoFillBackground(true);
  toolbar_->setStyleSheet("QToolBar { border: none; border-top: 1px solid palette(mid); }");
  container_layout->addWidget(toolbar_);

  toolbar_->addWidget(make_spacer());
  // The signal is captured by reference, so it must live as long as this object, which is the
  // connection's context.
  const auto add_action = [this](const char* icon, const char* text,
                                 boost::signals2::signal<void()>& signal) {
    QAction* action = toolbar_->addAction(load_icon(icon), translated(text));
    connect(action, &QAction::triggered, this, [&signal] { signal(); });
    return action;
  };
  add_action("add", QT_TRANSLATE_NOOP("QWidget", "Add"), add_clicked);
  remove_action_ = add_action("remove", QT_TRANSLATE_NOOP("QWidget", "Remove"), remove_clicked);
  move_up_action_ = add_action("up", QT_TRANSLATE_NOOP("QWidget", "Move Up"), move_up_clicked);
  move_down_action_ =
      add_action("down", QT_TRANSLATE_NOOP("QWidget", "Move Down"), move_down_clicked);
  // The returned action marks the place before which extra actions are inserted.
  trailing_spacer_ = toolbar_->addWidget(make_spacer());

  splitter->addWidget(container);
  splitter->addWidget(editor);
  splitter->setCollapsible(0, false);
  splitter->setCollapsible(1, false);
}

QListWidget* desktop_list_edit_layout_widget::list() {
  return list_;
}

void desktop_list_edit_layout_widget::set_item_actions_enabled(bool on) {
  remove_action_->setEnabled(on);
}

void desktop_list_edit_layout_widget::add_extra_action(const QIcon& icon, const QString& text,
                                                       std::function<void()> function) {
  if (!extra_separator_added_) {
    toolbar_->insertSeparator(trailing_spacer_);
    extra_separator_added_ = true;
  }
  auto* action = new QAction(icon, text, toolbar_);
  connect(action, &QAction::triggered, this, [function = std::move(function)] {
    // An empty function leaves an action that can be clicked without effect.
    if (function) function();
  });
  toolbar_->insertAction(trailing_spacer_, action);
}

}  // namespace varnex::ui::desktop
