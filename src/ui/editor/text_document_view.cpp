#include "ui/editor/text_document_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>

#include "text/insert_action_result.h"
#include "text/rewrite_action_result.h"
#include "text/text_action.h"
#include "ui/auto_hide_scrollbars.h"
#include "ui/editor/text_action_widgets.h"
#include "ui/editor/text_rewrite_widget.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

namespace {

const QColor running_action_color(255, 255, 0, 160);
const QColor insert_result_color(180, 230, 180, 120);
const QColor rewrite_result_color(200, 220, 240, 100);
const QColor rewrite_color(120, 210, 120, 160);
const QColor removal_color(220, 80, 80, 180);
const QColor shown_rewrite_color(70, 175, 90, 210);
const QColor shown_removal_color(205, 45, 45, 215);

constexpr int popup_gap = 5;
constexpr int narrow_margin = 50;
constexpr int wide_top_margin = 100;

QTextEdit::ExtraSelection highlight(QTextCursor cursor, const QColor& color) {
  QTextEdit::ExtraSelection selection;
  selection.cursor = std::move(cursor);
  selection.format.setBackground(QBrush(color));
  return selection;
}

}  // namespace

// The highlights of the shown lines, taking over those that Qt holds already: their cursors
// followed the edit, while a new cursor works out its place on the screen again, and when
// nothing changed Qt needs no new list at all. Qt tells highlights apart by anchor, position
// and format.
class text_document_view::highlight_list {
 public:
  highlight_list(QTextDocument* document, QList<QTextEdit::ExtraSelection> held)
      : document_(document), held_(std::move(held)) {
    for (qsizetype i = 0; i < held_.size(); ++i)
      unused_.insert(held_[i].cursor.anchor(), i);
  }

  void add(int anchor, int position, const QColor& color) {
    for (auto it = unused_.find(anchor); it != unused_.end() && it.key() == anchor; ++it) {
      const QTextEdit::ExtraSelection& kept = held_[it.value()];
      if (kept.cursor.position() != position || kept.format.background().color() != color)
        continue;
      list_.push_back(kept);
      unused_.erase(it);
      return;
    }
    made_new_ = true;
    QTextCursor c(document_);
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    list_.push_back(highlight(std::move(c), color));
  }

  // Whether the list differs from the one Qt holds.
  bool changed() const { return made_new_ || !unused_.isEmpty(); }
  QList<QTextEdit::ExtraSelection> take() { return std::move(list_); }

 private:
  QTextDocument* document_;
  QList<QTextEdit::ExtraSelection> held_;
  QMultiHash<int, qsizetype> unused_;
  QList<QTextEdit::ExtraSelection> list_;
  bool made_new_ = false;
};

text_document_view::content_margins text_document_view::margins_for_width(int width) {
  const int extra = width - static_cast<int>(max_content_width);
  if (extra < 0) return {narrow_margin, narrow_margin, narrow_margin};
  const int left = extra / 2 + narrow_margin;
  const int right = extra - extra / 2 + narrow_margin;
  return {left, right, left < wide_top_margin ? narrow_margin : wide_top_margin};
}

text_document_view::text_document_view(text::text_document& document)
    : text_document_view(document, make_qt_view_timer) {}

text_document_view::text_document_view(text::text_document& document,
                                       const view_timer_factory& timers)
    : base(&document, &document, &document), document_(document) {
  viewport()->installEventFilter(this);
  viewport()->setAttribute(Qt::WA_MouseTracking);
  show_timer_ = timers(this, [this] { on_show_timer(); });
  hide_timer_ = timers(this, [this] { on_hide_timer(); });

  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFrameStyle(0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  install_auto_hide_scrollbars(this);
  // The side margins belong to the text, the scroll bar does not.
  setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setCursor(Qt::ArrowCursor);
  QObject::connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
                   [this] { keep_last_line_reachable(); });
  // Highlights are made for the shown lines only and bars far off the screen wait outside the
  // viewport: scrolling brings in the others. The caret scrolls the text without a signal of
  // the scroll bar, so a change of the first shown line is looked for on each repaint.
  QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                   [this] { on_scrolled(); });
  QObject::connect(this, &QPlainTextEdit::updateRequest, this, [this] {
    if (firstVisibleBlock().blockNumber() != shown_top_) on_scrolled();
  });

  QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, this,
                   [this] { on_position_changed(); });
  popup_added_ = document_.popup_added.connect([this](text::text_popup* p) { on_popup_added(p); });
  popup_removed_ =
      document_.popup_removed.connect([this](text::text_popup* p) { on_popup_removed(p); });
  text_changed_ = document_.text_changed.connect([this] { on_text_changed(); });
  error_ = document_.error_occurred.connect([this](const wstring& text) { on_error(text); });

  update_content_margins();
  update_extra_selections();
}

