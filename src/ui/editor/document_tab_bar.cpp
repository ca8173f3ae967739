/*
 * Shows a row of tab widgets that scrolls sideways and reports what the user does with them as
 * indices. tabs_ and the layout hold the tabs in the same order, and current_ and drag_index_ are
 * positions in it that each removal or move must correct. An owner that keeps a parallel list has
 * to apply every add, remove and tab_moved to it in the same way. Clicks and drags begin in the
 * tab widgets; once a drag starts, the bar grabs the mouse and handles the moves itself.
 */
#include "ui/editor/document_tab_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/dock_widget.h"
#include "ui/editor/document_tab_widget.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

document_tab_bar::document_tab_bar(QWidget* parent)
    : QWidget(parent),
      scroll_(new QScrollArea),
      container_(new QWidget),
      layout_(new QHBoxLayout(container_)),
      toolbar_(new QToolBar) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  outer->addLayout(row);
  outer->addWidget(make_border_line(this));
  row->addWidget(scroll_, 1);
  row->addWidget(toolbar_, 0);

  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  container_->setAutoFillBackground(true);
  container_->setBackgroundRole(QPalette::Window);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The container takes the size its tabs ask for rather than the scroll area's width, so a long
  // row overflows and can be scrolled.
  layout_->setSizeConstraint(QLayout::SetFixedSize);
  // The stretch stays the last item: add_tab inserts at the old tab count, which is just in front
  // of it.
  layout_->addStretch();
  scroll_->setWidget(container_);

  toolbar_->setFloatable(false);
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 16));
  QAction* close_all = toolbar_->addAction(load_icon(QStringLiteral("playlist-remove")), QString());
  close_all->setToolTip(tr("Close All"));
  connect(close_all, &QAction::triggered, this, &document_tab_bar::close_all_requested);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The strip is as high as a tab, though the scroll area itself asks for no height.
  scroll_->setMinimumHeight(document_tab_widget(QString(), nullptr).sizeHint().height());
}

// The first tab becomes current at once, so current_changed(0) is emitted before this returns and
// the caller's own records must be ready by then.
int document_tab_bar::add_tab(const QString& title) {
  auto* tab = new document_tab_widget(title, container_);
  const int index = count();
  tabs_.append(tab);
  layout_->insertWidget(index, tab);
  connect_tab(tab);
  if (count() == 1) set_current_index(0);
  return index;
}

// Each slot captures the tab and looks up its index when it runs, since indices shift. A tab
// removed before a queued close arrives is no longer found, and the request is dropped.
void document_tab_bar::connect_tab(document_tab_widget* tab) {
  connect(tab, &document_tab_widget::activated, this, [this, tab] {
    if (const int i = static_cast<int>(tabs_.indexOf(tab)); i >= 0) set_current_index(i);
  });
  // The close may destroy the tab, whose button is still inside its click: the request is
  // handed on from a later turn of the event loop.
  connect(
      tab, &document_tab_widget::close_requested, this,
      [this, tab] {
        if (const int i = static_cast<int>(tabs_.indexOf(tab)); i >= 0) emit tab_close_requested(i);
      },
      Qt::QueuedConnection);
  connect(tab, &document_tab_widget::drag_started, this, [this, tab](QPoint) {
    if (drag_index_ >= 0) return;
    const int i = static_cast<int>(tabs_.indexOf(tab));
    if (i < 0) return;
    drag_index_ = i;
    // From here the moves and the release come to the bar instead of the tab that was pressed.
    grabMouse();
  });
}

// Setting the index that is already current does nothing, which ends the echo when a listener
// answers current_changed by selecting the same tab. An index outside the row leaves no tab
// selected but is still stored and emitted.
void document_tab_bar::set_current_index(int index) {
  if (index == current_) return;
  if (current_ >= 0 && current_ < count()) tabs_[current_]->set_selected(false);
  current_ = index;
  if (index >= 0 && index < count()) {
    tabs_[index]->set_selected(true);
    scroll_->ensureWidgetVisible(tabs_[index], 50, 50);
  }
  emit current_changed(index);
}

// The index must be valid. With A, B, C and B current, removing A moves current_ from 1 to 0,
// still B; removing B leaves it at 1, now C. Removing the last tab in the row while it is current
// steps back by one, down to -1 for an empty row. The signal is emitted even when the number is
// unchanged, as another tab may now stand there.
void document_tab_bar::remove_tab(int index) {
  document_tab_widget* tab = tabs_.takeAt(index);
  layout_->removeWidget(tab);
  delete tab;
  if (index < current_) --current_;
  if (current_ >= count()) current_ = count() - 1;
  // The drag goes on with the same tab; with the dragged tab itself it ends.
  if (index == drag_index_) {
    drag_index_ = -1;
    releaseMouse();
  } else if (index < drag_index_) {
    --drag_index_;
  }
  if (current_ >= 0) tabs_[current_]->set_selected(true);
  emit current_changed(current_);
}

void document_tab_bar::set_tab_text(int index, const QString& text) {
  tabs_[index]->set_title(text);
}

void document_tab_bar::set_tab_modified(int index, bool modified) {
  tabs_[index]->set_modified(modified);
}

int document_tab_bar::tab_index_at(const QPoint& pos) const {
  for (int i = 0; i < count(); ++i)
    if (tabs_[i]->geometry().contains(pos)) return i;
  return -1;
}

// The dragged tab moves as soon as the pointer is over another one, so the order is already final
// when the button is released. Where there is no tab under the pointer, nothing changes.
void document_tab_bar::mouseMoveEvent(QMouseEvent* event) {
  if (drag_index_ < 0) return QWidget::mouseMoveEvent(event);
  const int to = tab_index_at(container_->mapFrom(this, event->position().toPoint()));
  const int from = drag_index_;
  if (to < 0 || to == from) return;
  document_tab_widget* tab = tabs_.takeAt(from);
  tabs_.insert(to, tab);
  layout_->removeWidget(tab);
  layout_->insertWidget(to, tab);
  // The current tab stays the same, so only its index is corrected and current_changed isn't
  // emitted. Moving 0 to 2 takes a current 1 to 0; moving 3 to 1 takes a current 2 to 3.
  if (current_ == from)
    current_ = to;
  else if (from < current_ && current_ <= to)
    --current_;
  else if (to <= current_ && current_ < from)
    ++current_;
  drag_index_ = to;
  emit tab_moved(from, to);
}

void document_tab_bar::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_index_ < 0) return QWidget::mouseReleaseEvent(event);
  releaseMouse();
  drag_index_ = -1;
  QWidget::mouseReleaseEvent(event);
}

// The hidden scroll bar still holds the position and limits it to its range. A wheel step of -120
// raises the value by 120, which brings later tabs into view.
void document_tab_bar::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = scroll_->horizontalScrollBar();
  bar->setValue(bar->value() - event->angleDelta().y());
  event->accept();
}

}  // namespace varnex::ui
