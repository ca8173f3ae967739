/*
 * Tests the find panel from both sides: requests raised by a find target, and calls the panel
 * makes back to it. The recording target turns each call into a string, so a test compares the
 * exact sequence of searches, replacements and option flags. Most tests first raise a request to
 * open the panel, empty the record with take(), then act and compare. Focus checks need an active
 * window, which SetUp waits for.
 */
#include "ui/editor/find_panel_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "core/wide_string.h"
#include "documents/find_target.h"
#include "event_wait.h"

namespace penlark_test {
namespace {

using varnex::wstring;
using varnex::ui::find_panel_widget;

// Writes down every call as "op text [replacement] case word".
class recording_target : public varnex::find_target {
 public:
  std::vector<std::string> calls;

  void find(const wstring& t, bool c, bool w) override { add("find", t, nullptr, c, w); }
  void find_next(const wstring& t, bool c, bool w) override { add("next", t, nullptr, c, w); }
  void find_prev(const wstring& t, bool c, bool w) override { add("prev", t, nullptr, c, w); }
  void replace(const wstring& t, const wstring& r, bool c, bool w) override {
    add("replace", t, &r, c, w);
  }
  void replace_all(const wstring& t, const wstring& r, bool c, bool w) override {
    add("replace_all", t, &r, c, w);
  }
  // Empties the record as it returns it, so the next check sees only calls made since this one.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

 private:
  // A null r means the operation has no replacement, which keeps it distinct from an empty one,
  // written as ''. A search for ab with only case matching on gives "find 'ab' case -".
  void add(const char* op, const wstring& t, const wstring* r, bool c, bool w) {
    std::string s = std::string(op) + " '" + varnex::to_utf8(t) + "'";
    if (r) s += " '" + varnex::to_utf8(*r) + "'";
    s += c ? " case" : " -";
    s += w ? " word" : " -";
    calls.push_back(s);
  }
};

class find_panel_test : public ::testing::Test {
 protected:
  // The panel stands in a window beside an outside field, as in the documents area.
  QWidget window;
  // The window is the parent of both widgets and deletes them, so the raw pointers need no
  // cleanup.
  QLineEdit* outside = new QLineEdit(&window);
  find_panel_widget* panel = new find_panel_widget(&window);
  // Destroyed before the window and the panel it owns, so at teardown the panel outlives its
  // current target.
  recording_target target;
  int shown = 0;
  int closes = 0;

  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(outside);
    panel->hide();
    panel->shown.connect([this] { ++shown; });
    panel->close_requested.connect([this] { ++closes; });
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() reports a widget only in the active window, so the focus checks
    // would fail if a test began before activation.
    ASSERT_TRUE(varnex::test::process_events_until([&] { return window.isActiveWindow(); }));
    panel->set_find_target(&target);
  }

  void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(to, &press);
  }
};

// find_after is the text expected in the find field: an empty request keeps the "before" already
// there, while other text replaces it. find_focused tells which of the two fields should end up
// with the focus.
struct request_case {
  const char* name;
  bool replace;
  std::u16string text;
  QString find_after;
  bool find_focused;
};

TEST_F(find_panel_test, find_and_replace_requests_fill_show_and_focus) {
  const std::vector<request_case> cases = {
      {"find, empty", false, u"", "before", true},
      {"find, text", false, u"sel", "sel", true},
      {"replace, empty", true, u"", "before", false},
      {"replace, text goes to the find field", true, u"sel", "sel", false},
  };
  for (const request_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a hidden panel, so the request itself has to show it.
    panel->hide();
    panel->find_field()->setText("before");
    panel->replace_field()->setText("with");
    // Drops the calls caused by hiding and by filling the fields, so what is checked below comes
    // from the request.
    target.take();
    if (c.replace)
      target.replace_requested(c.text);
    else
      target.find_requested(c.text);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->find_field()->text(), c.find_after);
    EXPECT_EQ(panel->replace_field()->text(), "with");
    QLineEdit* focused = c.find_focused ? panel->find_field() : panel->replace_field();
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // The whole text is selected, so the user's typing replaces it.
    EXPECT_EQ(focused->selectedText(), focused->text());
    // The show searched for what the field holds.
    ASSERT_FALSE(target.calls.empty());
    // Only the last call is compared, so the request may cause several searches as long as the
    // final one uses the text in the field.
    EXPECT_EQ(target.calls.back(), "find '" + c.find_after.toStdString() + "' - -");
  }
}

