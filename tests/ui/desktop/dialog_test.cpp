/*
 * Checks how a dialog opens, closes, reports and is deleted. recording_dialog writes its hooks and
 * the finished signal into one list of strings, which is compared whole, so a missing, extra or
 * misplaced call fails. The dialog is not itself the window: tests reach that through widget(),
 * which turns null once the window is destroyed. Accepting reports finished with 1; rejecting
 * calls on_rejected and then reports finished with 0. The last tests cover async_dialog, where OK
 * starts apply() and the dialog closes only after a reported success.
 */
#include "ui/dialog.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "event_wait.h"
#include "ui/async_dialog.h"

namespace {

using varnex::ui::async_dialog;
using varnex::ui::dialog;

// Records every hook and finished() in one log, so the order shows.
class recording_dialog : public dialog {
 public:
  // The log is held by reference and must outlive the dialog, and so must the flag if one is
  // given.
  explicit recording_dialog(buttons set, std::vector<std::string>& log, bool* destroyed = nullptr)
      : dialog(set), log_(log), destroyed_(destroyed) {
    // Connected in the constructor, ahead of the slots a test adds, so "finished" comes before
    // what those slots log.
    finished.connect([this](int result) { log_.push_back("finished " + std::to_string(result)); });
  }
  ~recording_dialog() override {
    // Lets a test see the deletion without touching the dialog, which may be gone by then.
    if (destroyed_) *destroyed_ = true;
  }

  bool accept_answer = true;

 protected:
  bool on_accept_clicked() override {
    log_.push_back("accept clicked");
    // The answer decides whether OK closes the dialog: false leaves it open, with no finished.
    return accept_answer;
  }
  void on_apply_clicked() override { log_.push_back("apply clicked"); }
  void on_rejected() override { log_.push_back("rejected"); }

 private:
  std::vector<std::string>& log_;
  bool* destroyed_;
};

// Gives null for a dialog without buttons, so button() may be used only on dialogs that have a
// button box.
QDialogButtonBox* button_box(dialog& d) {
  return d.widget()->findChild<QDialogButtonBox*>();
}

QPushButton* button(dialog& d, QDialogButtonBox::StandardButton which) {
  return button_box(d)->button(which);
}

// Sent straight to the window and handled before the call returns, so the test needs neither
// keyboard focus nor an event loop.
void press_escape(dialog& d) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(d.widget(), &press);
}

// Takes the path of the window's own close button, as an event the dialog may refuse.
void request_close(dialog& d) {
  QCloseEvent close;
  QCoreApplication::sendEvent(d.widget(), &close);
}

TEST(dialog_test, ok_closes_only_when_the_dialog_agrees) {
  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::ok_cancel, log);
  d.show();
  EXPECT_TRUE(d.widget()->isModal());

  d.accept_answer = false;
  button(d, QDialogButtonBox::Ok)->click();
  EXPECT_TRUE(d.is_visible());
  EXPECT_EQ(log, std::vector<std::string>{"accept clicked"});

  d.accept_answer = true;
  button(d, QDialogButtonBox::Ok)->click();
  EXPECT_FALSE(d.is_visible());
  EXPECT_EQ(log, (std::vector<std::string>{"accept clicked", "accept clicked", "finished 1"}));
}

TEST(dialog_test, every_way_of_rejecting_reports_on_rejected_then_finished_0) {
  const std::vector<std::pair<const char*, std::function<void(dialog&)>>> ways = {
      {"cancel button", [](dialog& d) { button(d, QDialogButtonBox::Cancel)->click(); }},
      {"escape", press_escape},
      {"close request", request_close},
      {"reject()", [](dialog& d) { d.reject(); }},
  };
  for (const auto& [name, reject] : ways) {
    SCOPED_TRACE(name);
    std::vector<std::string> log;
    recording_dialog d(dialog::buttons::ok_cancel_apply, log);
    d.show();
    reject(d);
    EXPECT_FALSE(d.is_visible());
    EXPECT_EQ(log, (std::vector<std::string>{"rejected", "finished 0"}));
  }
}