text_document_view::~text_document_view() {
  error_.disconnect();
  text_changed_.disconnect();
  popup_removed_.disconnect();
  popup_added_.disconnect();
  // The widgets go with the widget tree; nothing may reach this half-destroyed view from them.
  popup_widgets_.clear();
  if (rewrite_tooltip_) rewrite_tooltip_->removeEventFilter(this);
  viewport()->removeEventFilter(this);
  show_timer_.reset();
  hide_timer_.reset();
}

wstring text_document_view::selected_text() const {
  const text::text_document::chars_type chars = document_.copy();
  return wstring(chars.begin(), chars.end());
}

// --- margins ---

int text_document_view::content_area_width() const {
  const QMargins m = viewportMargins();
  return viewport()->width() + m.left() + m.right();
}

text_document_view::content_margins text_document_view::current_margins() const {
  const QMargins m = viewportMargins();
  const int top = static_cast<int>(document()->documentMargin());
  return {m.left() + top, m.right() + top, top};
}

void text_document_view::update_content_margins() {
  const content_margins wanted = margins_for_width(content_area_width());
  if (wanted == current_margins()) return;
  // The plain layout knows one margin on all sides: it is the top margin, which scrolls with
  // the first line, and the viewport's own margins make up the rest of each side.
  if (document()->documentMargin() != wanted.top) document()->setDocumentMargin(wanted.top);
  setViewportMargins(wanted.left - wanted.top, 0, wanted.right - wanted.top, 0);
  viewport()->update();
}

void text_document_view::update_bottom_margin() {
  keep_last_line_reachable();
}

// The vertical range counts lines: with the last line as its end, that line scrolls up to the
// top of the viewport, leaving the viewport's height less one line below it.
void text_document_view::keep_last_line_reachable() {
  if (extending_range_) return;
  QScrollBar* bar = verticalScrollBar();
  const int last_line = std::max(0, document()->lineCount() - 1);
  if (bar->maximum() >= last_line) return;
  extending_range_ = true;
  bar->setRange(bar->minimum(), last_line);
  extending_range_ = false;
}

// The side margins lie outside the viewport: a click or wheel turn there acts on the text
// beside it, as it would over the viewport's own edge, and a drag started there goes on in the
// text. A hover there is beside the text and stays out of the viewport.
bool text_document_view::forward_from_side_margin(QEvent* event) {
  // What the viewport passes back up is its own, never forwarded again.
  if (forwarding_) return false;
  const QRect area = viewport()->geometry();
  const auto inside = [&](QPointF p) {
    const QPoint clamped(std::clamp(int(p.x()), area.left(), area.right()), int(p.y()));
    return QPointF(viewport()->mapFrom(this, clamped));
  };
  const auto forward = [&](QEvent& moved) {
    forwarding_ = true;
    QCoreApplication::sendEvent(viewport(), &moved);
    forwarding_ = false;
    event->setAccepted(moved.isAccepted());
    return true;
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const bool in_margin = !area.contains(e->position().toPoint());
      const bool press =
          e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
      if (press ? !in_margin : !margin_press_) return false;
      if (press) margin_press_ = true;
      if (e->type() == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton)
        margin_press_ = false;
      QMouseEvent moved(e->type(), inside(e->position()), e->globalPosition(), e->button(),
                        e->buttons(), e->modifiers(), e->pointingDevice());
      return forward(moved);
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      if (area.contains(e->position().toPoint())) return false;
      QWheelEvent moved(inside(e->position()), e->globalPosition(), e->pixelDelta(),
                        e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted(),
                        e->source(), e->pointingDevice());
      return forward(moved);
    }
    default:
      return false;
  }
}

bool text_document_view::event(QEvent* event) {
  if (forward_from_side_margin(event)) return true;
  return base::event(event);
}

void text_document_view::showEvent(QShowEvent* event) {
  update_content_margins();
  base::showEvent(event);
  update_bottom_margin();
  update_popup_widgets_pos();
  update_extra_selections();
}

void text_document_view::resizeEvent(QResizeEvent* event) {
  update_content_margins();
  base::resizeEvent(event);
  update_bottom_margin();
  update_popup_widgets_pos();
  // A taller viewport or rewrapped lines show other lines.
  update_extra_selections();
}

