/*
 * Sends synthetic Qt events to a document list view and checks what comes out of it: hover and
 * press state in its delegate, request signals, selection, tool tips, context menu and in-place
 * editor. The fixture loads three documents, shows the view and turns both request signals into
 * log lines, so a test can check for silence as well as for order. Mouse events are handled before
 * sendEvent() returns, but paints, the editor's commit and cloud replies take effect once Qt's
 * queue or the fixture's loop is run. The closing test uses a plain string model instead of
 * documents.
 */
#include "ui/editor/cloud_document_list_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStringListModel>
#include <QTimer>
#include <QToolTip>

#include "document_list_fixture.h"
#include "event_wait.h"
#include "ui/editor/document_list_delegate.h"

namespace {

using testing::ElementsAre;
using varnex::cloud_document_list_item;
using varnex::test::process_events_until;
using varnex::test::process_pending_events;
using varnex::test::scripted_cloud_client;
using varnex::ui::cloud_document_list_view;
using varnex::ui::document_list_delegate;

// The view, telling whether its in-place editor is open.
class probed_view : public cloud_document_list_view {
 public:
  // state() and EditingState are protected in QAbstractItemView, so reading them takes a subclass.
  bool editing() const { return state() == EditingState; }
};

// Counts the viewport's paints.
class paint_counter : public QObject {
 public:
  // Paints since the last reset; repaints() reads the number and sets it back to zero.
  int paints = 0;
  // Returning false passes the event on, so the viewport still paints while it is being counted.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The view over the model of three documents, shown offscreen 300 pixels wide; every
// request it makes goes into one log.
class cloud_document_list_view_test : public varnex::test::document_list_fixture {
 protected:
  void SetUp() override {
    // Alpha, Beta and Gamma take rows 0, 1 and 2; the row numbers and log lines in the tests
    // depend on it.
    load({u"Alpha", u"Beta", u"Gamma"});
    view = std::make_unique<probed_view>();
    view->setModel(model.get());
    view->resize(300, 200);
    view->show();
    // A fatal failure here makes GoogleTest skip the test body, so no test asks for rectangles of
    // a view that never showed.
    ASSERT_TRUE(process_events_until([&] { return view->isVisible(); }));
    // An item view draws its rows on the viewport, so the filter goes there and not on the view
    // itself.
    view->viewport()->installEventFilter(&counter);
    view->download_requested.connect(
        [this](const cloud_document_list_item* it) { log.push_back("download " + name(it)); });
    view->remove_requested.connect(
        [this](const cloud_document_list_item* it) { log.push_back("remove " + name(it)); });
  }

  void TearDown() override {
    // setModel() does not take ownership, so the view goes first, before the base fixture takes
    // down its part.
    view.reset();
    document_list_fixture::TearDown();
  }

  static std::string name(const cloud_document_list_item* it) { return varnex::to_utf8(it->name); }

  // Gives a button's rectangle in viewport coordinates, the same that mouse() expects. Button 0
  // renames, 1 downloads and 2 deletes.
  QRect square(int row, int button) const {
    return document_list_delegate::button_rects(
        view->visualRect(model->index(row, 0)))[static_cast<std::size_t>(button)];
  }

  // Qt's buttons() tells what is held after the event, so a press carries its own button and a
  // release carries none. A move has no button of its own and reports none held, also between the
  // press and the release of click().
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent e(type, at, view->viewport()->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }
  void move(QPoint at) { mouse(QEvent::MouseMove, at); }
  // A click as the user makes it: the pointer arrives, then presses, then releases.
  void click(QPoint press_at, QPoint release_at) {
    move(press_at);
    mouse(QEvent::MouseButtonPress, press_at);
    move(release_at);
    mouse(QEvent::MouseButtonRelease, release_at);
  }

  // Gives the paints since the previous call. update() merely queues a paint, so the pending
  // events must run before the counter is read.
  int repaints() {
    process_pending_events();
    return std::exchange(counter.paints, 0);
  }

  // Refers to the delegate the view is using, so each call reads its present hover and press rows.
  document_list_delegate& state() { return *view->delegate(); }

