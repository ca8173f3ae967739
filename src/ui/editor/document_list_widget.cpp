/*
 * Keeps the row of tabs, the stack of pages and the manager's list of documents in step. A manager
 * signal adds, removes or selects a tab and its page here; a click, close or drag in the tab bar
 * comes back as an index, which order_ turns into a document for the manager. order_ must
 * therefore match the tab bar position by position, while widgets_ holds each document's page and
 * connections. The find panel floats over the shown page and is bound to the manager's loaded
 * document.
 */
#include "ui/editor/document_list_widget.h"

#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "documents/find_target.h"
#include "ui/editor/document_tab_bar.h"
#include "ui/editor/find_panel_widget.h"
#include "ui/ui_application.h"

namespace varnex::ui {
namespace {

QString tab_text(const wstring& name) {
  return name.empty() ? QWidget::tr("Untitled") : QString::fromStdU16String(name);
}

}  // namespace

document_list_widget::document_list_widget(application& app, multi_document_manager& manager,
                                           QWidget* parent)
    : QWidget(parent),
      app_(app),
      manager_(manager),
      tab_bar_(new document_tab_bar(this)),
      stack_(new QStackedWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tab_bar_, 0);
  layout->addWidget(stack_, 1);

  added_ = manager_.document_added.connect([this](document* doc) { on_document_added(doc); });
  removed_ = manager_.document_removed.connect([this](document* doc) { on_document_removed(doc); });
  selected_ = manager_.after_document_selected.connect([this] { on_document_selected(); });
  loaded_ = manager_.selected_loaded_document_changed.connect(
      [this](document* doc) { on_loaded_document_changed(doc); });

  connect(tab_bar_, &document_tab_bar::current_changed, this,
          [this](int i) { on_current_tab_changed(i); });
  connect(tab_bar_, &document_tab_bar::tab_close_requested, this, [this](int i) {
    if (i >= 0 && i < static_cast<int>(order_.size())) manager_.close_document(order_[i], false);
  });
  connect(tab_bar_, &document_tab_bar::tab_moved, this,
          [this](int from, int to) { on_tab_moved(from, to); });
  connect(tab_bar_, &document_tab_bar::close_all_requested, this,
          [this] { manager_.close_all({}); });

  // Documents already open sent their signal before the connections above existed, so they are
  // added by hand, followed by the selection and the loaded document, which both rely on the tabs
  // being there.
  for (const auto& doc : manager_.documents())
    on_document_added(doc.get());
  on_document_selected();
  on_loaded_document_changed(manager_.selected_loaded_document());
}

// Ends the manager's signals before the lists they use are gone; clearing widgets_ ends the
// per-document connections. The pages are not deleted here, since they are Qt children of stack_
// and go with it.
document_list_widget::~document_list_widget() {
  added_.disconnect();
  removed_.disconnect();
  selected_.disconnect();
  loaded_.disconnect();
  widgets_.clear();
}

