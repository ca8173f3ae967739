/*
 * Tests how the editor view shows, switches and closes the tooltip of the rewrite under the
 * pointer. Pointer moves and enter or leave events start or stop the view's show and hide timers,
 * a fake clock runs them out, and state() reduces the outcome to a few words to compare. Later
 * tests accept, reject, undo or erase rewrites, or destroy the view, while a tooltip is open. The
 * hover tests load text, make the view and add a result before the first move, in that order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "event_wait.h"
#include "ui/editor/text_popup_widget.h"
#include "ui/editor/text_rewrite_widget.h"

namespace penlark_test {
namespace {

using varnex::ui::text_rewrite_widget;

class rewrite_hover : public editor_fixture {
 protected:
  // Plain pointers into what the document owns, null until a test sets them.
  rewrite_action_result* result = nullptr;
  text_rewrite* beta = nullptr;
  text_rewrite* gamma = nullptr;

  // "alpha beta gamma delta" with "beta" and "gamma" as two neighbouring rewrites.
  void make_rewrites() {
    load(u"alpha beta gamma delta\nsecond line");
    make_view();
    // Ranges are line and column pairs with the end left out: "beta" fills columns 6 to 9 and
    // "gamma" 11 to 15, so the space at column 10 is all that parts them. The line has 22
    // characters, which makes the result cover it whole.
    result = add_rewrite_result(
        {{0, 0}, {0, 22}}, u"alpha b g delta",
        {{{{0, 6}, {0, 10}}, u"b", u"beta"}, {{{0, 11}, {0, 16}}, u"g", u"gamma"}});
    beta = result->rewrite_list()[0];
    gamma = result->rewrite_list()[1];
  }

  std::string state() const {
    // Without a tooltip only the show timer is told; a hide timer running on its own still reads
    // as "waiting" or "idle", so a test that cares asks for it separately.
    const bool shown = view->rewrite_tooltip() != nullptr;
    if (!shown) return view->show_timer_active() ? "waiting" : "idle";
    const std::string which = view->rewrite_tooltip()->rewrite() == beta    ? " beta"
                              : view->rewrite_tooltip()->rewrite() == gamma ? " gamma"
                                                                            : " other";
    return (view->hide_timer_active() ? "closing" : "shown") + which;
  }

  // Which rewrite the shown tooltip is for: "beta", "gamma", "other" or "none".
  std::string state_of_tooltip() const {
    if (!view->rewrite_tooltip()) return "none";
    // Goes by the text and not by the pointers that state() compares, so it also works in a test
    // that leaves beta and gamma unset.
    const std::u16string text = view->rewrite_tooltip()->rewrite()->new_text();
    return text == u"beta" || text == u"gamma" ? narrow_name(text) : "other";
  }
  static std::string narrow_name(const std::u16string& s) {
    // Cuts each UTF-16 unit down to a char, which is right for ASCII; the caller passes just
    // "beta" or "gamma".
    return std::string(s.begin(), s.end());
  }

  // Moves the real cursor up and left of the view, so that its global position is over no rewrite
  // when a leave event follows.
  void pointer_away() { QCursor::setPos(view->mapToGlobal(QPoint(-500, -500))); }
};

int wake_up_delay() {
  // The delay depends on the style in use, so tests ask for it instead of fixing a number.
  return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

TEST_F(rewrite_hover, the_tooltip_follows_the_pointer_on_fake_time) {
  make_rewrites();
  // The steps below stop one millisecond short of the delay, which needs a delay of at least two.
  ASSERT_GT(wake_up_delay(), 1);
  const QPoint on_alpha = char_center({0, 1});
  const QPoint on_beta = char_center({0, 7});
  const QPoint on_beta_too = char_center({0, 9});
  const QPoint on_gamma = char_center({0, 13});
  const long delay = wake_up_delay();

  struct step {
    const char* what;
    std::function<void()> act;
    std::string expected;
  };
  // The order matters: each step starts from the state the one before it left. The wake-up delay
  // is split into delay - 1 and 1 with a move in between, so a timer restarted by that move would
  // still be "waiting" at "the delay's end". In the same way 299 leaves the tooltip closing, and
  // coming back then must cancel the hiding, or the 5000 that follow would close it.
  const std::vector<step> steps = {
      {"onto plain text", [&] { move_to(on_alpha); }, "idle"},
      {"onto a rewrite", [&] { move_to(on_beta); }, "waiting"},
      {"most of the delay", [&] { clock.advance(delay - 1); }, "waiting"},
      // Further moves do not restart the wake-up delay.
      {"along the rewrite", [&] { move_to(on_beta_too); }, "waiting"},
      {"the delay's end", [&] { clock.advance(1); }, "shown beta"},
      {"on the shown rewrite", [&] { move_to(on_beta); }, "shown beta"},
      {"off every rewrite", [&] { move_to(on_alpha); }, "closing beta"},
      {"almost the hide delay", [&] { clock.advance(299); }, "closing beta"},
      {"back onto it", [&] { move_to(on_beta); }, "shown beta"},
      {"long after", [&] { clock.advance(5000); }, "shown beta"},
      {"onto the neighbour", [&] { move_to(on_gamma); }, "closing beta"},
      // The switch comes with the hide delay alone.
      {"the hide delay", [&] { clock.advance(300); }, "shown gamma"},
      {"out of the viewport", [&] { leave(view->viewport()); }, "closing gamma"},
      {"into the tooltip", [&] { enter(view->rewrite_tooltip()); }, "shown gamma"},
      {"out of the tooltip",
       [&] {
         // The cursor goes first, so that nothing is under it once the hide delay ends; the step
         // after this expects "idle" and not another tooltip.
         pointer_away();
         leave(view->rewrite_tooltip());
       },
       "closing gamma"},
      {"the hide delay, pointer elsewhere", [&] { clock.advance(300); }, "idle"},
      {"onto a rewrite again", [&] { move_to(on_beta); }, "waiting"},
      {"out of the viewport while waiting",
       [&] {
         // Leaving must stop the show timer at once; the next step lets a full delay pass to prove
         // that no tooltip comes late.
         pointer_away();
         leave(view->viewport());
       },
       "idle"},
      {"the delay passes", [&] { clock.advance(delay); }, "idle"},
      {"onto a rewrite, then off it", [&] { move_to(on_gamma), move_to(on_alpha); }, "idle"},
      {"the timer had stopped", [&] { clock.advance(delay); }, "idle"},
  };
  // A mismatch does not end the loop, so one wrong step can make later ones fail too; the first
  // one reported is the one to look at.
  for (const step& s : steps) {
    s.act();
    EXPECT_EQ(state(), s.expected) << "after " << s.what;
  }
}

TEST_F(rewrite_hover, a_text_change_hides_the_tooltip_and_a_running_timer_acts_afterwards) {
  make_rewrites();
  move_to(char_center({0, 7}));
  clock.advance(wake_up_delay());
  ASSERT_EQ(state(), "shown beta");
  move_to(char_center({0, 13}));
  ASSERT_EQ(state(), "closing beta");
  // The caret goes to the second line, so the typed letter changes the document but neither
  // rewrite.
  doc.set_pos_move_anchor({1, 0});
  key(Qt::Key_X, "x");
  EXPECT_EQ(view->rewrite_tooltip(), nullptr);
  // The tooltip is gone but its hide timer runs on. When it ends, the view looks at what is under
  // the pointer, now "gamma", and shows that without a wake-up delay.
  EXPECT_TRUE(view->hide_timer_active());
  clock.advance(300);
  EXPECT_EQ(state(), "shown gamma");
}

TEST_F(rewrite_hover, the_line_break_counts_a_quarter_line_past_the_line_end) {
  load(u"first words\nnext line");
  make_view();
  add_rewrite_result({{0, 6}, {1, 0}}, u"", {{{{0, 6}, {1, 0}}, u"", u"words\n"}});
  text_rewrite* words =
      dynamic_cast<rewrite_action_result*>(doc.popups()[0].get())->rewrite_list()[0];
  // Column 11 is the end of "first words", so this is the caret's rectangle just after the last
  // letter, where the line break has its hover area.
  const QRect end = view->cursorRect(cursor_at({0, 11}));
  const int h = end.bottom() - end.top() + 1;
  const int y = end.center().y();
  EXPECT_EQ(view->rewrite_at(char_center({0, 8})), words);
  EXPECT_EQ(view->rewrite_at(char_center({0, 2})), nullptr);
  EXPECT_EQ(view->rewrite_at(QPoint(end.left() + h / 4 - 2, y)), words);
  EXPECT_EQ(view->rewrite_at(QPoint(end.left() + h / 4 + 2, y)), nullptr);
  EXPECT_EQ(view->rewrite_at(QPoint(end.left() + 300, y)), nullptr);
  EXPECT_EQ(view->rewrite_at(char_center({1, 2})), nullptr);
}

TEST_F(rewrite_hover, a_removal_is_found_on_its_marked_character_and_the_first_result_wins) {
  load(u"one two three four");
  make_view();
  // "two " was removed before "three"; the mark is the space before the position.
  add_rewrite_result({{0, 0}, {0, 18}}, u"", {{{{0, 8}, {0, 8}}, u"two ", u""}});
  // This second rewrite covers columns 4 to 12 and so overlaps the first one's mark at column 7.
  add_rewrite_result({{0, 0}, {0, 18}}, u"", {{{{0, 4}, {0, 13}}, u"", u"two three"}});
  auto* first = dynamic_cast<rewrite_action_result*>(doc.popups()[0].get());
  auto* second = dynamic_cast<rewrite_action_result*>(doc.popups()[1].get());
  // An empty range has no character to point at, so the removal at column 8 is marked on column 7.
  ASSERT_EQ(first->rewrite_list()[0]->highlight_range(), (range{{0, 7}, {0, 8}}));
  // Column 7 lies in both rewrites and goes to the result added first; column 9 lies in the second
  // alone, and column 1 in neither.
  EXPECT_EQ(view->rewrite_at(char_center({0, 7})), first->rewrite_list()[0]);
  EXPECT_EQ(view->rewrite_at(char_center({0, 9})), second->rewrite_list()[0]);
  EXPECT_EQ(view->rewrite_at(char_center({0, 1})), nullptr);
}

struct placement_case {
  const char* name;
  QPoint pointer;
  QSize size;
  // No value means that the position is not limited to a screen.
  std::optional<QRect> screen;
  QPoint expected;
};

TEST(rewrite_tooltip_placement, next_to_the_pointer_and_kept_on_the_screen) {
  const QRect screen(100, 100, 800, 600);  // right 899, bottom 699
  // The tooltip's lower left corner goes to the pointer: 400 - 100 gives y 300. At y 150 that
  // would be 50, above the screen's top at 100, so it opens downwards from 150. At x 850 the right
  // edge would pass 899, so it goes left to 850 - 200 = 650. With a height of 580 neither way
  // fits, and 699 - 580 = 119 keeps the bottom on the screen; a width of 780 ends at the left
  // edge, 100.
  const std::vector<placement_case> cases = {
      {"above the pointer", {400, 400}, {200, 100}, screen, {400, 300}},
      {"below it near the top", {400, 150}, {200, 100}, screen, {400, 150}},
      {"left of it near the right", {850, 400}, {200, 100}, screen, {650, 300}},
      {"top right corner", {850, 120}, {200, 100}, screen, {650, 120}},
      {"kept off the bottom when taller than the room", {400, 650}, {200, 580}, screen, {400, 119}},
      {"kept inside the left edge when wider than the room",
       {150, 400},
       {780, 100},
       screen,
       {100, 300}},
      {"no screen: as asked", {5, 5}, {200, 100}, std::nullopt, {5, -95}},
  };
  for (const placement_case& c : cases)
    EXPECT_EQ(text_document_view::tooltip_position(c.pointer, c.size, c.screen), c.expected)
        << c.name;
}

TEST_F(rewrite_hover, the_shown_tooltip_stays_on_screen_and_leaves_the_focus_in_the_editor) {
  make_rewrites();
  view->activateWindow();
  view->setFocus();
  // The window system gives focus in its own time, and the focus checks at the end mean nothing
  // unless the editor had it before.
  ASSERT_TRUE(varnex::test::process_events_until([&] { return view->hasFocus(); }));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Five pixels from the top right corner, the tooltip has to open to the left and downwards.
  QCursor::setPos(screen.right() - 5, screen.top() + 5);
  view->show_rewrite_tooltip(gamma);
  text_rewrite_widget* tip = view->rewrite_tooltip();
  ASSERT_TRUE(tip);
  // Lets the show and layout events run before the size and position are measured.
  QCoreApplication::processEvents();
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->size(), tip->sizeHint());
  EXPECT_LE(tip->frameGeometry().right(), screen.right());
  EXPECT_GE(tip->y(), screen.top());
  EXPECT_EQ(tip->x(), screen.right() - 5 - tip->width());
  EXPECT_TRUE(view->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), view.get());
  EXPECT_EQ(tip->text_edit()->font(), view->font());
}

// Accept and reject from the tooltip, with its timers running or its result going, never
// reach a destroyed widget or rewrite (run under the address sanitizer).
TEST_F(rewrite_hover, accepting_from_the_tooltip_with_timers_running) {
  make_rewrites();
  move_to(char_center({0, 7}));
  clock.advance(wake_up_delay());
  ASSERT_EQ(state(), "shown beta");
  // Taken before the trigger, after which the view no longer gives the widget out. A QPointer
  // turns null when its widget is destroyed, which is how the deletion is observed.
  QPointer<text_rewrite_widget> tip = view->rewrite_tooltip();
  move_to(char_center({0, 1}));
  ASSERT_EQ(state(), "closing beta");
  tip->toolbar()->actions()[0]->trigger();  // Accept, with the hide timer running
  // The view drops the tooltip at once, while the widget itself lives until the deferred deletes
  // run; time passes in between so that a timer still running would fire in that gap.
  EXPECT_EQ(view->rewrite_tooltip(), nullptr);
  EXPECT_EQ(result->rewrite_list().size(), 1u);
  clock.advance(300);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tip);

  // The last rewrite: its result and the result's bar go with it.
  move_to(char_center({0, 13}));
  clock.advance(wake_up_delay());
  ASSERT_EQ(state(), "shown gamma");
  tip = view->rewrite_tooltip();
  QPointer<QWidget> bar = view->popup_widget(result);
  ASSERT_TRUE(bar);
  // Going off "gamma" and back starts the hiding and cancels it, so the rejection comes from a
  // tooltip that stayed open.
  move_to(char_center({0, 1}));
  move_to(char_center({0, 14}));
  tip->toolbar()->actions()[1]->trigger();  // Reject
  // "beta" was accepted and stays, while the rejected "gamma" turns back into "g".
  EXPECT_EQ(doc.plain_text(), u"alpha beta g delta\nsecond line");
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(view->popup_widget(result), nullptr);
  clock.advance(5000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tip);
  EXPECT_FALSE(bar);
  EXPECT_EQ(state(), "idle");
  EXPECT_TRUE(view->extraSelections().isEmpty());
}

// Decided from the tooltip, then undone and redone with the keys: what comes back that the
// user has not accepted is highlighted, under its result's bar.
TEST_F(rewrite_hover, undo_and_redo_after_a_decision_from_the_tooltip) {
  // Writes the highlighted texts in the view's order: the whole result first, then its undecided
  // rewrites.
  const auto highlights = [this] {
    std::string out;
    for (const QTextEdit::ExtraSelection& s : view->extraSelections())
      out += "[" + s.cursor.selectedText().toStdString() + "]";
    return out;
  };
  const auto bar_shown = [this] {
    if (doc.popups().empty()) return false;
    QWidget* bar = view->popup_widget(doc.popups()[0].get());
    return bar && bar->isVisible();
  };
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "reject" : "accept");
    load(u"alpha x mid y delta\nsecond line");
    make_view();
    {
      // As the document agent applies a rewrite: one entry, the result made by it.
      auto t = doc.begin_transaction();
      // The old text, "alpha x mid y delta", has 19 characters.
      t.erase_characters({{0, 0}, {0, 19}});
      const range inserted =
          t.insert_characters({0, 0}, std::u16string_view(u"alpha beta mid gamma delta"));
      // Comparing the inserted text with the old one gives two rewrites, "x" to "beta" and "y" to
      // "gamma".
      doc.add_result(
          t, rewrite_action_result::from_difference(&doc, inserted, u"alpha x mid y delta"));
    }
    ASSERT_EQ(highlights(), "[alpha beta mid gamma delta][beta][gamma]");
    move_to(char_center({0, 7}));
    clock.advance(wake_up_delay());
    ASSERT_EQ(state_of_tooltip(), "beta");
    view->rewrite_tooltip()->toolbar()->actions()[reject ? 1 : 0]->trigger();
    const std::u16string decided =
        reject ? u"alpha x mid gamma delta" : u"alpha beta mid gamma delta";
    const std::string pending =
        reject ? "[alpha x mid gamma delta][gamma]" : "[alpha beta mid gamma delta][gamma]";
    EXPECT_EQ(highlights(), pending);

    key(Qt::Key_Z, {}, Qt::ControlModifier);
    // Accepting changes no text, so the first undo already takes back the whole rewrite. A
    // rejection edits the text and is an undo step of its own, so that round needs two undos here
    // and two redos below.
    if (reject) {
      // The rejection undone: its fragment is under review again.
      EXPECT_EQ(doc.plain_text(), u"alpha beta mid gamma delta\nsecond line");
      EXPECT_EQ(highlights(), "[alpha beta mid gamma delta][beta][gamma]");
      key(Qt::Key_Z, {}, Qt::ControlModifier);
    }
    EXPECT_EQ(doc.plain_text(), u"alpha x mid y delta\nsecond line");
    EXPECT_EQ(highlights(), "");
    EXPECT_FALSE(bar_shown());

    key(Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.plain_text(), u"alpha beta mid gamma delta\nsecond line");
    if (reject) {
      EXPECT_EQ(highlights(), "[alpha beta mid gamma delta][beta][gamma]");
      key(Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Redo must bring back the decision too: "beta" is not offered again, and "gamma" is still
    // pending.
    EXPECT_EQ(doc.plain_text(), decided + u"\nsecond line");
    EXPECT_EQ(highlights(), pending);
    EXPECT_TRUE(bar_shown());
    // Saves a picture for looking at, in the accept round alone and just when the variable is set;
    // no check depends on it.
    if (const char* dir = std::getenv("PENLARK_RENDER_DIR"); dir && !reject)
      view->grab().save(QString(dir) + "/undo_redo_after_accept.png");
    // Each round gets a view of its own, so this one goes before the next text is loaded.
    view.reset();
  }
}

TEST_F(rewrite_hover, an_edit_that_takes_the_shown_rewrite_and_its_result) {
  load(u"alpha beta gamma");
  make_view();
  result = add_rewrite_result({{0, 6}, {0, 10}}, u"b", {{{{0, 6}, {0, 10}}, u"b", u"beta"}});
  beta = result->rewrite_list()[0];
  move_to(char_center({0, 7}));
  clock.advance(wake_up_delay());
  ASSERT_EQ(state(), "shown beta");
  // Starts the hide timer, so that the edit comes while the tooltip is closing.
  move_to(char_center({0, 1}));
  // Erasing over the rewrite drops it, and with it the result, in one edit.
  doc.set_pos_and_anchor({0, 4}, {0, 8});
  key(Qt::Key_Backspace);
  EXPECT_TRUE(doc.popups().empty());
  EXPECT_EQ(view->rewrite_tooltip(), nullptr);
  clock.advance(5000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(state(), "idle");
}

TEST_F(rewrite_hover, the_view_goes_while_its_tooltip_and_timers_are_live) {
  make_rewrites();
  move_to(char_center({0, 7}));
  clock.advance(wake_up_delay());
  ASSERT_EQ(state(), "shown beta");
  move_to(char_center({0, 13}));
  // The pointer has moved on to "gamma", so the hide timer is running when the view is destroyed.
  QPointer<text_rewrite_widget> tip = view->rewrite_tooltip();
  view.reset();
  // No deferred deletes are run here: the tooltip has to go together with the view.
  EXPECT_FALSE(tip);
  clock.advance(5000);
  // The document outlives the view; neither the clock nor this removal may call into the destroyed
  // view.
  doc.remove_popup(result);
}

}  // namespace
}  // namespace penlark_test
