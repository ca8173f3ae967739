#pragma once

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <boost/signals2/connection.hpp>

#include "tmvc/position.h"
#include "tmvc/text_change.h"
#include "tmvc_qt/chars.h"
#include "tmvc_qt/key_events.h"

namespace tmvc::qt::native {

// A Qt text-edit widget (QTextEdit or QPlainTextEdit) as a view of a text model. The model is the only place where the text
// is edited: keys, left-button mouse actions, input-method text, middle-click pastes and drops
// become operations of the controller, and the widget's text and cursor follow the model's
// change signals as local edits. Nothing flows back from the widget to the model.
//
// A model line is a block of the widget's text and a column the position inside it, both in
// UTF-16 units.
template <class Widget, class TextModel, class SelectionModel, class Controller>
class text_view_impl : public Widget {
 public:
  text_view_impl(Controller* controller, SelectionModel* selection, TextModel* text)
      : Widget(nullptr), controller_(controller), selection_(selection), text_(text) {
    init();
  }
  text_view_impl(const text_view_impl&) = delete;
  text_view_impl& operator=(const text_view_impl&) = delete;

  ~text_view_impl() override {
    batch_finished_.disconnect();
    batch_started_.disconnect();
    selection_changed_.disconnect();
    replaced_.disconnect();
    erased_.disconnect();
    inserted_.disconnect();
  }

  // Loads the widget with the model's text once and follows the model from then on.
  void init() {
    this->setReadOnly(false);
    // Undo and redo belong to the model; the widget's own stack would only grow.
    this->setUndoRedoEnabled(false);
    this->setPlainText(impl::widget_text(*text_, {{0, 0}, end_of_text()}));

    inserted_ = text_->after_inserted.connect([this](const range& r) {
      // Qt moves a cursor that stands at the insertion point behind the new text; the
      // document may keep its caret or anchor in front of it and then signals no change.
      const position caret = selection_->pos();
      const position anchor = selection_->anchor_pos();
      QTextCursor c(this->document());
      c.setPosition(widget_pos(r.start));
      c.insertText(impl::widget_text(*text_, r));
      if (caret == r.start || anchor == r.start)
        show_selection(in_front_of_insert(anchor, r), in_front_of_insert(caret, r));
    });
    erased_ = text_->after_erased.connect([this](const range& r) {
      QTextCursor c(this->document());
      c.setPosition(widget_pos(r.start));
      c.setPosition(widget_pos(r.end), QTextCursor::KeepAnchor);
      c.removeSelectedText();
    });
    replaced_ = text_->after_replaced.connect([this](const range& r) { on_replaced(r); });
    selection_changed_ = selection_->selection_changed.connect([this] { show_selection(); });
    // A model that groups its edits has the widget take each group in one edit block: the
    // widget lays out and repaints what changed once, at the group's end, not after each edit,
    // and shows the caret once the model has put it in its place.
    if constexpr (requires {
                    text_->batch_started.connect([] {});
                    text_->batch_finished.connect([] {});
                  }) {
      batch_started_ = text_->batch_started.connect([this] { begin_edit_group(); });
      batch_finished_ = text_->batch_finished.connect([this] { end_edit_group(); });
    }
    // The model's caret may stand anywhere already.
    show_selection();
  }

  // The caret moved to the start or end of its visual line, when lines wrap.
  std::optional<position> suggested_left_right_pos(bool to_start) const {
    remembered_x_valid_ = false;
    if (this->lineWrapMode() == Widget::NoWrap) return std::nullopt;
    QTextCursor c = this->textCursor();
    c.movePosition(to_start ? QTextCursor::StartOfLine : QTextCursor::EndOfLine);
    return position_of(c);
  }

