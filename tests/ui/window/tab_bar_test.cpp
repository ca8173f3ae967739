/*
 * Tests the document tab bar on its own, without the main window. A recorder collects the bar's
 * signals in order, and send_mouse delivers handmade mouse events straight to a chosen widget. A
 * drag starts with a press and a short move on the tab's own toolbar, then goes on with moves and
 * a release sent to the bar. The tests compare the recorded signals with the bar's state
 * afterwards, since some index changes are reported only by a move signal.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "ui/editor/document_tab_bar.h"
#include "ui/editor/document_tab_widget.h"
#include "window_fixture.h"

namespace varnex::test {

using ui::document_tab_bar;

namespace {

// Create it before the first add_tab, or the signal for index 0 is missed. The lambdas capture
// this, so a recorder must not be copied or moved to another address while the bar can emit.
struct recorder {
  std::vector<int> current;
  std::vector<std::pair<int, int>> moves;
  std::vector<int> closes;
  int close_all = 0;

  explicit recorder(document_tab_bar& bar) {
    QObject::connect(&bar, &document_tab_bar::current_changed,
                     [this](int i) { current.push_back(i); });
    QObject::connect(&bar, &document_tab_bar::tab_moved,
                     [this](int f, int t) { moves.emplace_back(f, t); });
    QObject::connect(&bar, &document_tab_bar::tab_close_requested,
                     [this](int i) { closes.push_back(i); });
    QObject::connect(&bar, &document_tab_bar::close_all_requested, [this] { ++close_all; });
  }
};

// Qt separates the button that caused the event from those held after it: a move passes NoButton
// with LeftButton held, a release passes LeftButton with none held. sendEvent returns after
// handling, so callers can check results at once.
void send_mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

TEST(tab_bar_test, removing_tabs_keeps_the_current_one) {
  struct row {
    const char* what;
    int current;
    int removed;
    int expected_current;
    QString expected_title;
  };
  // Each row starts from A, B, C. With B current at 1, removing A slides B to 0, and removing B
  // lets C take over index 1. With C current at 2, removing it leaves no tab at 2, so the choice
  // falls back to B at 1.
  const std::vector<row> rows = {
      {"an earlier tab", 1, 0, 0, "B"},
      {"the current tab", 1, 1, 1, "C"},
      {"a later tab", 1, 2, 1, "B"},
      {"the current last tab", 2, 2, 1, "B"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    document_tab_bar bar(nullptr);
    recorder rec(bar);
    EXPECT_EQ(bar.add_tab("A"), 0);
    bar.add_tab("B");
    bar.add_tab("C");
    // Only the first tab becomes current by being added; B and C cause no signal.
    EXPECT_EQ(rec.current, std::vector<int>({0}));
    bar.set_current_index(r.current);
    bar.remove_tab(r.removed);
    EXPECT_EQ(bar.current_index(), r.expected_current);
    EXPECT_EQ(rec.current.back(), r.expected_current);
    EXPECT_EQ(bar.tab(bar.current_index())->title(), r.expected_title);
    EXPECT_TRUE(bar.tab(bar.current_index())->selected());
  }
  document_tab_bar bar(nullptr);
  recorder rec(bar);
  bar.add_tab("only");
  bar.remove_tab(0);
  // Removing the last remaining tab reports -1, meaning no current tab.
  EXPECT_EQ(rec.current, std::vector<int>({0, -1}));
}

TEST(tab_bar_test, dragging_moves_tabs_step_by_step_and_the_current_follows) {
  document_tab_bar bar(nullptr);
  bar.resize(600, 40);
  recorder rec(bar);
  for (const char* t : {"A", "B", "C"})
    bar.add_tab(t);
  bar.set_current_index(1);
  // Tab geometry is read below, so the bar has to be shown and laid out first.
  bar.show();
  process_pending_events();

  ui::document_tab_widget* a = bar.tab(0);
  QToolBar* handle = a->toolbar();
  const QPoint start(5, handle->height() / 2);
  send_mouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // This move starts the drag without reordering: the first recorded move comes from crossing B.
  send_mouse(handle, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  // Over B, then over C, in the bar's coordinates.
  for (int target : {1, 2}) {
    // Looked up anew on each pass. After the first step the order is B, A, C, so index 2 still
    // means C. The rectangle is relative to the tab's parent, which is why it goes through global
    // coordinates.
    const QRect g = bar.tab(target)->geometry();
    const QPoint in_bar =
        bar.mapFromGlobal(bar.tab(target)->parentWidget()->mapToGlobal(g.center()));
    send_mouse(&bar, QEvent::MouseMove, in_bar, Qt::NoButton, Qt::LeftButton);
  }
  send_mouse(&bar, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
  // One signal per tab crossed, each with indexes valid at that moment, rather than a single jump
  // from 0 to 2.
  EXPECT_EQ(rec.moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(bar.tab(2), a);
  // B was current at 1 and slid to 0 when A passed it. No current_changed tells of this, as the
  // last one recorded is still 1, so a listener that keeps an index must adjust it from tab_moved.
  EXPECT_EQ(bar.current_index(), 0);
  EXPECT_EQ(bar.tab(0)->title(), "B");
  EXPECT_TRUE(bar.tab(0)->selected());
  // The drag did not activate A.
  EXPECT_EQ(rec.current.back(), 1);
}

// A tab that goes during a drag (a cloud document deleted meanwhile): the dragged tab stays
// the one under the pointer, and the drag ends with the dragged tab itself.
TEST(tab_bar_test, a_tab_removed_during_a_drag) {
  // In A, B, C, D the dragged tab is C at 2. The cases remove a tab before it, C itself, and a tab
  // after it.
  for (const int removed : {0, 2, 3}) {
    SCOPED_TRACE(removed);
    document_tab_bar bar(nullptr);
    bar.resize(800, 40);
    recorder rec(bar);
    for (const char* t : {"A", "B", "C", "D"})
      bar.add_tab(t);
    bar.show();
    process_pending_events();
    // Kept to identify the tab after indexes shift; it is not used again when C itself is removed.
    ui::document_tab_widget* dragged = bar.tab(2);
    QToolBar* handle = dragged->toolbar();
    const QPoint start(5, handle->height() / 2);
    send_mouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send_mouse(handle, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    bar.remove_tab(removed);
    // Lets the remaining tabs settle in their new places before over() reads their geometry.
    process_pending_events();
    const auto over = [&](int target) {
      const QRect g = bar.tab(target)->geometry();
      send_mouse(&bar, QEvent::MouseMove,
                 bar.mapFromGlobal(bar.tab(target)->parentWidget()->mapToGlobal(g.center())),
                 Qt::NoButton, Qt::LeftButton);
    };
    over(0);
    // Losing the dragged tab ends the drag at once: the later move reorders nothing and the mouse
    // grab is already gone.
    if (removed == 2) {
      EXPECT_TRUE(rec.moves.empty());
      EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    } else {
      // Without A, C sits at 1 and moves to 0. Without D, it sits at 2 and reaches 0 in one move,
      // since the pointer lands directly on the first tab.
      ASSERT_EQ(rec.moves.size(), 1u);
      EXPECT_EQ(bar.tab(0), dragged);
    }
    send_mouse(&bar, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  }
}

TEST(tab_bar_test, click_activates_right_click_does_nothing) {
  document_tab_bar bar(nullptr);
  recorder rec(bar);
  bar.add_tab("A");
  bar.add_tab("B");
  // The same toolbar also starts drags; a left press and release with no movement between counts
  // as a click.
  QToolBar* handle = bar.tab(1)->toolbar();
  send_mouse(handle, QEvent::MouseButtonPress, QPoint(3, 3), Qt::RightButton, Qt::RightButton);
  send_mouse(handle, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(bar.current_index(), 0);
  send_mouse(handle, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  send_mouse(handle, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(bar.current_index(), 1);
}

TEST(tab_bar_test, modified_dot_hover_close_and_close_all) {
  document_tab_bar bar(nullptr);
  recorder rec(bar);
  bar.add_tab("A");
  ui::document_tab_widget* tab = bar.tab(0);
  EXPECT_EQ(tab->button_icon_name(), "close");
  bar.set_tab_modified(0, true);
  EXPECT_EQ(tab->button_icon_name(), "dot-filled");
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // No real pointer exists here, so hover is simulated with enter and leave events. Hovering swaps
  // the dot of a modified tab for the close icon.
  QCoreApplication::sendEvent(tab, &enter);
  EXPECT_EQ(tab->button_icon_name(), "close");
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(tab, &leave);
  EXPECT_EQ(tab->button_icon_name(), "dot-filled");
  bar.set_tab_modified(0, false);
  EXPECT_EQ(tab->button_icon_name(), "close");

  // The close request arrives on a later turn, after the button's click has ended.
  tab->close_button()->click();
  EXPECT_TRUE(rec.closes.empty());
  ASSERT_TRUE(process_events_until([&] { return !rec.closes.empty(); }));
  EXPECT_EQ(rec.closes, std::vector<int>({0}));

  ASSERT_EQ(bar.toolbar()->actions().size(), 1);
  EXPECT_EQ(bar.toolbar()->actions()[0]->toolTip(), "Close All");
  bar.toolbar()->actions()[0]->trigger();
  // Unlike the close request of a single tab, this signal has arrived by the time trigger()
  // returns.
  EXPECT_EQ(rec.close_all, 1);
}

TEST(tab_bar_test, titles_are_plain_text) {
  document_tab_bar bar(nullptr);
  bar.add_tab("<img src=x>");
  auto* label = bar.tab(0)->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  // The format is the check that matters: text() returns the raw string even when a label renders
  // it as rich text.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "<img src=x>");
}

}  // namespace varnex::test
