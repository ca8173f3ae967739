#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolBar>

#include <string>

#include "editor_fixture.h"
#include "event_wait.h"
#include "ui/editor/text_action_widgets.h"
#include "ui/editor/text_rewrite_widget.h"

namespace penlark_test {
namespace {

class text_document_view_test : public editor_fixture {
 protected:
  // Sizes the view so that the area between its frame and the scroll bar is `width` wide.
  void set_area_width(int width, int height = 500) {
    const int bar = view->width() - view->content_area_width();
    view->resize(width + bar, height);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->content_area_width(), width);
  }

  // Where the text column stands in the area: the first character's left edge, the right
  // edge of a wrapped line, and the first line's top.
  struct column {
    int left;
    int right;
    int top;
  };
  column measured_column() {
    const QTextBlock block = view->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const int x0 = view->viewport()->x();
    const QRect first = view->cursorRect(cursor_at({0, 0}));
    const int line_right = int(line.x() + line.width());
    return {x0 + first.left(), view->content_area_width() - (x0 + line_right), first.top()};
  }
};

struct margin_case {
  int width;
  int left;
  int right;
  int top;
};

TEST_F(text_document_view_test, margins_by_width_after_a_resize_and_a_font_change) {
  load(std::u16string(3000, u'w'));
  make_view({1000, 500});
  const std::vector<margin_case> cases = {
      {799, 50, 50, 50}, {800, 50, 50, 50}, {899, 99, 100, 50},
      {900, 100, 100, 100}, {901, 100, 101, 100}, {1300, 300, 300, 100}, {300, 50, 50, 50}};
  for (bool large_font : {false, true}) {
    if (large_font) {
      QFont f = view->font();
      f.setPointSize(f.pointSize() * 2);
      view->setFont(f);
    }
    for (const margin_case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + (large_font ? " large font" : ""));
      set_area_width(c.width);
      EXPECT_EQ(text_document_view::margins_for_width(c.width),
                (text_document_view::content_margins{c.left, c.right, c.top}));
      EXPECT_EQ(view->current_margins(),
                (text_document_view::content_margins{c.left, c.right, c.top}));
      const column m = measured_column();
      EXPECT_EQ(m.left, c.left);
      EXPECT_EQ(m.right, c.right);
      EXPECT_EQ(m.top, c.top);
    }
  }
}

}  // namespace
}  // namespace penlark_test