  // The position a page above or below the caret at the remembered pixel column, when lines
  // wrap.
  std::optional<position> suggested_page_up_down_pos(bool up) const {
    if (this->lineWrapMode() == Widget::NoWrap) return std::nullopt;
    const QRect rect = this->cursorRect();
    const int x = remembered_x(rect);
    const int spacing = QFontMetrics(this->font()).lineSpacing();
    const int step = std::max(this->viewport()->height() - spacing, spacing);
    const int y = rect.center().y() + (up ? -step : step);
    return position_of(this->cursorForPosition(QPoint(x, y)));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    remembered_x_valid_ = false;
    if (event->button() != Qt::LeftButton) return Widget::mousePressEvent(event);
    const auto [ctrl, shift] = mouse_modifiers();
    controller_->do_mouse_press(position_at(event->position()), ctrl, shift);
    event->accept();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton) return paste_selection_clipboard(event);
    if (event->button() != Qt::LeftButton) return Widget::mouseReleaseEvent(event);
    const auto [ctrl, shift] = mouse_modifiers();
    controller_->do_mouse_release(position_at(event->position()), ctrl, shift);
    event->accept();
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    remembered_x_valid_ = false;
    if (event->button() != Qt::LeftButton) return Widget::mouseDoubleClickEvent(event);
    const auto [ctrl, shift] = mouse_modifiers();
    controller_->do_mouse_double_click(position_at(event->position()), ctrl, shift);
    event->accept();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return Widget::mouseMoveEvent(event);
    const auto [ctrl, shift] = mouse_modifiers();
    controller_->do_mouse_move(position_at(event->position()), ctrl, shift);
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const std::optional<position> suggested = suggestion_for(event);
    if (!impl::process_edit_key_event(*controller_, event, suggested)) event->ignore();
  }

  // Committed text goes into the model; the widget shows only the pre-edit text. Whatever
  // the widget's own handling would do to its text or cursor goes through the model first.
  void inputMethodEvent(QInputMethodEvent* event) override {
    remembered_x_valid_ = false;
    const bool replaces = event->replacementLength() > 0;
    const bool commits = !event->commitString().isEmpty();
    const bool starts_input =
        commits || replaces || event->preeditString() != current_preedit_text();
    if (!commits && !replaces) {
      // Starting a composition over a selection removes the selected text.
      if (starts_input && controller_->has_selection()) controller_->delete_();
      apply_selection_attributes(event);
      forward_preedit(event);
      return;
    }
    if (replaces) {
      if (controller_->has_selection()) controller_->delete_();
      const int caret = widget_pos(selection_->pos());
      const int from = clamp_widget_pos(caret + event->replacementStart());
      const int to = clamp_widget_pos(from + event->replacementLength());
      controller_->select_text(position_at_widget_pos(from), position_at_widget_pos(to));
    }
    controller_->paste(event->commitString().toStdU16String());
    apply_selection_attributes(event);
    forward_preedit(event);
    event->accept();
  }

  // The widget's own menu would edit its text behind the model's back; the event goes on to
  // the parent, and a derived view shows a menu of its own.
  void contextMenuEvent(QContextMenuEvent* event) override { event->ignore(); }

  // Dropped text is pasted through the model at the drop point; it is always a copy, so the
  // source keeps its text.
  void dragEnterEvent(QDragEnterEvent* event) override { accept_text_drag(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { accept_text_drag(event); }
  void dropEvent(QDropEvent* event) override {
    if (!event->mimeData() || !event->mimeData()->hasText()) return event->ignore();
    const QString text = event->mimeData()->text();
    const position p = position_at(event->position());
    controller_->do_mouse_press(p, false, false);
    controller_->do_mouse_release(p, false, false);
    if (!text.isEmpty()) controller_->paste(text.toStdU16String());
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }

 private:
  struct mouse_flags {
    bool ctrl;
    bool shift;
  };

  static mouse_flags mouse_modifiers() {
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier)};
  }

  position end_of_text() const {
    const std::uint64_t last = text_->lines_size() - 1;
    return {last, text_->line_size(last)};
  }

  int widget_pos(position p) const {
    const QTextBlock block = this->document()->findBlockByNumber(static_cast<int>(p.line));
    return block.position() + static_cast<int>(p.column);
  }

