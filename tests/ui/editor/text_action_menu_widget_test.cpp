/*
 * Checks that the row widget for a text action passes for an ordinary menu item and keeps its
 * clicks apart. build() opens a real menu with a plain item and a row of the same text, and must
 * run first, since the pointers are null until then. Tests then compare grabbed pixels and sizes
 * of the two, or send events to the row and read the counters that its signals raise.
 */
#include "ui/editor/text_action_menu_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QWidgetAction>

#include "event_wait.h"
#include "ui/editor/text_document_context_menu.h"

namespace penlark_test {
namespace {

using varnex::ui::text_action_menu_widget;
using varnex::ui::text_document_context_menu;

class text_action_menu_widget_test : public ::testing::Test {
 protected:
  text_document_context_menu menu{nullptr};
  QAction* plain = nullptr;
  QWidgetAction* action = nullptr;
  text_action_menu_widget* row = nullptr;
  int activated = 0;
  int edits = 0;
  int deletes = 0;

  // A plain item with the same text above the row, so both are painted alike.
  void build(const QString& text, const QString& other_shortcut = {}) {
    menu.addAction("First");  // keeps the menu's frame off the compared items
    plain = menu.addAction(text);
    // A shortcut on another item is enough to make the menu reserve a shortcut column for its
    // items.
    if (!other_shortcut.isEmpty()) menu.addAction("Other")->setShortcut(other_shortcut);
    action = new QWidgetAction(&menu);
    action->setText(text);
    row = new text_action_menu_widget(action, menu, nullptr);
    // The action takes ownership of the row, and the menu is the action's parent, so the fixture
    // deletes neither.
    action->setDefaultWidget(row);
    menu.addAction(action);
    menu.addAction("Last");
    row->activated.connect([this] { ++activated; });
    row->edit_requested.connect([this] { ++edits; });
    row->delete_requested.connect([this] { ++deletes; });
    // popup() returns without waiting for a choice; positions and pixels can be relied on once the
    // row is visible.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(varnex::test::process_events_until([&] { return row->isVisible(); }));
  }

  void release(QWidget* w, QPoint at, Qt::MouseButton button) {
    // The event goes straight to the given widget without a search for the child under the point,
    // so a test can hand the row a release that lies over one of its buttons.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  // The part of an item left of the row's buttons, as the menu shows it.
  QImage text_part(QAction* a) {
    // Both items are cut at the same width, where the edit button begins, so the images have equal
    // sizes and differ just in how they are painted. Grabbing from the menu includes what it
    // paints beneath the row.
    const QRect r = menu.actionGeometry(a);
    return menu.grab(QRect(r.topLeft(), QSize(row->edit_button()->x(), r.height()))).toImage();
  }
};

TEST_F(text_action_menu_widget_test, looks_like_a_menu_item_plain_and_hovered) {
  build("Improve && Shorten");
  EXPECT_EQ(menu.actionGeometry(action).height(), menu.actionGeometry(plain).height());
  EXPECT_EQ(text_part(action), text_part(plain));
  // Hovering the row makes it the active item, highlighted as the plain one is when active.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(row, &enter);
  EXPECT_EQ(menu.activeAction(), action);
  const QImage hovered_row = text_part(action);
  EXPECT_NE(hovered_row, text_part(plain));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row, &leave);
  EXPECT_EQ(menu.activeAction(), action);  // the highlight stays
  // Activating the plain item takes the highlight off the row, so the two swap looks and can be
  // compared the other way round.
  menu.setActiveAction(plain);
  EXPECT_EQ(text_part(plain), hovered_row);
  EXPECT_NE(text_part(action), hovered_row);
}

TEST_F(text_action_menu_widget_test, buttons_paint_hovered_pressed_and_both) {
  build("Check");
  QToolButton* b = row->edit_button();
  auto paint = [&](bool hovered, bool pressed) {
    // Sets the flag that styles read as hovering, so the result does not depend on where the real
    // cursor is.
    b->setAttribute(Qt::WA_UnderMouse, hovered);
    b->setDown(pressed);
    return b->grab().toImage();
  };
  const QImage idle = paint(false, false);
  const QImage hovered = paint(true, false);
  const QImage pressed = paint(false, true);
  const QImage both = paint(true, true);
  EXPECT_NE(idle, hovered);
  EXPECT_NE(idle, pressed);
  EXPECT_NE(idle, both);
  EXPECT_NE(hovered, pressed);
  b->setDown(false);
}

TEST_F(text_action_menu_widget_test, sizes_by_the_menu_item_and_keeps_off_the_shortcut_column) {
  build("Improve && Shorten", "Ctrl+Shift+F12");
  QStyleOptionMenuItem option;
  menu.initStyleOption(&option, action);
  // Without a reserved column the margin checks below would pass with nothing to keep clear of.
  EXPECT_GT(option.reservedShortcutWidth, 0);
  EXPECT_EQ(row->layout()->contentsMargins(), QMargins(0, 0, option.reservedShortcutWidth + 25, 0));
  // The layout has to be applied before the button's geometry is read.
  varnex::test::process_pending_events();
  // right() is the last pixel inside, hence the 1: a row 300 wide with 80 reserved puts it at 300
  // - 1 - 80 - 25 = 194.
  EXPECT_EQ(row->delete_button()->geometry().right(),
            row->width() - 1 - option.reservedShortcutWidth - 25);
  // Measured with the mnemonic shown: the doubled ampersand counts once.
  QStyleOptionMenuItem plain_option;
  menu.initStyleOption(&plain_option, plain);
  // The expected width is worked out from the text alone, without the shortcut column, and the row
  // adds 52 to it.
  plain_option.reservedShortcutWidth = 0;
  const int text =
      plain_option.fontMetrics
          .boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, "Improve && Shorten")
          .width();
  EXPECT_EQ(row->sizeHint().width(),
            row->style()
                    ->sizeFromContents(QStyle::CT_MenuItem, &plain_option,
                                       QSize(text, plain_option.fontMetrics.height()), nullptr)
                    .width() +
                52);
}

TEST_F(text_action_menu_widget_test, a_left_release_outside_the_buttons_activates_only) {
  build("Check");
  const QPoint on_text(10, row->height() / 2);
  release(row, on_text, Qt::RightButton);
  release(row, on_text, Qt::MiddleButton);
  // These two reach the row itself, which has to see that the point belongs to a button and stay
  // quiet.
  release(row, row->edit_button()->geometry().center(), Qt::LeftButton);
  release(row, row->delete_button()->geometry().center(), Qt::LeftButton);
  EXPECT_EQ(activated, 0);
  release(row, on_text, Qt::LeftButton);
  EXPECT_EQ(activated, 1);
  row->edit_button()->click();
  row->delete_button()->click();
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(deletes, 1);
  // The button clicks must not count as an activation of the row as well.
  EXPECT_EQ(activated, 1);
  // A disabled action disables its row and the buttons with it.
  action->setEnabled(false);
  EXPECT_FALSE(row->isEnabled());
  // Sent directly, the release still arrives at the disabled row, and click() does nothing on a
  // disabled button, so the three counters keep their values.
  release(row, on_text, Qt::LeftButton);
  row->edit_button()->click();
  row->delete_button()->click();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(deletes, 1);
}

}  // namespace
}  // namespace penlark_test
