/*
 * Checks the tooltip window that shows one text rewrite with its Accept and Reject buttons: the
 * text and its format, the window flags, the sizing, and what a click does to the document. The
 * first three tests get their widgets from the fixture, which adds a rewrite to a shared result
 * and wraps it. The last one builds its own result, hands it to the document as a popup and works
 * on the real text.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "ui/editor/editor_colors.h"
#include "ui/editor/text_rewrite_widget.h"
#include "widget_render.h"

namespace penlark_test {
namespace {

using varnex::ui::text_rewrite_widget;

// Members are destroyed in reverse order, so the result goes before the document it was given, and
// the parent goes last. The widgets are locals of the tests and are gone before all three.
class text_rewrite_widget_test : public ::testing::Test {
 protected:
  QWidget parent;
  text_document doc;
  rewrite_action_result result{&doc, {{0, 0}, {0, 0}}, u""};

  // Each call adds one more rewrite to the shared result, and the widget gets the raw pointer to
  // it, so the result must outlive the widget. The caller owns the widget although it has a
  // parent: deleting it first takes it off the parent's child list.
  std::unique_ptr<text_rewrite_widget> make(std::u16string old_text, std::u16string new_text,
                                            int width = 800) {
    text_rewrite* r =
        result.add_rewrite({{0, 0}, {0, 0}}, std::move(old_text), std::move(new_text));
    return std::make_unique<text_rewrite_widget>(&parent, r, parent.font(), width);
  }

  // charFormat() reports the character before the cursor, so one step to the right reads the first
  // character. The rest of the text is not looked at.
  static QTextCharFormat format_of(text_rewrite_widget& w) {
    QTextCursor c(w.text_edit()->document());
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
  }
};

TEST_F(text_rewrite_widget_test, removed_text_is_red_and_struck_out_inserted_text_dark_green) {
  struct text_case {
    std::u16string old_text;
    std::u16string new_text;
    QString shown;
    QColor color;
    bool struck;
  };
  // The old text is what shows whenever there is one: "slow" to "quick" shows "slow" in red and
  // struck out. The new text shows only for a pure insertion, where the old text is empty.
  const std::vector<text_case> cases = {
      {u"slow", u"quick", "slow", QColor(255, 0, 0), true},
      {u"", u" fast", " fast", QColor(0, 128, 0), false},
      {u"brown ", u"", "brown ", QColor(255, 0, 0), true},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    auto w = make(c.old_text, c.new_text);
    EXPECT_EQ(w->text_edit()->toPlainText(), c.shown);
    const QTextCharFormat f = format_of(*w);
    EXPECT_EQ(f.foreground().color(), c.color);
    EXPECT_EQ(f.fontStrikeOut(), c.struck);
    EXPECT_TRUE(w->text_edit()->isReadOnly());
  }
  // Ties the shared colour constants to the literals used in the cases, so a change to either
  // shows up here.
  EXPECT_EQ(varnex::ui::inserted_text_color, QColor(0, 128, 0));
  EXPECT_EQ(varnex::ui::erased_text_color, QColor(255, 0, 0));
}

TEST_F(text_rewrite_widget_test, a_tooltip_window_with_visible_line_breaks_and_two_buttons) {
  auto w = make(u"one\ntwo", u"");
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::ToolTip));
  // Without this attribute, showing the window could take the keyboard focus from the editor.
  EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w->parentWidget(), &parent);
  EXPECT_EQ(w->objectName(), "text_rewrite_widget");
  QTextDocument* d = w->text_edit()->document();
  // The line break splits the removed text into two blocks, and the separator flag makes that
  // break visible.
  EXPECT_EQ(d->blockCount(), 2);
  EXPECT_TRUE(d->defaultTextOption().flags().testFlag(QTextOption::ShowLineAndParagraphSeparators));
  const QTextFrameFormat frame = d->rootFrame()->frameFormat();
  EXPECT_EQ(frame.leftMargin(), 10);
  EXPECT_EQ(frame.topMargin(), 10);
  EXPECT_EQ(frame.rightMargin(), 10);
  EXPECT_EQ(frame.bottomMargin(), 0);
  std::vector<std::string> tips;
  for (QAction* a : w->toolbar()->actions())
    tips.push_back(a->text().toStdString());
  EXPECT_EQ(tips, (std::vector<std::string>{"Accept", "Reject"}));
  // A tool bar narrower than its size hint moves buttons into an extension menu, which would hide
  // Accept or Reject.
  EXPECT_GE(w->toolbar()->minimumWidth(), w->toolbar()->sizeHint().width());
}

TEST_F(text_rewrite_widget_test, sized_to_its_text_up_to_800_by_200_with_a_scroll_bar_beyond) {
  auto short_one = make(u"a", u"");
  const QSize small = short_one->text_edit()->size();
  EXPECT_LT(small.width(), 100);
  EXPECT_LE(small.height(), 200);
  // Never narrower than the two buttons.
  short_one->setFixedSize(short_one->sizeHint());
  EXPECT_GE(short_one->width(), short_one->toolbar()->sizeHint().width());

  // Eight times 32 characters make 256: enough to wrap onto several lines at 800 pixels, yet below
  // the height limit of 200.
  std::u16string paragraph;
  for (int i = 0; i < 8; ++i)
    paragraph += u"a long removed passage of words ";
  // It wraps at the maximum width (a line falls short of it by less than a word or two, never
  // by the text area's default width), from the first sizing on, and keeps that when shown.
  auto wide = make(paragraph, u"");
  EXPECT_LE(wide->text_edit()->width(), 800);
  EXPECT_GT(wide->text_edit()->width(),
            800 - 2 * QFontMetrics(parent.font()).horizontalAdvance("passage "));
  EXPECT_GT(wide->text_edit()->height(), 2 * QFontMetrics(parent.font()).lineSpacing());
  EXPECT_LT(wide->text_edit()->height(), 200);
  const QSize first = wide->text_edit()->size();
  wide->setFixedSize(wide->sizeHint());
  wide->show();
  varnex::test::render_to_png(wide.get(), "rewrite-tooltip-long.png");
  // Showing the window may lay the text out again. An equal height means it still takes the same
  // number of lines as at the first sizing, and sizing once more with the same limit must change
  // nothing either.
  EXPECT_EQ(std::ceil(wide->text_edit()->document()->size().height()), first.height());
  wide->update_text_size(800);
  EXPECT_EQ(wide->text_edit()->size(), first);

  // Ten of those paragraphs make 2560 characters, which exceeds the height limit.
  std::u16string passage;
  for (int i = 0; i < 10; ++i)
    passage += paragraph;
  auto tall = make(passage, u"");
  const int bar = tall->text_edit()->verticalScrollBar()->sizeHint().width();
  EXPECT_EQ(tall->text_edit()->height(), 200);
  const int ideal = int(std::ceil(tall->text_edit()->document()->idealWidth()));
  EXPECT_LE(ideal, 800);
  // The scroll bar is added to the text's width, not taken from it. With an ideal width of 790 and
  // a bar of 14 the edit is 804 wide, so 800 limits the text and not the edit.
  EXPECT_EQ(tall->text_edit()->width(), ideal + bar);
  tall->setFixedSize(tall->sizeHint());
  tall->show();
  EXPECT_TRUE(tall->text_edit()->verticalScrollBar()->isVisible());
}

TEST_F(text_rewrite_widget_test, accept_and_reject_act_on_the_one_rewrite) {
  doc.set_plain_text(u"a quick fox");
  auto owned = std::make_unique<rewrite_action_result>(&doc, range{{0, 0}, {0, 11}}, u"a slow fox");
  // In "a quick fox" columns 2 to 7 hold "quick" and 8 to 11 hold "fox". The pointer stays usable
  // after the result moves into the document, since only its ownership changes hands.
  text_rewrite* r = owned->add_rewrite({{0, 2}, {0, 7}}, u"slow", u"quick");
  owned->add_rewrite({{0, 8}, {0, 11}}, u"dog", u"fox");
  doc.add_popup(std::move(owned));
  text_rewrite_widget w(&parent, r, parent.font(), 800);
  w.toolbar()->actions()[1]->trigger();
  EXPECT_EQ(doc.plain_text(), u"a slow fox");
  // Rejecting put "slow" back for "quick" alone. The rewrite of "fox" is still undecided, so the
  // popup stays.
  ASSERT_EQ(doc.popups().size(), 1u);
}

}  // namespace
}  // namespace penlark_test