  int clamp_widget_pos(int p) const {
    return std::clamp(p, 0, this->document()->characterCount() - 1);
  }

  position position_at_widget_pos(int p) const {
    const QTextBlock block = this->document()->findBlock(p);
    return {static_cast<std::uint64_t>(block.blockNumber()),
            static_cast<std::uint64_t>(p - block.position())};
  }

  static position position_of(const QTextCursor& c) {
    return {static_cast<std::uint64_t>(c.blockNumber()),
            static_cast<std::uint64_t>(c.positionInBlock())};
  }

  position position_at(QPointF p) const {
    return position_of(this->cursorForPosition(p.toPoint()));
  }

  int remembered_x(const QRect& cursor_rect) const {
    if (!remembered_x_valid_) {
      remembered_x_ = cursor_rect.center().x();
      remembered_x_valid_ = true;
    }
    return remembered_x_;
  }

  std::optional<position> vertical_suggestion(bool up) const {
    const QRect rect = this->cursorRect();
    const int x = remembered_x(rect);
    const int spacing = QFontMetrics(this->font()).lineSpacing();
    const int y = rect.center().y() + (up ? -spacing : spacing);
    return position_of(this->cursorForPosition(QPoint(x, y)));
  }

  std::optional<position> suggestion_for(QKeyEvent* event) {
    const impl::standard_keys keys(event);
    const auto is = [&keys](QKeySequence::StandardKey k) { return keys.has(k); };
    const bool vertical = is(QKeySequence::MoveToPreviousLine) ||
                          is(QKeySequence::SelectPreviousLine) ||
                          is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine);
    const bool page = is(QKeySequence::MoveToPreviousPage) ||
                      is(QKeySequence::SelectPreviousPage) || is(QKeySequence::MoveToNextPage) ||
                      is(QKeySequence::SelectNextPage);
    if (!vertical && !page) remembered_x_valid_ = false;
    if (this->lineWrapMode() == Widget::NoWrap) {
      remembered_x_valid_ = false;
      return std::nullopt;
    }
    if (is(QKeySequence::MoveToPreviousLine) || is(QKeySequence::SelectPreviousLine))
      return vertical_suggestion(true);
    if (is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine))
      return vertical_suggestion(false);
    if (is(QKeySequence::MoveToPreviousPage) || is(QKeySequence::SelectPreviousPage))
      return suggested_page_up_down_pos(true);
    if (is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage))
      return suggested_page_up_down_pos(false);
    if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::SelectStartOfLine))
      return suggested_left_right_pos(true);
    if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::SelectEndOfLine))
      return suggested_left_right_pos(false);
    return std::nullopt;
  }

  void begin_edit_group() {
    if (edit_group_.isNull()) {
      edit_group_ = QTextCursor(this->document());
      edit_group_.beginEditBlock();
    }
  }

  void end_edit_group() {
    if (edit_group_.isNull()) return;
    QTextCursor group = std::exchange(edit_group_, QTextCursor());
    group.endEditBlock();
    if (selection_pending_) show_selection();
  }

  void show_selection() { show_selection(selection_->anchor_pos(), selection_->pos()); }

  void show_selection(position anchor, position caret) {
    // Within a group the layout waits for its end, and so does the caret.
    selection_pending_ = !edit_group_.isNull();
    if (selection_pending_) return;
    QTextCursor c(this->document());
    c.setPosition(widget_pos(anchor));
    c.setPosition(widget_pos(caret), QTextCursor::KeepAnchor);
    this->setTextCursor(c);
  }

  // Where a position from before an insertion stands after it, when a position at the
  // insertion point stays in front of the new text.
  static position in_front_of_insert(position p, const range& r) {
    return map_position(p, text_change::insertion(r), edge_bias::before);
  }

  // An in-place overwrite of one line. A span that ran past the line's end made the line
  // longer, so the widget replaces only what its block holds and takes the rest of the new
  // text from the model, never touching the next block.
  void on_replaced(const range& r) {
    const QTextCursor visible = this->textCursor();
    const QTextBlock anchor_block = this->document()->findBlock(visible.anchor());
    const position anchor{static_cast<std::uint64_t>(anchor_block.blockNumber()),
                          static_cast<std::uint64_t>(visible.anchor() - anchor_block.position())};
    const position caret = position_of(visible);

    const QTextBlock block = this->document()->findBlockByNumber(static_cast<int>(r.start.line));
    const std::uint64_t old_size = static_cast<std::uint64_t>(block.length() - 1);
    const std::uint64_t new_size = text_->line_size(r.start.line);
    const std::uint64_t from = std::min(r.start.column, old_size);
    const std::uint64_t to = std::min(r.end.column, old_size);
    const std::uint64_t new_to = std::min(to + (new_size - old_size), new_size);
    QTextCursor c(this->document());
    c.setPosition(block.position() + static_cast<int>(from));
    c.setPosition(block.position() + static_cast<int>(to), QTextCursor::KeepAnchor);
    c.insertText(impl::widget_text(*text_, {{r.start.line, from}, {r.start.line, new_to}}));

    if (!edit_group_.isNull()) {
      selection_pending_ = true;
      return;
    }
    QTextCursor restored(this->document());
    restored.setPosition(clamped_widget_pos(anchor));
    restored.setPosition(clamped_widget_pos(caret), QTextCursor::KeepAnchor);
    this->setTextCursor(restored);
  }

  int clamped_widget_pos(position p) const {
    const QTextBlock block = this->document()->findBlockByNumber(static_cast<int>(p.line));
    return block.position() + std::min(static_cast<int>(p.column), block.length() - 1);
  }

  QString current_preedit_text() const {
    const QTextBlock block = this->textCursor().block();
    return block.layout() ? block.layout()->preeditAreaText() : QString();
  }

  // A selection that the input method asks for is made in the model, relative to the caret's
  // line as the widget would have made it.
  void apply_selection_attributes(const QInputMethodEvent* event) {
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
      if (a.type != QInputMethodEvent::Selection) continue;
      const int block_start = this->textCursor().block().position();
      const int from = clamp_widget_pos(block_start + a.start);
      const int to = clamp_widget_pos(from + a.length);
      controller_->select_text(position_at_widget_pos(from), position_at_widget_pos(to));
    }
  }

  // The widget shows the pre-edit text and its formats; it never sees a commit, a replacement
  // or a selection, which went through the model.
  void forward_preedit(QInputMethodEvent* event) {
    QList<QInputMethodEvent::Attribute> kept;
    for (const QInputMethodEvent::Attribute& a : event->attributes())
      if (a.type != QInputMethodEvent::Selection) kept.push_back(a);
    QInputMethodEvent preedit(event->preeditString(), kept);
    Widget::inputMethodEvent(&preedit);
    event->setAccepted(preedit.isAccepted() || !event->commitString().isEmpty());
  }

  void paste_selection_clipboard(QMouseEvent* event) {
    event->accept();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) return;
    const position p = position_at(event->position());
    controller_->do_mouse_press(p, false, false);
    controller_->do_mouse_release(p, false, false);
    controller_->paste(text.toStdU16String());
  }

  template <class Event>
  static void accept_text_drag(Event* event) {
    if (event->mimeData() && event->mimeData()->hasText()) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

  Controller* controller_;
  SelectionModel* selection_;
  TextModel* text_;
  mutable int remembered_x_ = 0;
  mutable bool remembered_x_valid_ = false;
  // The open edit block of a group of the model's edits, null outside one.
  QTextCursor edit_group_;
  bool selection_pending_ = false;
  boost::signals2::scoped_connection inserted_;
  boost::signals2::scoped_connection erased_;
  boost::signals2::scoped_connection replaced_;
  boost::signals2::scoped_connection selection_changed_;
  boost::signals2::scoped_connection batch_started_;
  boost::signals2::scoped_connection batch_finished_;
};

}  // namespace tmvc::qt::native