void text_document_view::on_scrolled() {
  shown_top_ = firstVisibleBlock().blockNumber();
  update_popup_widgets_pos();
  update_extra_selections();
}

// --- highlights ---

int text_document_view::text_position(tmvc::position p) const {
  const QTextBlock block = document()->findBlockByNumber(static_cast<int>(p.line));
  return block.position() + static_cast<int>(p.column);
}

QTextCursor text_document_view::cursor_at(tmvc::position p) const {
  QTextCursor c(document());
  c.setPosition(text_position(p));
  return c;
}

void text_document_view::add_highlight(const tmvc::range& r, const QColor& color,
                                       highlight_list& list) const {
  list.add(text_position(r.start), text_position(r.end), color);
}

std::pair<std::size_t, std::size_t> text_document_view::shown_lines() const {
  QTextBlock block = firstVisibleBlock();
  if (!block.isValid()) return {0, 0};
  const std::size_t first = std::size_t(block.blockNumber());
  const qreal bottom = viewport()->height();
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  std::size_t last = first;
  while (block.isValid() && top <= bottom) {
    last = std::size_t(block.blockNumber());
    top += blockBoundingRect(block).height();
    block = block.next();
  }
  return {first, last};
}

// The part of a long range on the shown lines and one line beyond them on either side, so
// that typing on a shown line never moves an end of the part: placing a highlight that ends
// far below would walk every line up to its end. It is anchored at its end: Qt tells the
// highlights that stay from the new ones by their anchors, and one that shared its anchor with
// a fragment starting where it starts would count as new and repaint every shown line.
void text_document_view::add_shown_highlight(const tmvc::range& r, const QColor& color,
                                             std::size_t first, std::size_t last,
                                             highlight_list& list) const {
  if (r.end.line < first || r.start.line > last) return;
  const std::size_t above = first > 0 ? first - 1 : 0;
  const std::size_t below = std::min<std::size_t>(last + 1, document_.lines_size() - 1);
  const tmvc::position from = std::max(r.start, tmvc::position{above, 0});
  const tmvc::position to =
      std::max(from, std::min(r.end, tmvc::position{below, document_.line_size(below)}));
  list.add(text_position(to), text_position(from), color);
}

void text_document_view::update_extra_selections() {
  // A batch of edits ends with text_changed, which rebuilds them once.
  if (document_.in_batch_update()) return;
  highlight_list list(document(), extraSelections());
  build_extra_selections(list);
  if (list.changed()) setExtraSelections(list.take());
}

QList<QTextEdit::ExtraSelection> text_document_view::build_extra_selections() const {
  highlight_list list(document(), extraSelections());
  build_extra_selections(list);
  return list.take();
}

// Qt works out the place of every highlight it is given and moves its cursor on every edit,
// so only what the shown lines hold is handed over: scrolling brings in the others.
void text_document_view::build_extra_selections(highlight_list& list) const {
  // With nothing to highlight the shown lines are not looked for: placing them on every
  // keystroke had Qt measure every line of a long document again (its search for the widest
  // line) whenever the edited line was the widest one laid out.
  const tmvc::find_result_list& found = document_.find_results();
  if (document_.popups().empty() && found.empty()) return;
  const auto [first, last] = shown_lines();
  for (const std::unique_ptr<text::text_popup>& popup : document_.popups()) {
    if (const auto* rewrite = dynamic_cast<const text::rewrite_action_result*>(popup.get()))
      build_extra_selections_for_rewrite_action(rewrite, first, last, list);
    else if (dynamic_cast<const text::text_action*>(popup.get()))
      add_shown_highlight(popup->highlight_range(), running_action_color, first, last, list);
    else if (dynamic_cast<const text::insert_action_result*>(popup.get()))
      add_shown_highlight(popup->highlight_range(), insert_result_color, first, last, list);
  }
  if (!found.empty() && found.size() < 1000) {
    auto match = std::partition_point(found.begin(), found.end(),
                                      [first](const tmvc::range& r) { return r.end.line < first; });
    for (; match != found.end() && (*match).start.line <= last; ++match)
      add_highlight(*match,
                    ui_theme::theme_ ? ui_theme::theme_->find_match_color()
                                     : QColor(234, 92, 0, 85),
                    list);
  }
}

