/*
 * Runs the dialogs that create, edit, delete, update and replace text actions against a scripted
 * action list, and checks what is saved, shown and left in the list. A change goes into the list
 * at once and its save ends later on a virtual event loop: a test clicks Ok, looks at the waiting
 * state, then calls run_saves to let the save end, or release_held_saves if it was held. The
 * fixture holds the open dialog and its result, which stays empty until the dialog finishes.
 * Failures are queued before the save that meets them and show up as message boxes.
 */
#include "ui/editor/action_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "action_names.h"
#include "event_wait.h"
#include "form_input.h"
#include "message_boxes.h"
#include "scripted_action_list.h"
#include "ui/editor/action_edit_widget.h"
#include "ui/editor/actions_edit_widget.h"
#include "ui/editor/default_action_infos.h"

namespace {

using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::test::names_of;
using varnex::test::scripted_action_list;
using varnex::test::take_message_boxes;
using varnex::ui::dialog;

text_action_info named(const char16_t* name,
                       text_action_access_mode access = text_action_access_mode::none) {
  text_action_info info;
  info.name = name;
  info.prompt = u"Prompt";
  info.access_mode = access;
  return info;
}

class action_dialogs_test : public ::testing::Test {
 public:
  action_dialogs_test() {
    // The second name holds markup and an entity, which must come through unchanged, and its
    // document_write access shows whether an edit keeps a mode other than the default.
    list.load(
        {named(u"First"), named(u"Second <i>&amp;</i>", text_action_access_mode::document_write)});
  }
  // Takes the boxes a test left behind, so that they do not show up in the next one.
  ~action_dialogs_test() override { take_message_boxes(); }

  // Shows the dialog and records how it finished.
  template <typename Dialog>
  Dialog* open(std::unique_ptr<Dialog> made) {
    // Keeps the typed pointer before ownership moves to shown, which knows the base type;
    // replacing shown destroys the dialog opened before.
    Dialog* d = made.get();
    shown.reset(made.release());
    d->finished.connect([this](int result) { this->result = result; });
    d->show();
    return d;
  }
  QPushButton* button(QDialogButtonBox::StandardButton which) {
    // Null if the dialog has no such button, as with Ok on the update dialog.
    return shown->widget()->findChild<QDialogButtonBox*>()->button(which);
  }
  void ok() { button(QDialogButtonBox::Ok)->click(); }
  varnex::text_action* action(int index) { return list.actions().at(index).get(); }
  void run_saves() { loop.run_pending(); }
  // Moves the virtual clock on by the time a held save waits; run_saves alone does not end one.
  void release_held_saves() { loop.advance(scripted_action_list::hold_time); }

  // Members are destroyed in reverse order: the dialog goes before the list it refers to, and the
  // list before its loop.
  varnex::test::virtual_event_loop loop;
  scripted_action_list list{loop};
  std::unique_ptr<dialog> shown;
  // Empty while the dialog is open, 1 after it was accepted and 0 after it was cancelled or
  // closed.
  std::optional<int> result;
};

TEST_F(action_dialogs_test, edit_actions_without_a_change_closes_at_once_without_saving) {
  auto* d = open(std::make_unique<varnex::ui::actions_edit_dialog>(list));
  EXPECT_EQ(d->widget()->windowTitle(), "Edit Actions");
  ok();
  // With no change the dialog finishes inside the click; the loop runs afterwards to show that no
  // save was waiting in it.
  EXPECT_EQ(result, 1);
  run_saves();
  EXPECT_EQ(list.saves, 0);
}

TEST_F(action_dialogs_test, edit_actions_after_reset_saves_the_built_ins_in_one_replacement) {
  auto* d = open(std::make_unique<varnex::ui::actions_edit_dialog>(list));
  d->editor()->on_reset_to_defaults_clicked();
  ok();
  // While the save runs the dialog is locked and has no result yet; it closes when the list
  // answers.
  EXPECT_FALSE(d->widget()->isEnabled());
  EXPECT_FALSE(result);
  run_saves();
  EXPECT_EQ(list.saves, 1);
  EXPECT_EQ(list.infos(), varnex::ui::default_action_infos());
  EXPECT_EQ(result, 1);
}

// The list already holds the edited records after a failed save; the second Ok must still
// save them, and every failure is shown.
TEST_F(action_dialogs_test, edit_actions_saves_again_after_each_failure) {
  auto* d = open(std::make_unique<varnex::ui::actions_edit_dialog>(list));
  // Adds the three built-ins to the two loaded actions, which makes the 5 checked at the end.
  d->editor()->on_add_defaults_clicked();
  // Each save takes one queued failure, so the first two fail and the third goes through: 3 saves
  // in all.
  list.fail_next(u"Service down");
  list.fail_next(u"Still down");
  for (const char* error : {"Service down", "Still down"}) {
    SCOPED_TRACE(error);
    ok();
    run_saves();
    const auto boxes = take_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, error);
    EXPECT_TRUE(boxes[0].plain_text);
    EXPECT_TRUE(d->widget()->isEnabled());
    EXPECT_FALSE(result);
  }
  ok();
  run_saves();
  EXPECT_EQ(list.saves, 3);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(list.infos().size(), 5u);
}

