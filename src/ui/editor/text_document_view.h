#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTextEdit>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <boost/signals2/connection.hpp>

#include "core/wide_string.h"
#include "text/text_document.h"
#include "tmvc_qt/document_view.h"
#include "ui/editor/view_timer.h"

namespace varnex::text {
class rewrite_action_result;
class text_popup;
class text_rewrite;
}  // namespace varnex::text

namespace varnex::ui {

class text_popup_widget;
class text_rewrite_widget;

// The editor of an AI text document: the document's text in a centred column, with the running
// text actions, their results and the find matches as highlights, a bar above each popup, and
// a tool-tip window for the rewrite under the pointer.
//
// It is a QPlainTextEdit, which lays out only the blocks an edit touched. The column's side
// margins are viewport margins around a document margin equal to the top margin, so that the
// top margin scrolls away with the text; the vertical range lets the last line scroll up to
// the top of the viewport.
class text_document_view : public tmvc::qt::plain_document_view_impl {
  using base = tmvc::qt::plain_document_view_impl;

 public:
  // The widest text column, and the widest tooltip text.
  static constexpr std::uint32_t max_content_width = 800;

  // The column's margins: left, right and top, by the width of the area between the frame and
  // the vertical scroll bar.
  struct content_margins {
    int left = 0;
    int right = 0;
    int top = 0;
    friend bool operator==(const content_margins&, const content_margins&) = default;
  };
  static content_margins margins_for_width(int width);

  explicit text_document_view(text::text_document& document);
  // The same, with the hover timers made by `timers`.
  text_document_view(text::text_document& document, const view_timer_factory& timers);
  ~text_document_view() override;
  text_document_view(const text_document_view&) = delete;
  text_document_view& operator=(const text_document_view&) = delete;

  // The document's selected characters, line breaks as newlines; empty without a selection.
  wstring selected_text() const;
  // Brings the highlights up to date, for instance after the find results have changed; Qt
  // gets a new list only when they changed.
  void update_extra_selections();
  QList<QTextEdit::ExtraSelection> build_extra_selections() const;

  // The margins now in force, and the width they were worked out from.
  content_margins current_margins() const;
  int content_area_width() const;
  void update_content_margins();
  void update_bottom_margin();

  // The rewrite under a point of the viewport, or null beside the text.
  text::text_rewrite* rewrite_at(QPoint p) const;
  text::text_rewrite* rewrite_under_mouse() const;
  void show_rewrite_tooltip(text::text_rewrite* rewrite);
  void hide_rewrite_tooltip();
  text_rewrite_widget* rewrite_tooltip() const { return rewrite_tooltip_; }
  // Where a tooltip of `size` opens for the pointer at `pointer`, kept on `screen` when given.
  static QPoint tooltip_position(QPoint pointer, QSize size, std::optional<QRect> screen);

  // The bar of a popup, or null when it has none.
  text_popup_widget* popup_widget(text::text_popup* popup) const;
  bool show_timer_active() const { return show_timer_->is_active(); }
  bool hide_timer_active() const { return hide_timer_->is_active(); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void on_popup_added(text::text_popup* popup);
  void on_popup_removed(text::text_popup* popup);
  void update_popup_widgets_pos();
  // Places the bar of a popup over `range`, given the lines shown now.
  void update_popup_widget_pos(const tmvc::range& range, text_popup_widget* widget,
                               std::pair<std::size_t, std::size_t> shown);
  class highlight_list;
  void build_extra_selections(highlight_list& list) const;
  void add_highlight(const tmvc::range& r, const QColor& color, highlight_list& list) const;
  void add_shown_highlight(const tmvc::range& r, const QColor& color, std::size_t first,
                           std::size_t last, highlight_list& list) const;
  // The result's own highlight and those of its fragments on the lines given.
  void build_extra_selections_for_rewrite_action(const text::rewrite_action_result* result,
                                                 std::size_t first, std::size_t last,
                                                 highlight_list& list) const;
  void on_scrolled();
  void on_text_changed();
  void on_position_changed();
  void on_error(const wstring& text);
  void keep_last_line_reachable();
  bool forward_from_side_margin(QEvent* event);

  void on_viewport_mouse_move(QPoint p);
  void on_viewport_leave();
  void start_hide_timer();
  void on_show_timer();
  void on_hide_timer();

  // The place of a position in the widget's document.
  int text_position(tmvc::position p) const;
  QTextCursor cursor_at(tmvc::position p) const;
  // The first and last line that the viewport shows now, whole or in part.
  std::pair<std::size_t, std::size_t> shown_lines() const;
  std::optional<QRect> char_box(QPoint p) const;

  text::text_document& document_;
  std::map<text::text_popup*, text_popup_widget*> popup_widgets_;
  text_rewrite_widget* rewrite_tooltip_ = nullptr;
  // The result that the shown rewrite belongs to, kept apart: an edit may destroy the rewrite
  // before its result goes.
  const text::text_popup* tooltip_owner_ = nullptr;
  std::unique_ptr<view_timer> show_timer_;
  std::unique_ptr<view_timer> hide_timer_;
  // The first shown line when the highlights were last made for the scroll position.
  int shown_top_ = -1;
  bool extending_range_ = false;
  bool forwarding_ = false;
  bool margin_press_ = false;
  boost::signals2::scoped_connection popup_added_;
  boost::signals2::scoped_connection popup_removed_;
  boost::signals2::scoped_connection text_changed_;
  boost::signals2::scoped_connection error_;
};

}  // namespace varnex::ui