void text_document_view::build_extra_selections_for_rewrite_action(
    const text::rewrite_action_result* result, std::size_t first, std::size_t last,
    highlight_list& list) const {
  add_shown_highlight(result->highlight_range(), rewrite_result_color, first, last, list);
  const text::text_rewrite* shown = rewrite_tooltip_ ? rewrite_tooltip_->rewrite() : nullptr;
  // The mark of a pure deletion may stand on the line before or after its own.
  for (const text::text_rewrite* rewrite : result->rewrites_on_lines(first > 0 ? first - 1 : 0,
                                                                      last + 1)) {
    const bool empty = rewrite->range().empty();
    const QColor& color = rewrite == shown ? (empty ? shown_removal_color : shown_rewrite_color)
                                           : (empty ? removal_color : rewrite_color);
    add_highlight(rewrite->highlight_range(), color, list);
  }
}

// --- popups ---

text_popup_widget* text_document_view::popup_widget(text::text_popup* popup) const {
  const auto it = popup_widgets_.find(popup);
  return it == popup_widgets_.end() ? nullptr : it->second;
}

void text_document_view::on_popup_added(text::text_popup* popup) {
  // A popup announced again keeps the bar it has.
  if (popup_widgets_.contains(popup)) return update_extra_selections();
  text_popup_widget* widget = nullptr;
  if (auto* action = dynamic_cast<text::text_action*>(popup)) {
    // The action works on the selected text: the selection goes in the document itself, so
    // that typing, Delete or Cut cannot take the text away from under the running action.
    document_.set_pos_move_anchor(document_.pos());
    auto* bar = new text_action_widget(viewport(), action);
    bar->cancel_requested.connect([this, action] { document_.remove_popup(action); });
    widget = bar;
  } else if (auto* insert = dynamic_cast<text::insert_action_result*>(popup)) {
    auto* bar = new insert_action_result_widget(viewport(), insert);
    bar->accept_requested.connect([insert] { insert->accept(); });
    bar->reject_requested.connect([insert] { insert->reject(); });
    widget = bar;
  } else if (auto* rewrite = dynamic_cast<text::rewrite_action_result*>(popup)) {
    auto* bar = new rewrite_action_result_widget(viewport(), rewrite);
    bar->accept_requested.connect([rewrite] { rewrite->accept(); });
    bar->reject_requested.connect([rewrite] { rewrite->reject(); });
    widget = bar;
  } else {
    return;
  }
  popup_widgets_.emplace(popup, widget);
  widget->setFixedSize(widget->sizeHint());
  widget->show();
  update_popup_widget_pos(popup->highlight_range(), widget, shown_lines());
  update_extra_selections();
}

// The plain layout finds a line's place by walking the lines from the first shown one, so a
// bar whose line is far off the screen is put just outside the viewport without asking;
// scrolling places it again.
void text_document_view::update_popup_widget_pos(const tmvc::range& range,
                                                 text_popup_widget* widget,
                                                 std::pair<std::size_t, std::size_t> shown) {
  constexpr std::size_t placed_lines = 200;
  const int height = widget->sizeHint().height();
  if (range.start.line + placed_lines < shown.first)
    return widget->move(widget->x(), -height - popup_gap);
  if (range.start.line > shown.second + placed_lines)
    return widget->move(widget->x(), viewport()->height() + popup_gap);
  const QRect r = cursorRect(cursor_at(range.start));
  widget->move(r.left(), r.top() - height - popup_gap);
}

void text_document_view::update_popup_widgets_pos() {
  if (popup_widgets_.empty()) return;
  const auto shown = shown_lines();
  for (const auto& [popup, widget] : popup_widgets_)
    update_popup_widget_pos(popup->highlight_range(), widget, shown);
}

void text_document_view::on_popup_removed(text::text_popup* popup) {
  if (rewrite_tooltip_ && tooltip_owner_ == popup) hide_rewrite_tooltip();
  if (const auto it = popup_widgets_.find(popup); it != popup_widgets_.end()) {
    // The click on one of the bar's own buttons may still be under way.
    text_popup_widget* widget = it->second;
    popup_widgets_.erase(it);
    widget->setEnabled(false);
    widget->hide();
    widget->deleteLater();
  }
  update_extra_selections();
}

// --- document and cursor ---

void text_document_view::on_text_changed() {
  hide_rewrite_tooltip();
  update_popup_widgets_pos();
  update_extra_selections();
}

void text_document_view::on_position_changed() {
  ensureCursorVisible();
}

void text_document_view::on_error(const wstring& text) {
  if (!ui_theme::theme_) return;
  ui_theme::theme_->show_critical(
      this, tr("Error executing text action"),
      tr("Error executing text action: ") + QString::fromStdU16String(text));
}

}  // namespace varnex::ui