TEST_F(action_dialogs_test, new_action_adds_the_form_and_a_failure_keeps_the_dialog_as_typed) {
  auto* d = open(std::make_unique<varnex::ui::new_action_dialog>(list));
  EXPECT_EQ(d->widget()->windowTitle(), "New action");
  EXPECT_EQ(d->form()->info().name, u"");
  varnex::test::type_text(d->form()->findChild<QLineEdit*>(), "Fresh");

  list.fail_next(u"No room");
  ok();
  EXPECT_FALSE(d->widget()->isEnabled());
  // The new action is in the list while its save runs, 2 + 1 = 3; the failure takes it out again,
  // but the form keeps the typed name so a second Ok can send it.
  EXPECT_EQ(list.actions().size(), 3u);
  run_saves();
  EXPECT_EQ(names_of(list.infos()),
            (std::vector<std::u16string>{u"First", u"Second <i>&amp;</i>"}));
  EXPECT_TRUE(d->widget()->isEnabled());
  EXPECT_EQ(d->form()->info().name, u"Fresh");
  EXPECT_EQ(take_message_boxes().size(), 1u);
  EXPECT_FALSE(result);

  ok();
  run_saves();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(list.infos().back().name, u"Fresh");
}

// What the user types as the dialog opens is the name, and Return saves it: the keys must not
// start on Ok, where a space saves a nameless action.
TEST_F(action_dialogs_test, new_action_takes_the_name_typed_as_it_opens) {
  auto* d = open(std::make_unique<varnex::ui::new_action_dialog>(list));
  d->widget()->activateWindow();
  // Focus comes with activation, which the window system grants later, so the keys wait for it.
  ASSERT_TRUE(varnex::test::process_events_until([&] { return d->widget()->isActiveWindow(); }));
  // Taken from the application, not looked up in the form: which widget gets the first keys is
  // what is tested. The space in the name would press a focused button.
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  QTest::keyClicks(keys, "Add Greeting");
  QTest::keyClick(keys, Qt::Key_Return);
  run_saves();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(names_of(list.infos()),
            (std::vector<std::u16string>{u"First", u"Second <i>&amp;</i>", u"Add Greeting"}));
}

// Unlike the dialog for the whole list, this one saves on Ok even if nothing was edited, and the
// saved action must keep its access mode.
TEST_F(action_dialogs_test, edit_action_saves_even_unchanged_and_keeps_document_write) {
  auto* d = open(std::make_unique<varnex::ui::edit_action_dialog>(list, action(1)));
  EXPECT_EQ(d->widget()->windowTitle(), "Edit action");
  EXPECT_EQ(d->form()->info().name, u"Second <i>&amp;</i>");
  ok();
  run_saves();
  EXPECT_EQ(list.saves, 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(action(1)->access_mode(), text_action_access_mode::document_write);
}

TEST_F(action_dialogs_test, edit_action_failure_restores_the_fields_and_stays_open) {
  auto* d = open(std::make_unique<varnex::ui::edit_action_dialog>(list, action(0)));
  // The name opens with the keys in it, all selected: the user goes to its end to add to it.
  auto* name = d->form()->findChild<QLineEdit*>();
  varnex::test::press_key(name, Qt::Key_End);
  varnex::test::type_text(name, "X");
  list.fail_next(u"Rejected");
  ok();
  // The action carries the new name while the save runs; the failure sets it back, while the form
  // keeps "FirstX" for another try.
  EXPECT_EQ(action(0)->name(), u"FirstX");
  run_saves();
  EXPECT_EQ(action(0)->name(), u"First");
  EXPECT_EQ(d->form()->info().name, u"FirstX");
  EXPECT_TRUE(d->widget()->isEnabled());
  EXPECT_EQ(take_message_boxes().size(), 1u);
  button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.saves, 1);
}