  std::unique_ptr<probed_view> view;
  paint_counter counter;
  // Holds "download " or "remove " followed by the document's name in UTF-8, in the order the
  // signals came.
  std::vector<std::string> log;
};

// hovered_button_rows has one slot for each button, holding the row where that button is under the
// pointer, or -1. So {1, -1, -1} means the first button of row 1.
TEST_F(cloud_document_list_view_test, the_buttons_under_the_pointer_are_tracked_and_repainted) {
  // Drops the paints caused by showing the view, so the next count belongs to the move.
  repaints();
  move(square(1, 0).center());
  EXPECT_EQ(state().hovered_row, 1);
  EXPECT_EQ(state().hovered_button_rows, (std::array<int, 3>{1, -1, -1}));
  EXPECT_GE(repaints(), 1);
  // Within the same button: nothing changes, nothing is painted.
  move(square(1, 0).center() + QPoint(1, 1));
  EXPECT_EQ(repaints(), 0);
  // Edges count.
  move(square(1, 1).topLeft());
  EXPECT_EQ(state().hovered_button_rows, (std::array<int, 3>{-1, 1, -1}));
  EXPECT_GE(repaints(), 1);
  // bottomRight() is the last pixel inside a QRect, not one past it, so this corner must still hit
  // the button.
  move(square(1, 2).bottomRight());
  EXPECT_EQ(state().hovered_button_rows, (std::array<int, 3>{-1, -1, 1}));
  // Between two buttons the row stays hovered.
  move(square(1, 1).topRight() + QPoint(2, 0));
  EXPECT_EQ(state().hovered_row, 1);
  EXPECT_EQ(state().hovered_button_rows, (std::array<int, 3>{-1, -1, -1}));
  move(square(2, 0).center());
  EXPECT_EQ(state().hovered_row, 2);
  // Drops the paints of the moves above, so that the next count shows the hover being cleared.
  repaints();
  // Below the last row, and when the pointer leaves, nothing is hovered.
  move(QPoint(150, 190));
  EXPECT_EQ(state().hovered_row, -1);
  EXPECT_GE(repaints(), 1);
  // Puts the pointer on a button first, so that the leave event has a row and a button to clear.
  move(square(0, 2).center());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view->viewport(), &leave);
  EXPECT_EQ(state().hovered_row, -1);
  EXPECT_EQ(state().hovered_button_rows, (std::array<int, 3>{-1, -1, -1}));
}

// A button acts on release over the same button it went down on, and never selects.
TEST_F(cloud_document_list_view_test, a_button_acts_only_when_pressed_and_released_on_it) {
  // Row 0 is current and none of the cases touches it, so a button that selected its row would
  // show up as a change.
  view->setCurrentIndex(model->index(0, 0));
  // "edit then download" goes down on button 0 of row 1 and comes up on button 1 of the same row,
  // so its log must stay empty.
  const struct {
    const char* what;
    int row, pressed, released;  // released -1: off the row, below the last one
    std::vector<std::string> log;
  } cases[] = {
      {"delete", 1, 2, 2, {"remove Beta"}}, {"download", 2, 1, 1, {"download Gamma"}},
      {"edit then download", 1, 0, 1, {}},  {"delete then off", 1, 2, -1, {}},
      {"download then edit", 2, 1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    const QPoint release = c.released < 0 ? QPoint(150, 190) : square(c.row, c.released).center();
    // The events are sent singly and not through click(), because the pressed state has to be read
    // between press and release.
    move(square(c.row, c.pressed).center());
    mouse(QEvent::MouseButtonPress, square(c.row, c.pressed).center());
    std::array<int, 3> pressed{-1, -1, -1};
    // Just the pressed button's slot gets the row: "delete" on row 1 gives {-1, -1, 1}.
    pressed[static_cast<std::size_t>(c.pressed)] = c.row;
    EXPECT_EQ(state().pressed_button_rows, pressed);
    move(release);
    mouse(QEvent::MouseButtonRelease, release);
    // The release clears the press whether or not it acted, so no press carries over into the next
    // case.
    EXPECT_EQ(state().pressed_button_rows, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_THAT(view->selectionModel()->selectedRows(), testing::SizeIs(1));
    EXPECT_EQ(view->selectionModel()->selectedRows()[0].row(), 0);
    EXPECT_FALSE(view->editing());
  }
  // The edit button edits the row's name in place.
  click(square(2, 0).center(), square(2, 0).center());
  EXPECT_TRUE(view->editing());
  // The editor opens for row 2 while row 0 stays current, so the button works on its own row and
  // not on the current one.
  EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(cloud_document_list_view_test, a_press_beside_the_buttons_selects_the_row) {
  // x = 40 lies over the name, left of the buttons, so the click is an ordinary row selection.
  click(QPoint(40, view->visualRect(model->index(2, 0)).center().y()),
        QPoint(40, view->visualRect(model->index(2, 0)).center().y()));
  EXPECT_EQ(view->currentIndex().row(), 2);
  EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {}));
  EXPECT_TRUE(log.empty());
}

TEST_F(cloud_document_list_view_test, another_button_ends_a_press_without_acting) {
  move(square(0, 2).center());
  mouse(QEvent::MouseButtonPress, square(0, 2).center());
  mouse(QEvent::MouseButtonRelease, square(0, 2).center(), Qt::RightButton);
  EXPECT_EQ(state().pressed_button_rows, (std::array<int, 3>{-1, -1, -1}));
  // The right button's release has already dropped the press, so this left release over the very
  // same square has nothing to complete.
  mouse(QEvent::MouseButtonRelease, square(0, 2).center());
  EXPECT_TRUE(log.empty());
}

TEST_F(cloud_document_list_view_test, tool_tips_name_the_buttons) {
  // Sends the help event directly, so no hover delay has to pass, and gives an empty string when
  // no tip is showing.
  const auto tip_at = [&](QPoint at) {
    QHelpEvent e(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tip_at(square(1, 0).center()), "Rename");
  EXPECT_EQ(tip_at(square(1, 1).center()), "Download");
  EXPECT_EQ(tip_at(square(1, 2).center()), "Delete");
  // Beside the buttons the tip goes (after its short fade).
  tip_at(QPoint(40, square(1, 2).center().y()));
  EXPECT_TRUE(process_events_until([] { return !QToolTip::isVisible(); }));
}

TEST_F(cloud_document_list_view_test, the_context_menu_offers_the_three_commands) {
  const QPoint on_beta(40, view->visualRect(model->index(1, 0)).center().y());
  // With no row under the point the result is null, not an empty menu.
  EXPECT_EQ(view->make_context_menu(QPoint(40, 190)), nullptr);
  auto menu = view->make_context_menu(on_beta);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (QAction* a : menu->actions())
    entries.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  // Other checks trigger the actions by position and rely on this order: 0 is Download, 1 Rename,
  // 2 the separator and 3 Delete.
  EXPECT_THAT(entries, ElementsAre("Download", "Rename", "-", "Delete"));
  // One comparison covers both kinds: a command must have an icon and the separator must not.
  for (QAction* a : menu->actions())
    EXPECT_EQ(a->isSeparator(), a->icon().isNull());
  menu->actions()[0]->trigger();
  menu->actions()[3]->trigger();
  EXPECT_THAT(log, ElementsAre("download Beta", "remove Beta"));
  menu->actions()[1]->trigger();
  EXPECT_TRUE(view->editing());
  // Rename sends no request; it shows as an editor widget placed on Beta's row.
  EXPECT_NE(view->indexWidget(model->index(1, 0)), nullptr);
}

// A document that went while its menu was open is not acted on; the menu's rename still
// finds a document that has only moved.
TEST_F(cloud_document_list_view_test, the_context_menu_follows_its_document) {
  // Both menus are made before anything changes, while Beta is at row 1 and Gamma at row 2.
  auto beta_menu = view->make_context_menu(view->visualRect(model->index(1, 0)).center());
  auto gamma_menu = view->make_context_menu(view->visualRect(model->index(2, 0)).center());
  // Descending order gives Gamma, Beta, Alpha. Once Beta is deleted Gamma is at row 0 and Alpha at
  // row 1, so the row 2 that Gamma's menu was made for no longer exists.
  model->set_sort_mode(varnex::ui::cloud_document_list_model::sort_mode::name_descending);
  auto del = list->delete_document(at(1), [](const auto&) {});
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  beta_menu->actions()[0]->trigger();
  beta_menu->actions()[3]->trigger();
  beta_menu->actions()[1]->trigger();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(view->editing());
  gamma_menu->actions()[1]->trigger();
  EXPECT_TRUE(view->editing());
  // at() counts in the list's order, not the view's: with Beta gone, at(1) is Gamma, and its row
  // is looked up from the pointer.
  EXPECT_NE(view->indexWidget(model->index(model->row_for_document_ptr(at(1)), 0)), nullptr);
}

// The menu of a right-click runs its choice before it is gone; below the rows none opens.
TEST_F(cloud_document_list_view_test, a_right_click_opens_the_menu_of_its_row) {
  const auto right_click = [&](QPoint at, const QString& choose) {
    QStringList seen;
    // Queued before the event is sent, so the choice runs as soon as events are processed, even if
    // the open menu keeps sendEvent() from returning.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions())
        if (a->text() == choose) a->trigger();
      seen.push_back(menu->title());
      menu->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &e);
    // When no menu opened, the timer fires here. It holds references to this lambda's locals, so
    // it must run before they go.
    process_pending_events();
    return seen.size();
  };
  EXPECT_EQ(right_click(view->visualRect(model->index(2, 0)).center(), "Delete"), 1);
  EXPECT_THAT(log, ElementsAre("remove Gamma"));
  EXPECT_EQ(right_click(QPoint(40, 190), "Delete"), 0);
  EXPECT_THAT(log, ElementsAre("remove Gamma"));
  // findChildren() searches the whole tree below the view, so a closed menu still parented there
  // would be found.
  EXPECT_EQ(view->findChildren<QMenu*>().size(), 0);
}

// The platform's edit key (F2 here) edits the current row; Enter hands the name to the model.
TEST_F(cloud_document_list_view_test, the_edit_key_renames_the_current_row) {
  view->setFocus();
  view->setCurrentIndex(model->index(1, 0));
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &f2);
  ASSERT_TRUE(view->editing());
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(model->index(1, 0)));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "Beta");
  const QRect row = view->visualRect(model->index(1, 0));
  // The editor leaves 12 pixels on the left and 80 on the right for the buttons: in a row with
  // left() 0 and right() 297 it spans 12 to 217, at the row's full height.
  EXPECT_EQ(editor->geometry(),
            QRect(QPoint(row.left() + 12, row.top()), QPoint(row.right() - 80, row.bottom())));
  editor->setText("  <b>Beta</b> 2 ");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  process_pending_events();  // the delegate commits on a later turn
  // Qt's queue had to run first, because the commit that leads to the rename request comes out of
  // it.
  loop.run_pending();
  const auto calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 1u);
  // The outer spaces are trimmed, while the angle brackets and the inner space are sent as typed.
  EXPECT_EQ(calls[0].args["name"], "<b>Beta</b> 2");
  // A click or a double-click does not edit.
  answer_rename(2, u"<b>Beta</b> 2");
  const QPoint on_row(40, view->visualRect(model->index(0, 0)).center().y());
  click(on_row, on_row);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, on_row, view->viewport()->mapToGlobal(on_row),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &dbl);
  EXPECT_FALSE(view->editing());
}

// Over another model the rows show, but the buttons and the menu do nothing.
TEST(cloud_document_list_view_other_model, buttons_and_menu_do_nothing) {
  // Declared before the view, so it is destroyed after the view that points to it.
  QStringListModel names({"One", "Two"});
  probed_view view;
  view.setModel(&names);
  view.resize(300, 200);
  view.show();
  int requests = 0;
  view.download_requested.connect([&](const cloud_document_list_item*) { ++requests; });
  view.remove_requested.connect([&](const cloud_document_list_item*) { ++requests; });
  const QRect row = view.visualRect(names.index(0));
  const auto squares = document_list_delegate::button_rects(row);
  for (const QRect& s : squares) {
    // Each square gets the full sequence that would make a button act over the document model.
    for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, s.center(), view.viewport()->mapToGlobal(s.center()),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QApplication::sendEvent(view.viewport(), &e);
    }
  }
  EXPECT_EQ(requests, 0);
  EXPECT_FALSE(view.editing());
  // The point is on a row, so the null comes from the model and not from the position.
  EXPECT_EQ(view.make_context_menu(row.center()), nullptr);
}

}  // namespace