// An owner may close a dialog it never showed (a flow ended before its dialog came up) and
// waits for finished to delete it, as a Qt dialog reports it; closing it again from a slot of
// that report still does nothing.
TEST(dialog_test, a_dialog_never_shown_reports_its_closing) {
  const std::vector<std::pair<const char*, std::function<void(dialog&)>>> ways = {
      {"accept()", [](dialog& d) { d.accept(); }},
      {"reject()", [](dialog& d) { d.reject(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    std::vector<std::string> log;
    recording_dialog d(dialog::buttons::ok_cancel, log);
    // Runs after the log's own slot, while finished is still being reported; a second "rejected"
    // or "finished 0" in the log would show that this call was not ignored.
    d.finished.connect([&d](int) { d.reject(); });
    close(d);
    EXPECT_FALSE(d.is_visible());
    const std::vector<std::string> accepted{"finished 1"};
    const std::vector<std::string> rejected{"rejected", "finished 0"};
    EXPECT_EQ(log, std::string(name) == "accept()" ? accepted : rejected);

    // Shown afterwards, it closes once more.
    log.clear();
    d.show();
    d.accept();
    // The slot above still calls reject() inside this report too, yet the log holds a single
    // "finished 1".
    EXPECT_EQ(log, accepted);
  }
}

TEST(dialog_test, with_closing_disabled_only_escape_and_reject_close_the_window) {
  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::ok_cancel, log);
  d.show();
  // Qt hides a visible window when its flags change, so the dialog has to be shown again as part
  // of this call.
  d.set_close_enabled(false);
  EXPECT_TRUE(d.is_visible()) << "changing the window flags must not hide the dialog";
  EXPECT_FALSE(d.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));

  request_close(d);
  EXPECT_TRUE(d.is_visible());
  // The refused request leaves no trace: neither on_rejected nor finished runs.
  EXPECT_TRUE(log.empty());

  press_escape(d);
  EXPECT_FALSE(d.is_visible());
  EXPECT_EQ(log, (std::vector<std::string>{"rejected", "finished 0"}));

  d.set_close_enabled(true);
  EXPECT_TRUE(d.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST(dialog_test, button_sets_and_apply) {
  const std::vector<std::pair<dialog::buttons, QDialogButtonBox::StandardButtons>> sets = {
      {dialog::buttons::ok, QDialogButtonBox::Ok},
      {dialog::buttons::ok_cancel, QDialogButtonBox::Ok | QDialogButtonBox::Cancel},
      {dialog::buttons::ok_cancel_apply,
       QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply},
      {dialog::buttons::cancel, QDialogButtonBox::Cancel},
  };
  for (const auto& [set, standard] : sets) {
    std::vector<std::string> log;
    recording_dialog d(set, log);
    // Whole sets are compared, so a button too many fails as well as a missing one.
    EXPECT_EQ(button_box(d)->standardButtons(), standard);
    EXPECT_FALSE(button_box(d)->centerButtons());
  }

  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::ok_cancel_apply, log);
  d.show();
  button(d, QDialogButtonBox::Apply)->click();
  EXPECT_TRUE(d.is_visible());
  EXPECT_EQ(log, std::vector<std::string>{"apply clicked"});
  d.set_apply_enabled(false);
  EXPECT_FALSE(button(d, QDialogButtonBox::Apply)->isEnabled());
  EXPECT_TRUE(button(d, QDialogButtonBox::Ok)->isEnabled());
  d.set_center_buttons(true);
  EXPECT_TRUE(button_box(d)->centerButtons());
}

TEST(dialog_test, without_buttons_there_is_no_button_box_and_its_operations_do_nothing) {
  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::none, log);
  // With no button box to act on, the two calls below must cope with its absence, and the body
  // then takes the first place in the layout.
  EXPECT_EQ(button_box(d), nullptr);
  d.set_apply_enabled(false);
  d.set_center_buttons(true);
  auto* body = new QLabel("body");
  d.set_body_widget(body);
  EXPECT_EQ(d.widget()->layout()->itemAt(0)->widget(), body);
}

TEST(dialog_test, body_goes_above_the_buttons_and_a_new_body_takes_its_place) {
  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::ok, log);
  QLayout* layout = d.widget()->layout();
  // The bodies are made without a parent; placing them in the layout makes them children of the
  // window, which deletes them in the end, the replaced one included.
  auto* first = new QLabel("first");
  d.set_body_widget(first);
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), first);
  EXPECT_EQ(layout->itemAt(1)->widget(), button_box(d));

  auto* second = new QLabel("second");
  d.set_body_widget(second);
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), second);
  EXPECT_EQ(layout->itemAt(1)->widget(), button_box(d));
  EXPECT_EQ(first->parent(), d.widget()) << "the old body is taken out, not deleted";
}

