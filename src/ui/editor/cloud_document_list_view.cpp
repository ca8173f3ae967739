/*
 * Turns mouse input over a list row into commands on that row's document. A move records in the
 * delegate which row and button lie under the pointer, a press notes the hovered button as
 * pressed, and a release runs the command only when it lands on the same button of the same row.
 * The delegate holds this state because it paints from it, so a change made here is followed by a
 * viewport update. viewportEvent is the way in for the buttons, and it passes to QListView what
 * they do not consume.
 */
#include "ui/editor/cloud_document_list_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QToolTip>
#include <array>

#include "ui/auto_hide_scrollbars.h"
#include "ui/editor/cloud_document_list_model.h"
#include "ui/editor/document_list_delegate.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

// Looked up under the context "QListView", so translations must be filed under that name to be
// found.
QString translated(const char* text) {
  return QCoreApplication::translate("QListView", text);
}

// Indexed by the number button_at returns, so the order must match
// document_list_delegate::button_rects.
constexpr std::array<const char*, 3> button_tips = {"Rename", "Download", "Delete"};

// The button of the row whose square holds the point, in the order edit, download, delete.
int button_at(const QRect& row, const QPoint& pos) {
  const auto rects = document_list_delegate::button_rects(row);
  for (int b = 0; b < 3; ++b)
    if (rects[static_cast<std::size_t>(b)].contains(pos)) return b;
  // The squares are 20 wide and 24 apart, so a point in the 4 pixels between two of them also
  // gives -1.
  return -1;
}

// An entry holds the row its button was pressed on, or -1. The lowest filled entry gives the
// button number.
int pressed_button(const document_list_delegate& d) {
  for (int b = 0; b < 3; ++b)
    if (d.pressed_button_rows[static_cast<std::size_t>(b)] != -1) return b;
  return -1;
}

}  // namespace

cloud_document_list_view::cloud_document_list_view() {
  setFrameShape(QFrame::NoFrame);
  // Leaves the double click free for other use. The rename button and the menu call edit()
  // themselves.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Lets Qt measure one row and use its size for the others, so the delegate's sizeHint must not
  // vary from row to row.
  setUniformItemSizes(true);
  // Without tracking, Qt sends moves only while a mouse button is held, and hovering would show no
  // buttons.
  setMouseTracking(true);
  install_auto_hide_scrollbars(this);
  delegate_ = std::make_unique<document_list_delegate>(this, load_icon("document-edit-16"),
                                                       load_icon("document-download-16"),
                                                       load_icon("document-delete-16"));
  setItemDelegate(delegate_.get());
}

// The base forgets the delegate first, so nothing paints with it while it goes.
cloud_document_list_view::~cloud_document_list_view() {
  setItemDelegate(nullptr);
}

// For another kind of model the cast gives null: the rows still show, but the buttons do nothing
// and there is no context menu.
void cloud_document_list_view::setModel(QAbstractItemModel* model) {
  QListView::setModel(model);
  model_ = dynamic_cast<cloud_document_list_model*>(model);
}

QModelIndex cloud_document_list_view::item_index_at(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  return index.isValid() && index.model() ? index : QModelIndex();
}

// edit() opens the delegate's editor over the row. The new name reaches the model when that editor
// commits.
void cloud_document_list_view::on_edit_icon_clicked(int row) {
  if (model_) edit(model_->index(row, 0));
}

void cloud_document_list_view::on_download_icon_clicked(int row) {
  if (model_) download_requested(model_->document_at_row(row));
}

void cloud_document_list_view::on_remove_icon_clicked(int row) {
  if (model_) remove_requested(model_->document_at_row(row));
}

// Works out the whole hover state afresh from the point. On the download button of row 4 it is row
// 4 with buttons {-1, 4, -1}; over the name of row 4 it is row 4 with three times -1.
bool cloud_document_list_view::on_mouse_move(const QPoint& pos) {
  document_list_delegate& d = *delegate_;
  int hovered = -1;
  std::array<int, 3> buttons{-1, -1, -1};
  if (const QModelIndex index = item_index_at(pos); index.isValid()) {
    hovered = index.row();
    if (const int b = button_at(visualRect(index), pos); b >= 0)
      buttons[static_cast<std::size_t>(b)] = hovered;
  }
  if (hovered != d.hovered_row || buttons != d.hovered_button_rows) {
    d.hovered_row = hovered;
    d.hovered_button_rows = buttons;
    viewport()->update();
  }
  return false;
}

// Relies on the button found by the last move and uses the point only to check that the row is
// still the hovered one. If the list has scrolled under a still pointer the rows differ, and the
// press goes to QListView as a plain click.
bool cloud_document_list_view::on_mouse_press(const QPoint& pos) {
  document_list_delegate& d = *delegate_;
  const QModelIndex index = item_index_at(pos);
  if (d.hovered_row == -1 || !index.isValid() || index.row() != d.hovered_row) return false;
  for (std::size_t b = 0; b < 3; ++b) {
    // hovered_row is not -1 here, so an entry that is -1 cannot match.
    if (d.hovered_button_rows[b] != d.hovered_row) continue;
    d.pressed_button_rows[b] = d.hovered_row;
    viewport()->update();
    return true;
  }
  return false;
}