TEST_F(find_panel_test, typing_return_options_and_buttons_reach_the_target) {
  target.find_requested(u"");
  target.take();
  panel->find_field()->setText("ab");
  panel->replace_field()->setText("xy");
  key(panel->find_field(), Qt::Key_Return);
  key(panel->replace_field(), Qt::Key_Return);
  panel->match_case_button()->click();
  panel->whole_word_button()->click();
  // Setting the find text searches at once, while setting the replacement calls nothing. Return
  // means next in the find field and replace in the other. Each option click then searches again
  // with the flags as they now stand.
  EXPECT_EQ(target.take(),
            (std::vector<std::string>{"find 'ab' - -", "next 'ab' - -", "replace 'ab' 'xy' - -",
                                      "find 'ab' case -", "find 'ab' case word"}));
  const std::vector<std::pair<QString, std::string>> buttons = {
      {"Previous Match", "prev 'ab' case word"},
      {"Next Match", "next 'ab' case word"},
      {"Replace", "replace 'ab' 'xy' case word"},
      {"Replace All", "replace_all 'ab' 'xy' case word"}};
  // Both options are still on from the clicks above, hence "case word" in each expected call. A
  // tooltip that matches no button leaves the record empty and fails the comparison.
  for (const auto& [tip, call] : buttons) {
    SCOPED_TRACE(tip.toStdString());
    for (QToolButton* b : panel->findChildren<QToolButton*>())
      if (b->toolTip() == tip) b->click();
    EXPECT_EQ(target.take(), std::vector<std::string>{call});
  }
  // An option toggled over an empty field still searches, with the empty text.
  panel->find_field()->clear();
  target.take();
  // This second click turns case matching off again and leaves whole word on, which gives "-
  // word".
  panel->match_case_button()->click();
  EXPECT_EQ(target.take(), std::vector<std::string>{"find '' - word"});
}

TEST_F(find_panel_test, hiding_clears_showing_restores_and_the_options_survive) {
  target.find_requested(u"word");
  panel->match_case_button()->setChecked(true);
  target.take();
  // The request above has already shown the panel, so the later check counts from here rather than
  // from zero.
  const int shown_before = shown;
  panel->hide();
  // Hiding searches for the empty text but leaves the field alone, which is how show() can search
  // for "word" again.
  EXPECT_EQ(target.take(), std::vector<std::string>{"find '' case -"});
  panel->show();
  EXPECT_EQ(shown, shown_before + 1);
  EXPECT_EQ(target.take(), std::vector<std::string>{"find 'word' case -"});
  EXPECT_TRUE(panel->match_case_button()->isChecked());
  EXPECT_EQ(panel->find_field()->text(), "word");
}

TEST_F(find_panel_test, starts_hidden_when_its_parent_shows) {
  QWidget area;
  auto* fresh = new find_panel_widget(&area);
  // Qt shows child widgets along with their parent unless they were explicitly hidden, so the
  // panel has to hide itself on construction.
  area.show();
  EXPECT_FALSE(fresh->isVisible());
}

TEST_F(find_panel_test, escape_and_close_ask_the_owner_and_the_target_close_hides) {
  target.find_requested(u"");
  // Shift is held to check that a modifier does not stop Escape from asking to close.
  key(panel->find_field(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(panel->isVisible());  // the owner hides it
  for (QToolButton* b : panel->findChildren<QToolButton*>())
    if (b->toolTip() == "Close") b->click();
  EXPECT_EQ(closes, 2);
  // Unlike Escape and the Close button, which only raise the panel's own signal, the target's
  // request hides the panel directly.
  target.close_requested();
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(find_panel_test, tab_and_shift_tab_stay_inside_the_panel) {
  target.find_requested(u"");
  std::vector<QWidget*> forward;
  // Twelve presses have to exceed the number of focus stops for the walk to come round; the check
  // for the find field below confirms that they do.
  for (int i = 0; i < 12; ++i) {
    // Sent to whichever widget has the focus now, so each press continues from where the last one
    // ended.
    key(QApplication::focusWidget(), Qt::Key_Tab);
    forward.push_back(QApplication::focusWidget());
  }
  for (QWidget* w : forward)
    EXPECT_TRUE(panel->isAncestorOf(w));
  // It came round to the find field again.
  EXPECT_NE(std::find(forward.begin(), forward.end(), panel->find_field()), forward.end());
  // The backward walk must also skip a disabled field instead of stopping at it or leaving the
  // panel.
  panel->replace_field()->setEnabled(false);
  panel->find_field()->setFocus();
  for (int i = 0; i < 12; ++i) {
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    key(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* w = QApplication::focusWidget();
    EXPECT_TRUE(panel->isAncestorOf(w));
    EXPECT_NE(w, panel->replace_field());
  }
}

TEST_F(find_panel_test, a_new_target_is_searched_and_the_old_one_cleared) {
  target.find_requested(u"word");
  target.take();
  recording_target other;
  panel->set_find_target(&other);
  EXPECT_EQ(target.take(), std::vector<std::string>{"find '' - -"});
  EXPECT_EQ(other.take(), std::vector<std::string>{"find 'word' - -"});
  // The target going, as when no document is loaded, leaves no matches behind either.
  panel->set_find_target(nullptr);
  EXPECT_EQ(other.take(), std::vector<std::string>{"find '' - -"});
  // With no target set, hiding has nobody to send the empty search to, so the earlier target must
  // record nothing more.
  panel->hide();
  EXPECT_TRUE(other.calls.empty());
  // Requests of an old target no longer reach the panel.
  target.find_requested(u"late");
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(find_panel_test, a_destroyed_target_is_not_called_when_the_panel_moves_on) {
  auto gone = std::make_unique<recording_target>();
  panel->set_find_target(gone.get());
  gone->find_requested(u"word");
  gone.reset();
  // Discards the empty search this target got when the panel switched away from it, leaving only
  // the calls made on its return.
  target.take();
  panel->set_find_target(&target);  // would touch freed memory under the sanitizer
  // The text came from a request of the destroyed target, yet it stays in the panel's field and is
  // searched in the new one.
  EXPECT_EQ(target.take(), std::vector<std::string>{"find 'word' - -"});
}

}  // namespace
}  // namespace penlark_test