// A dialog opens with the keys in the first field of its body, not on a button: typed text must
// not press Ok (a space would), and Tab then goes on to the buttons.
TEST(dialog_test, the_first_field_of_the_body_takes_the_keys_when_the_dialog_opens) {
  struct body_case {
    const char* what;
    bool with_field;
    bool first_field_disabled;
  };
  for (const body_case& c : {body_case{"a label, then a field", true, false},
                             body_case{"a disabled field, then a field", true, true},
                             body_case{"only a label", false, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    recording_dialog d(dialog::buttons::ok_cancel, log);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(new QLabel("Name:"));
    QLineEdit* field = nullptr;
    // A disabled field cannot take the focus, so it must be passed over for the enabled one after
    // it.
    if (c.first_field_disabled) {
      auto* disabled = new QLineEdit;
      disabled->setEnabled(false);
      layout->addWidget(disabled);
    }
    if (c.with_field) layout->addWidget(field = new QLineEdit);
    d.set_body_widget(body);
    d.show();
    d.widget()->activateWindow();
    // The application has a focus widget only while one of its windows is active, and activation
    // may take some events to arrive.
    ASSERT_TRUE(varnex::test::process_events_until([&] { return d.widget()->isActiveWindow(); }));
    QWidget* ok = button(d, QDialogButtonBox::Ok);
    // With no field in the body, the focus falls to OK, the first button.
    if (!field) {
      EXPECT_EQ(QApplication::focusWidget(), ok);
      continue;
    }
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), "a b");
    EXPECT_EQ(field->text(), "a b");
    // The message is built only when the check fails, and then the log has a first entry.
    EXPECT_TRUE(log.empty()) << log.front();
    // OK must come right after the last field in the tab order.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
  }
}

TEST(dialog_test, forwards_title_position_and_enabled_state) {
  std::vector<std::string> log;
  recording_dialog d(dialog::buttons::ok, log);
  // The title must pass through unchanged, markup included.
  d.set_title("A <b>title</b>");
  EXPECT_EQ(d.widget()->windowTitle(), "A <b>title</b>");
  d.widget()->resize(300, 200);
  EXPECT_EQ(d.width(), 300);
  EXPECT_EQ(d.height(), 200);
  // The dialog is not shown in this test, so no window manager can shift it from the position
  // asked for.
  d.move(40, 50);
  EXPECT_EQ(d.widget()->pos(), QPoint(40, 50));
  d.set_enabled(false);
  EXPECT_FALSE(d.widget()->isEnabled());
}