// Sliding off a button cancels it. Press download on row 2 and release over delete on row 2:
// pressed is 1, button_at gives 2, and nothing runs.
bool cloud_document_list_view::on_mouse_release(const QPoint& pos) {
  document_list_delegate& d = *delegate_;
  const int pressed = pressed_button(d);
  if (pressed < 0) return false;
  const int pressed_row = d.pressed_button_rows[static_cast<std::size_t>(pressed)];
  // Cleared before the command runs, so the pressed look does not outlast the release. The row is
  // copied first because this wipes it.
  clear_pressed();
  const QModelIndex index = item_index_at(pos);
  // True even when nothing runs: QListView did not get the press, so it must not get the release
  // alone.
  if (!index.isValid() || index.row() != pressed_row) return true;
  if (button_at(visualRect(index), pos) != pressed) return true;
  switch (pressed) {
    case document_list_delegate::edit_button:
      on_edit_icon_clicked(pressed_row);
      break;
    case document_list_delegate::download_button:
      on_download_icon_clicked(pressed_row);
      break;
    case document_list_delegate::delete_button:
      on_remove_icon_clicked(pressed_row);
      break;
  }
  return true;
}

void cloud_document_list_view::clear_pressed() {
  delegate_->pressed_button_rows = {-1, -1, -1};
  viewport()->update();
}

bool cloud_document_list_view::viewportEvent(QEvent* event) {
  // The scroll bars send events before the delegate exists.
  if (!delegate_) return QListView::viewportEvent(event);
  document_list_delegate& d = *delegate_;
  switch (event->type()) {
    case QEvent::MouseMove:
      if (auto* e = dynamic_cast<QMouseEvent*>(event)) on_mouse_move(e->position().toPoint());
      break;
    case QEvent::MouseButtonPress:
      if (auto* e = dynamic_cast<QMouseEvent*>(event);
          e && e->button() == Qt::LeftButton && on_mouse_press(e->position().toPoint()))
        return true;
      break;
    case QEvent::MouseButtonRelease:
      if (auto* e = dynamic_cast<QMouseEvent*>(event)) {
        if (e->button() == Qt::LeftButton) {
          if (on_mouse_release(e->position().toPoint())) return true;
        } else if (pressed_button(d) >= 0) {
          // Releasing another mouse button during a press drops the press without running its
          // command.
          clear_pressed();
        }
      }
      break;
    case QEvent::Leave:
      // No more moves come once the pointer has left, so the hover must be dropped here.
      if (d.hovered_row != -1 || d.hovered_button_rows != std::array<int, 3>{-1, -1, -1}) {
        d.hovered_row = -1;
        d.hovered_button_rows = {-1, -1, -1};
        viewport()->update();
      }
      break;
    case QEvent::ToolTip:
      if (auto* e = dynamic_cast<QHelpEvent*>(event)) {
        if (const QModelIndex index = item_index_at(e->pos()); index.isValid()) {
          if (const int b = button_at(visualRect(index), e->pos()); b >= 0) {
            QToolTip::showText(e->globalPos(), translated(button_tips[static_cast<std::size_t>(b)]),
                               this);
            return true;
          }
        }
        // Empty text hides a button's tip that is still showing. The event then goes on to
        // QListView.
        QToolTip::showText(QPoint(), QString(), nullptr);
      }
      break;
    default:
      break;
  }
  return QListView::viewportEvent(event);
}

std::unique_ptr<QMenu> cloud_document_list_view::make_context_menu(const QPoint& viewport_pos) {
  const QModelIndex index = item_index_at(viewport_pos);
  if (!index.isValid() || !model_) return nullptr;
  const cloud_document_list_item* it = model_->document_at_row(index.row());
  // The document may leave the list while the menu is open.
  const auto listed = [this, it] { return model_ && model_->row_for_document_ptr(it) >= 0; };
  auto menu = std::make_unique<QMenu>(this);
  QAction* download = menu->addAction(load_icon("document-download-16"), translated("Download"));
  connect(download, &QAction::triggered, this, [this, it, listed] {
    if (listed()) download_requested(it);
  });
  QAction* rename = menu->addAction(load_icon("document-edit-16"), translated("Rename"));
  // A persistent index follows its row when other rows come or go, and turns invalid when its own
  // row is removed.
  connect(rename, &QAction::triggered, this, [this, at = QPersistentModelIndex(index)] {
    if (at.isValid()) edit(at);
  });
  menu->addSeparator();
  QAction* remove = menu->addAction(load_icon("document-delete-16"), translated("Delete"));
  connect(remove, &QAction::triggered, this, [this, it, listed] {
    if (listed()) remove_requested(it);
  });
  return menu;
}

void cloud_document_list_view::contextMenuEvent(QContextMenuEvent* event) {
  // exec runs its own event loop until the menu closes, so the list can change meanwhile. The menu
  // is deleted when it returns.
  if (auto menu = make_context_menu(event->pos())) menu->exec(event->globalPos());
}

}  // namespace varnex::ui
