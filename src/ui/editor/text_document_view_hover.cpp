// The rewrite under the pointer and its tool-tip window.

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>

#include <algorithm>

#include "text/rewrite_action_result.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/text_rewrite_widget.h"

namespace varnex::ui {

namespace {

// Within this time the pointer can cross from the text into the tooltip, whose Enter event then
// stops the countdown.
constexpr int hide_delay_ms = 300;

// Half-open: the end position lies outside, so an empty range contains nothing.
bool contains(const tmvc::range& r, tmvc::position p) {
  return r.start <= p && p < r.end;
}

}  // namespace

// The box of the character under p, which must contain p: past a line's end only a quarter
// of the line height counts as the line break's own.
std::optional<QRect> text_document_view::char_box(QPoint p) const {
  // Qt gives the caret place nearest to p, which may lie after the character that p is over. When
  // p is left of that caret, the step back finds the character, except at a block's start, where
  // the previous one belongs to another line.
  QTextCursor d = cursorForPosition(p);
  if (p.x() < cursorRect(d).left() && !d.atBlockStart())
    d.movePosition(QTextCursor::PreviousCharacter);
  const QRect r = cursorRect(d);
  if (d.atEnd()) return r;
  QTextCursor e = d;
  e.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  const QRect s = cursorRect(e);
  if (s.top() == r.top()) return QRect(r.topLeft(), s.bottomRight());
  const int h = r.bottom() - r.top() + 1;
  QRect box = r;
  box.setRight(r.left() + h / 4 - 1);
  return box;
}

text::text_rewrite* text_document_view::rewrite_at(QPoint p) const {
  QTextCursor c = cursorForPosition(p);
  if (p.x() < cursorRect(c).left() && !c.atBlockStart())
    c.movePosition(QTextCursor::PreviousCharacter);
  const tmvc::position at{static_cast<std::uint64_t>(c.blockNumber()),
                          static_cast<std::uint64_t>(c.positionInBlock())};

  bool on_text = char_box(p)->contains(p);
  if (!on_text) {
    const QTextCursor under = cursorForPosition(p);
    if (under.atBlockEnd() && !under.atEnd())
      on_text = char_box(QPoint(p.x(), p.y() + 1))->contains(p);
  }
  if (!on_text) return nullptr;

  for (const std::unique_ptr<text::text_popup>& popup : document_.popups()) {
    const auto* result = dynamic_cast<const text::rewrite_action_result*>(popup.get());
    if (!result) continue;
    // A pure deletion's mark may stand on the line before or after its own.
    for (text::text_rewrite* rewrite :
         result->rewrites_on_lines(at.line > 0 ? at.line - 1 : 0, at.line + 1)) {
      const tmvc::range r = rewrite->range();
      if (contains(r, at)) return rewrite;
      // An empty range fails the test above, so a pure deletion is found by the mark it shows.
      if (r.empty() && contains(rewrite->highlight_range(), at)) return rewrite;
    }
  }
  return nullptr;
}

text::text_rewrite* text_document_view::rewrite_under_mouse() const {
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  if (!viewport()->rect().contains(p)) return nullptr;
  return rewrite_at(p);
}

bool text_document_view::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport()) {
    if (event->type() == QEvent::MouseMove)
      on_viewport_mouse_move(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
      on_viewport_leave();
  } else if (rewrite_tooltip_ && watched == rewrite_tooltip_) {
    // The pointer may go into the tooltip to use its buttons.
    if (event->type() == QEvent::Enter)
      hide_timer_->stop();
    else if (event->type() == QEvent::Leave)
      start_hide_timer();
  }
  return base::eventFilter(watched, event);
}

void text_document_view::on_viewport_leave() {
  show_timer_->stop();
  if (rewrite_tooltip_) start_hide_timer();
}

void text_document_view::start_hide_timer() {
  // A running countdown is left alone, or each mouse move would push the hiding further off.
  if (!hide_timer_->is_active()) hide_timer_->start(hide_delay_ms);
}

void text_document_view::on_viewport_mouse_move(QPoint p) {
  text::text_rewrite* r = rewrite_at(p);
  if (!r) {
    show_timer_->stop();
    if (rewrite_tooltip_) start_hide_timer();
    return;
  }
  if (!rewrite_tooltip_) {
    // The running delay is not restarted and carries no rewrite: on_show_timer looks up what is
    // under the pointer by then, which may be another rewrite or none.
    if (!show_timer_->is_active())
      show_timer_->start(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
  } else if (rewrite_tooltip_->rewrite() == r) {
    hide_timer_->stop();
  } else {
    start_hide_timer();
  }
}

void text_document_view::on_show_timer() {
  if (text::text_rewrite* r = rewrite_under_mouse()) show_rewrite_tooltip(r);
}

// Moving on to the next rewrite switches the tooltip after the hide delay alone.
void text_document_view::on_hide_timer() {
  hide_rewrite_tooltip();
  if (text::text_rewrite* r = rewrite_under_mouse()) show_rewrite_tooltip(r);
}

// Opens above the pointer, or below it when the top lacks room, then is pushed inside the screen.
// On a 1920 by 1080 screen at the origin, a 300 by 100 tooltip for the pointer at (1900, 50) gets
// y = -50, so 50 instead, and x = 1600, as 2200 is past the right edge 1919.
QPoint text_document_view::tooltip_position(QPoint pointer, QSize size,
                                            std::optional<QRect> screen) {
  int x = pointer.x();
  int y = pointer.y() - size.height();
  if (!screen) return {x, y};
  const QRect& g = *screen;
  if (y < g.top()) y = pointer.y();
  y = std::max(y, g.top());
  y = std::min(y, g.bottom() - size.height());
  if (pointer.x() + size.width() > g.right()) x = pointer.x() - size.width();
  x = std::max(x, g.left());
  x = std::min(x, g.right() - size.width());
  return {x, y};
}

void text_document_view::show_rewrite_tooltip(text::text_rewrite* rewrite) {
  if (rewrite_tooltip_ && rewrite_tooltip_->rewrite() == rewrite) return;
  if (rewrite_tooltip_) hide_rewrite_tooltip();

  rewrite_tooltip_ =
      new text_rewrite_widget(viewport(), rewrite, font(), static_cast<int>(max_content_width));
  tooltip_owner_ = rewrite->owner();
  rewrite_tooltip_->installEventFilter(this);
  // The size must be settled before the move, since the position is worked out from it.
  rewrite_tooltip_->setFixedSize(rewrite_tooltip_->sizeHint());

  const QPoint pointer = QCursor::pos();
  std::optional<QRect> screen;
  if (const QScreen* s = QGuiApplication::screenAt(pointer)) screen = s->geometry();
  rewrite_tooltip_->move(tooltip_position(pointer, rewrite_tooltip_->size(), screen));
  rewrite_tooltip_->show();
  update_extra_selections();
}

void text_document_view::hide_rewrite_tooltip() {
  if (!rewrite_tooltip_) return;
  text_rewrite_widget* tooltip = rewrite_tooltip_;
  // Both members are cleared before the window hides, so a call made meanwhile returns at once.
  rewrite_tooltip_ = nullptr;
  tooltip_owner_ = nullptr;
  tooltip->removeEventFilter(this);
  tooltip->hide();
  // The call may come from the tooltip's own button.
  tooltip->deleteLater();
  update_extra_selections();
}

}  // namespace varnex::ui