// The result is both an index into order_ and a tab index. It is -1 for null or for a document
// that has no tab.
int document_list_widget::position_of(const document* doc) const {
  const auto it = std::find(order_.begin(), order_.end(), doc);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

QWidget* document_list_widget::widget_of(document* doc) const {
  const auto it = widgets_.find(doc);
  return it == widgets_.end() ? nullptr : it->second.widget;
}

// Adding a document twice is harmless: the second call returns before it makes a page.
void document_list_widget::on_document_added(document* doc) {
  if (widgets_.contains(doc)) return;
  QWidget* widget = static_cast<ui_application&>(app_).create_document_widget(*doc);
  // A document of a kind without a widget still gets its tab, over an empty page.
  if (!widget) widget = new QWidget;
  document_widget_info& info = widgets_[doc];
  info.widget = widget;
  // The slots capture the document and look up its position at each call, because a drag or a
  // removal shifts indices and a captured one would go stale.
  info.name_changed = doc->name_changed.connect([this, doc](const wstring& name) {
    if (const int i = position_of(doc); i >= 0) tab_bar_->set_tab_text(i, tab_text(name));
  });
  info.modified_changed = doc->modified_changed.connect([this, doc](bool modified) {
    if (const int i = position_of(doc); i >= 0) tab_bar_->set_tab_modified(i, modified);
  });
  order_.push_back(doc);
  stack_->addWidget(widget);
  // This comes last: the first tab becomes current inside add_tab, and on_current_tab_changed then
  // looks up order_[0] and its page, which must both exist by then.
  tab_bar_->add_tab(tab_text(doc->name()));
}

// Erasing the map entry ends the document's name and modified connections, so the page pointer is
// copied out first. order_ is shortened before remove_tab, because that call emits current_changed
// with an index into the shortened list. With A, B, C open and C current, removing C makes index 1
// current, and on_current_tab_changed selects B. With no tab left the index is -1 and is ignored.
void document_list_widget::on_document_removed(document* doc) {
  const int i = position_of(doc);
  const auto it = widgets_.find(doc);
  if (i < 0 || it == widgets_.end()) return;
  QWidget* widget = it->second.widget;
  stack_->removeWidget(widget);
  order_.erase(order_.begin() + i);
  widgets_.erase(it);
  tab_bar_->remove_tab(i);
  delete widget;
}

// updating_ is set around set_current_index so that the current_changed it emits isn't sent back
// to the manager as a new selection. With nothing selected, the tabs and page stay as they are.
void document_list_widget::on_document_selected() {
  document* doc = manager_.selected_document();
  const int i = position_of(doc);
  if (!doc || i < 0) return;
  updating_ = true;
  tab_bar_->set_current_index(i);
  updating_ = false;
  stack_->setCurrentWidget(widget_of(doc));
}

void document_list_widget::on_current_tab_changed(int index) {
  if (updating_ || index < 0 || index >= static_cast<int>(order_.size())) return;
  document* doc = order_[index];
  stack_->setCurrentWidget(widget_of(doc));
  manager_.set_selected_document(doc);
}

// After the erase, `to` is the document's final index, as in the tab bar's own move. For A B C D,
// moving 0 to 2 gives B C D and then B C A D. Both indices must be in range; they aren't checked
// here.
void document_list_widget::on_tab_moved(int from, int to) {
  document* doc = order_[from];
  order_.erase(order_.begin() + from);
  order_.insert(order_.begin() + to, doc);
  // The tabs and the open documents keep one order, so closing a tab selects its neighbour on
  // screen.
  manager_.move_document(doc, static_cast<std::size_t>(to));
}

// Until a panel exists, only the first request is watched for. Afterwards the panel gets the new
// target, or null for a document that can't be searched. When no document is loaded, the target
// goes first, which clears the old matches, and the panel is hidden after it.
void document_list_widget::on_loaded_document_changed(document* doc) {
  if (!find_panel_)
    return watch_first_find_request(doc ? dynamic_cast<find_target*>(doc) : nullptr);
  if (!doc) {
    find_panel_->set_find_target(nullptr);
    find_panel_->hide();
  } else {
    find_panel_->set_find_target(dynamic_cast<find_target*>(doc));
  }
  update_find_panel_pos();
}

// The panel is made at the first request: most sessions never search, and the start would
// build its fields and buttons for nothing.
void document_list_widget::watch_first_find_request(find_target* target) {
  first_find_.disconnect();
  first_replace_.disconnect();
  if (!target) return;
  // make_find_panel ends both of these connections and binds the panel to the target, so the
  // request in hand is passed on directly; later ones reach the panel through its own connections.
  first_find_ = target->find_requested.connect(
      [this, target](const wstring& text) { make_find_panel(target)->on_find_requested(text); });
  first_replace_ = target->replace_requested.connect(
      [this, target](const wstring& text) { make_find_panel(target)->on_replace_requested(text); });
}

find_panel_widget* document_list_widget::make_find_panel(find_target* target) {
  first_find_.disconnect();
  first_replace_.disconnect();
  find_panel_ = new find_panel_widget(this);
  // Connected before any request shows the panel, so that its first appearance is already placed.
  // The panel is a child of this widget, so these two connections can't outlive it.
  find_panel_->shown.connect([this] { update_find_panel_pos(); });
  find_panel_->close_requested.connect([this] { hide_find_panel(); });
  find_panel_->set_find_target(target);
  return find_panel_;
}

void document_list_widget::hide_find_panel() {
  if (!find_panel_) return;
  find_panel_->hide();
  if (QWidget* current = stack_->currentWidget()) current->setFocus(Qt::OtherFocusReason);
}

// Puts the panel at the page's top right corner, clear of a vertical scroll bar. With the corner
// at (800, 30), a panel 300 wide, a scroll bar of 16 and spacings of 6, it goes to x = 800 - 300 -
// 16 - 6 = 478 and y = 36.
void document_list_widget::update_find_panel_pos() {
  QWidget* shown = stack_->currentWidget();
  // A hidden panel is placed when it shows: sizing it at every resize of the window is wasted.
  if (!shown || !find_panel_ || find_panel_->isHidden()) return;
  find_panel_->adjustSize();
  const int h = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  const int v = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
  const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QPoint corner = shown->mapTo(this, QPoint(shown->width(), 0));
  find_panel_->move(corner.x() - find_panel_->width() - s - h, corner.y() + v);
}

// The panel is in no layout, so it has to be moved by hand when the width changes.
void document_list_widget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update_find_panel_pos();
}

}  // namespace varnex::ui
