/*
 * Stacks a fixed toolbar over a border line; the caption goes into the toolbar first, and buttons
 * and actions follow in the order they are added.
 */
#include "ui/panel_header_widget.h"

#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/dock_widget.h"

namespace varnex::ui {

panel_header_widget::panel_header_widget(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(new QLabel(caption)), toolbar_(new QToolBar(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolbar_->setBackgroundRole(QPalette::AlternateBase);
  // The background role set above is painted only with auto-fill on.
  toolbar_->setAutoFillBackground(true);
  toolbar_->setFloatable(false);
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(24, 24));
  add_caption(toolbar_, caption_);
  layout->addWidget(toolbar_);
  layout->addWidget(make_border_line(this));
}

QString panel_header_widget::caption() const {
  return caption_->text();
}

void panel_header_widget::set_caption(const QString& caption) {
  caption_->setText(caption);
}

QToolButton* panel_header_widget::add_tool_button() {
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  button->setIconSize(toolbar_->iconSize());
  // The toolbar becomes the button's owner; the caller gets a plain pointer to set it up with.
  toolbar_->addWidget(button);
  return button;
}

void panel_header_widget::add_action(QAction* action) {
  // The toolbar does not take ownership of the action, so its owner must keep it alive.
  toolbar_->addAction(action);
}

}  // namespace varnex::ui