TEST_F(action_dialogs_test, delete_action_asks_with_the_plain_name_and_a_failure_puts_it_back) {
  // The deleted action is the middle one of three, so putting it back at the end would be noticed.
  list.load({named(u"First"), named(u"Second <i>&amp;</i>"), named(u"Third")});
  auto* d = open(std::make_unique<varnex::ui::delete_action_dialog>(list, action(1)));
  EXPECT_EQ(d->widget()->windowTitle(), "Delete action");
  auto* label = d->widget()->findChild<QLabel*>();
  EXPECT_EQ(label->text(), "Are you sure you want to delete action \"Second <i>&amp;</i>\"?");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(label->wordWrap());

  list.fail_next(u"Locked");
  ok();
  EXPECT_EQ(list.actions().size(), 2u);
  run_saves();
  EXPECT_EQ(names_of(list.infos()),
            (std::vector<std::u16string>{u"First", u"Second <i>&amp;</i>", u"Third"}));
  EXPECT_EQ(take_message_boxes().size(), 1u);
  ok();
  run_saves();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(names_of(list.infos()), (std::vector<std::u16string>{u"First", u"Third"}));
}

TEST_F(action_dialogs_test, update_action_saves_at_once_and_closes_by_itself) {
  text_action_info hidden = action(0)->info();
  hidden.display_in_toolbar = false;
  auto* d = open(std::make_unique<varnex::ui::update_action_dialog>(list, action(0), hidden));
  EXPECT_EQ(d->widget()->windowTitle(), "Update action");
  auto* label = d->widget()->findChild<QLabel*>();
  EXPECT_EQ(label->text(), "Updating action \"First\"...");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(button(QDialogButtonBox::Cancel)->isEnabled());
  EXPECT_EQ(button(QDialogButtonBox::Ok), nullptr);
  // The save has started without an Ok, but its answer comes through the loop, so there is no
  // result yet.
  EXPECT_FALSE(result);
  run_saves();
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(action(0)->display_in_toolbar());
}

// An action's name may be long: the dialogs that name it wrap it instead of growing past the
// screen, and show every line.
TEST_F(action_dialogs_test, a_long_action_name_wraps_in_the_dialogs_that_name_it) {
  // 30 times 22 characters give a name of 660, far too wide for one line.
  std::u16string name;
  for (int i = 0; i < 30; ++i)
    name += u"Rewrite the paragraph ";
  list.load({named(name.c_str())});
  const std::pair<const char*, std::function<std::unique_ptr<dialog>()>> dialogs[] = {
      {"delete",
       [&] { return std::make_unique<varnex::ui::delete_action_dialog>(list, action(0)); }},
      {"update",
       [&] {
         return std::make_unique<varnex::ui::update_action_dialog>(list, action(0),
                                                                   action(0)->info());
       }},
  };
  for (const auto& [what, make] : dialogs) {
    SCOPED_TRACE(what);
    dialog* d = open(make());
    d->widget()->adjustSize();
    auto* label = d->widget()->findChild<QLabel*>();
    EXPECT_TRUE(label->wordWrap());
    EXPECT_LE(d->widget()->width(), 800);
    // The label must be at least as high as its wrapped text needs at this width, or the last
    // lines would be cut off.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    shown.reset();
  }
  // A short name keeps to one line.
  auto* d = open(
      std::make_unique<varnex::ui::update_action_dialog>(list, action(0), named(u"Check Grammar")));
  d->widget()->adjustSize();
  // The list's action was loaded with the long name; the short one comes from the record being
  // saved.
  auto* label = d->widget()->findChild<QLabel*>();
  EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
}

TEST_F(action_dialogs_test, update_action_failure_stays_open_until_cancel) {
  list.fail_next(u"Offline");
  auto* d =
      open(std::make_unique<varnex::ui::update_action_dialog>(list, action(0), named(u"Renamed")));
  run_saves();
  EXPECT_EQ(action(0)->name(), u"First");
  const auto boxes = take_message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Offline");
  // While the dialog is open the box belongs to it; once the dialog is gone a failure is shown
  // without a parent.
  EXPECT_EQ(boxes[0].parent, d->widget());
  EXPECT_TRUE(d->is_visible());
  EXPECT_FALSE(result);
  button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(result, 0);
}