TEST(dialog_test, unframed_dialog_has_no_frame) {
  std::vector<std::string> log;
  recording_dialog framed(dialog::buttons::ok, log);
  EXPECT_FALSE(framed.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
  class unframed : public dialog {
   public:
    // The third argument, false here, is what drops the frame; framed above leaves it at its
    // default.
    unframed() : dialog(buttons::ok, nullptr, false) {}
  } d;
  EXPECT_TRUE(d.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The owner's usual wiring: finished connected to delete_later. Deleting inside the signal would
// destroy the signal while it runs.
TEST(dialog_test, delete_later_from_finished_deletes_after_the_signal_has_returned) {
  std::vector<std::string> log;
  bool destroyed = false;
  // Not deleted by the test: the request made in the slot does it, once events are processed.
  auto* d = new recording_dialog(dialog::buttons::ok_cancel, log, &destroyed);
  d->finished.connect([d, &destroyed](int) {
    d->delete_later();
    d->delete_later();  // a second request changes nothing
    EXPECT_FALSE(destroyed);
  });
  d->finished.connect([d, &log](int) {
    // A later slot still finds the dialog whole, and closing it again does nothing.
    d->reject();
    log.push_back("later slot");
  });
  d->show();
  button(*d, QDialogButtonBox::Cancel)->click();
  // Even after click() has returned the dialog exists, since the deletion waits for the event
  // loop.
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(log, (std::vector<std::string>{"rejected", "finished 0", "later slot"}));
  // Waiting here also keeps destroyed in scope until the destructor has written to it.
  EXPECT_TRUE(varnex::test::process_events_until([&] { return destroyed; }));
}

TEST(dialog_test, a_dialog_deleted_by_its_owner_takes_its_pending_deletion_along) {
  std::vector<std::string> log;
  bool destroyed = false;
  auto* d = new recording_dialog(dialog::buttons::ok, log, &destroyed);
  d->delete_later();
  // The destructor must withdraw the request made above, or processing events would delete the
  // same object again.
  delete d;
  EXPECT_TRUE(destroyed);
  varnex::test::process_pending_events();  // no second deletion: the sanitizer would see it
}

// The window also has the caller's widget as its Qt parent (the main window at sign-out):
// once the parent has deleted it, the dialog leaves it alone and can still be deleted, by its
// owner or by a deletion that was already pending.
TEST(dialog_test, a_window_deleted_with_its_parent_is_left_alone) {
  for (const bool pending_deletion : {false, true}) {
    SCOPED_TRACE(pending_deletion);
    auto* parent = new QWidget;
    bool destroyed = false;
    std::vector<std::string> log;
    class child : public recording_dialog {
     public:
      child(QWidget* parent, std::vector<std::string>& log, bool* destroyed)
          : recording_dialog(buttons::ok_cancel, log, destroyed) {
        // Passing the current flags keeps it a window of its own; setParent without them would
        // turn it into a widget embedded in the parent.
        widget()->setParent(parent, widget()->windowFlags());
      }
    };
    auto* d = new child(parent, log, &destroyed);
    d->show();
    if (pending_deletion) d->delete_later();
    // Destroys the dialog's window as a child of the parent, but not the dialog object, which only
    // refers to it.
    delete parent;
    EXPECT_EQ(d->widget(), nullptr);
    EXPECT_FALSE(d->is_visible());
    d->set_enabled(false);  // calls after the window has gone do nothing
    d->accept();
    // One side deletes the dialog in each round: the event loop if a request was pending,
    // otherwise the test.
    if (pending_deletion) {
      EXPECT_TRUE(varnex::test::process_events_until([&] { return destroyed; }));
    } else {
      delete d;
      EXPECT_TRUE(destroyed);
    }
  }
}

// An asynchronous save the test completes by hand.
class saving_dialog : public async_dialog {
 public:
  saving_dialog() : async_dialog(buttons::ok_cancel_apply) {
    finished.connect([this](int result) { results.push_back(result); });
  }

  // Enables the dialog whatever the outcome, so it can be used again after a failure. It closes
  // only on a success that followed OK, which accept_after_apply tells apart from Apply.
  void complete(bool success) {
    set_enabled(true);
    if (success && accept_after_apply) accept();
  }

  int applies = 0;
  // Starts as true, so the tests' check for false also fails if apply() never ran.
  bool enabled_during_apply = true;
  std::vector<int> results;

 protected:
  void apply() override {
    ++applies;
    // Read while the click is still being handled: the dialog must be disabled before apply() is
    // called, not after.
    enabled_during_apply = widget()->isEnabled();
  }
};

TEST(async_dialog_test, ok_disables_the_dialog_while_apply_runs_and_closes_after_a_success) {
  saving_dialog d;
  d.show();
  button(d, QDialogButtonBox::Ok)->click();
  EXPECT_EQ(d.applies, 1);
  EXPECT_FALSE(d.enabled_during_apply);
  EXPECT_FALSE(d.widget()->isEnabled());
  EXPECT_TRUE(d.is_visible());
  // Nothing is reported while the save is under way; finished comes only with complete(true).
  EXPECT_TRUE(d.results.empty());

  d.complete(true);
  EXPECT_FALSE(d.is_visible());
  EXPECT_EQ(d.results, std::vector<int>{1});
}

TEST(async_dialog_test, ok_followed_by_a_failure_leaves_the_dialog_open_and_enabled) {
  saving_dialog d;
  d.show();
  button(d, QDialogButtonBox::Ok)->click();
  // A failure reports nothing and leaves the dialog ready for another try.
  d.complete(false);
  EXPECT_TRUE(d.is_visible());
  EXPECT_TRUE(d.widget()->isEnabled());
  EXPECT_TRUE(d.results.empty());
}

TEST(async_dialog_test, apply_followed_by_a_success_leaves_the_dialog_open_and_enabled) {
  saving_dialog d;
  d.show();
  button(d, QDialogButtonBox::Ok)->click();
  d.complete(false);
  button(d, QDialogButtonBox::Apply)->click();  // Apply after a failed Ok must not close it
  EXPECT_EQ(d.applies, 2);
  EXPECT_FALSE(d.enabled_during_apply);
  // accept_after_apply must be false by now. Had the failed OK left it true, this success would
  // accept the dialog and results would hold 1.
  d.complete(true);
  EXPECT_TRUE(d.is_visible());
  EXPECT_TRUE(d.widget()->isEnabled());
  EXPECT_TRUE(d.results.empty());
}

}  // namespace