// A dialog that goes while its save runs lets the save finish: the list confirms or undoes
// the change, and a failure is still reported; nothing is left changed on screen and unsaved.
TEST_F(action_dialogs_test, closing_while_a_save_runs_lets_it_finish_and_reports_a_failure) {
  struct row {
    const char* what;
    std::function<std::unique_ptr<dialog>(action_dialogs_test&)> make;
    std::function<void(action_dialogs_test&)> close;
    bool fails;
    std::vector<std::u16string> names_after;
  };
  const auto close_window = [](action_dialogs_test& t) { t.shown->widget()->close(); };
  const auto cancel = [](action_dialogs_test& t) { t.button(QDialogButtonBox::Cancel)->click(); };
  const auto new_action = [](action_dialogs_test& t) -> std::unique_ptr<dialog> {
    auto d = std::make_unique<varnex::ui::new_action_dialog>(t.list);
    d->form()->set_info(named(u"Added"));
    return d;
  };
  const auto edit_action = [](action_dialogs_test& t) -> std::unique_ptr<dialog> {
    auto d = std::make_unique<varnex::ui::edit_action_dialog>(t.list, t.action(0));
    // Typed before the dialog is shown, with no End key first, and the table expects it after the
    // name: "First!".
    varnex::test::type_text(d->form()->findChild<QLineEdit*>(), "!");
    return d;
  };
  const auto delete_action = [](action_dialogs_test& t) -> std::unique_ptr<dialog> {
    return std::make_unique<varnex::ui::delete_action_dialog>(t.list, t.action(0));
  };
  const auto edit_actions = [](action_dialogs_test& t) -> std::unique_ptr<dialog> {
    auto d = std::make_unique<varnex::ui::actions_edit_dialog>(t.list);
    d->editor()->on_reset_to_defaults_clicked();
    return d;
  };
  const auto update_action = [](action_dialogs_test& t) -> std::unique_ptr<dialog> {
    return std::make_unique<varnex::ui::update_action_dialog>(t.list, t.action(0),
                                                              named(u"Updated"));
  };
  const std::u16string second = u"Second <i>&amp;</i>";
  const std::vector<std::u16string> before{u"First", second};
  const std::vector<std::u16string> defaults{u"Check Grammar", u"Improve Text", u"Enrich Text"};
  const row rows[] = {
      {"new, fails", new_action, close_window, true, before},
      {"new, succeeds", new_action, close_window, false, {u"First", second, u"Added"}},
      {"edit, fails", edit_action, close_window, true, before},
      {"edit, succeeds", edit_action, close_window, false, {u"First!", second}},
      {"delete, fails", delete_action, close_window, true, before},
      {"delete, succeeds", delete_action, close_window, false, {second}},
      // A failed replacement stays in the list, unsaved, and is reported.
      {"edit actions, fails", edit_actions, close_window, true, defaults},
      {"edit actions, succeeds", edit_actions, close_window, false, defaults},
      {"update, cancel, fails", update_action, cancel, true, before},
      {"update, cancel, succeeds", update_action, cancel, false, {u"Updated", second}},
      {"update, close, fails", update_action, close_window, true, before},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    list.load({named(u"First"), named(u"Second <i>&amp;</i>")});
    // Both outcomes are held, so the save is still running after run_saves and the dialog can be
    // closed in the middle of it.
    if (r.fails)
      list.fail_next(u"Lost connection", true);
    else
      list.hold_next();
    result.reset();
    open(r.make(*this));
    // The update dialog has no Ok button and has started its save on its own.
    if (!dynamic_cast<varnex::ui::update_action_dialog*>(shown.get())) ok();
    run_saves();
    ASSERT_FALSE(result);
    r.close(*this);
    EXPECT_EQ(result, 0);
    // The opener releases a dialog once it has finished.
    shown.reset();
    EXPECT_TRUE(take_message_boxes().empty());

    // The save ends with its dialog gone, so what follows is the work of the code that outlives
    // it: the list and the report of the failure.
    release_held_saves();
    EXPECT_EQ(names_of(list.infos()), r.names_after);
    const auto boxes = take_message_boxes();
    if (r.fails) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, "Error");
      EXPECT_EQ(boxes[0].text, "Lost connection");
      EXPECT_EQ(boxes[0].parent, nullptr);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // True in one row, the failed replacement: there the list keeps the built-ins unsaved. The
    // other failures are undone, so the list matches what was saved.
    EXPECT_EQ(list.are_actions_changed(list.infos()), r.fails && r.names_after == defaults);
  }
}

// Destroying a dialog whose save still runs (its window's owner went) cancels the save.
TEST_F(action_dialogs_test, a_dialog_destroyed_while_waiting_drops_its_completion) {
  // Here the dialog is destroyed without having been closed first, so finished does not fire and
  // result stays empty.
  list.hold_next();
  open(std::make_unique<varnex::ui::new_action_dialog>(list));
  ok();
  run_saves();
  shown.reset();
  release_held_saves();
  EXPECT_TRUE(take_message_boxes().empty());
  EXPECT_FALSE(result);
}

// An action the list no longer holds gets no save and no answer from the list: the dialog
// must not wait for one forever.
TEST_F(action_dialogs_test, an_action_the_list_does_not_hold_fails_instead_of_waiting) {
  scripted_action_list other(loop);
  other.load({named(u"Elsewhere")});
  auto* d = open(std::make_unique<varnex::ui::edit_action_dialog>(list, other.actions()[0].get()));
  ok();
  run_saves();
  // The list refuses without a save, and the dialog must unlock itself and report it.
  EXPECT_EQ(list.saves, 0);
  EXPECT_TRUE(d->widget()->isEnabled());
  const auto boxes = take_message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The action no longer exists.");
  EXPECT_FALSE(result);
}

}  // namespace
