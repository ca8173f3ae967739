/*
 * Drives the form that edits one action record and checks what it reports back. A test fills the
 * form with set_action(), which takes an action, or set_info(), which takes a record, then works
 * the child widgets as a user would and reads the result from info(). Filling and clearing must
 * stay silent, while a user's edit emits changed, which the fixture counts. The tests also fix
 * where the two ways of filling differ, and how the icon decides whether the toolbar flag can be
 * used.
 */
#include "ui/editor/action_edit_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <string>

#include "event_wait.h"
#include "form_input.h"
#include "message_boxes.h"
#include "ui/editor/icon_select_widget.h"
#include "ui/editor/key_combination_edit.h"
#include "ui/icon_loader.h"

namespace {

using varnex::action_type;
using varnex::text_action;
using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::test::press_key;
using varnex::test::type_text;
using varnex::ui::action_edit_widget;

// Finds the form's widgets by type, so the accessors depend on the order in which the form creates
// its children. A new line edit or combo box placed before the present ones would shift them.
class action_edit_widget_test : public ::testing::Test {
 protected:
  action_edit_widget_test() {
    // Connected before a test body runs, so an emission caused by filling the form is counted too.
    form.changed.connect([this] { ++changes; });
  }

  // The shortcut editor holds a QLineEdit as well; the name field is the first one found.
  QLineEdit* name() { return form.findChildren<QLineEdit*>().front(); }
  // Index 0 is the action type, index 1 the access mode.
  QComboBox* combo(int index) { return form.findChildren<QComboBox*>().at(index); }
  QCheckBox* toolbar() { return form.findChild<QCheckBox*>(); }
  QPlainTextEdit* prompt() { return form.findChild<QPlainTextEdit*>(); }
  QAction* clear_shortcut() {
    return form.shortcut_editor()->findChild<QLineEdit*>()->actions().front();
  }

  action_edit_widget form;
  int changes = 0;
};

// Builds a record whose fields would show a lossy form: markup in the name and a line break in the
// prompt have to come back unaltered. The toolbar flag is on even when with_icon is false, because
// that is the case in which set_action() and set_info() give different results.
text_action_info record(action_type type, text_action_access_mode access, bool with_icon) {
  text_action_info info;
  info.name = u"Shorten <b>it</b>";
  info.prompt = u"Make it\nshorter";
  if (with_icon) info.icon = varnex::ui::load_app_icon("spell-check-blue");
  info.shortcut = u"Ctrl+Shift+K";
  info.display_in_toolbar = true;
  info.type = type;
  info.access_mode = access;
  return info;
}

TEST_F(action_edit_widget_test, every_type_access_and_icon_round_trips_without_changed) {
  // Runs 3 types x 4 access modes x 2 icon states, 24 records in all, on the same form, so
  // anything left over from one record would show up in the next.
  for (const auto type : {action_type::rewrite, action_type::insert, action_type::insert_after})
    for (const auto access :
         {text_action_access_mode::none, text_action_access_mode::context,
          text_action_access_mode::document_read, text_action_access_mode::document_write})
      for (const bool with_icon : {false, true}) {
        const text_action_info info = record(type, access, with_icon);
        SCOPED_TRACE(std::to_string(int(type)) + "/" + std::to_string(int(access)) + "/" +
                     std::to_string(with_icon));
        const text_action action(info);
        form.set_action(&action);
        // An action's flag comes back even without an icon; the box is merely disabled.
        EXPECT_EQ(form.info(), info);
        EXPECT_EQ(toolbar()->isEnabled(), with_icon);

        // Emptied first, so that the values compared below must come from set_info() and not from
        // the set_action() call above.
        form.clear();
        form.set_info(info);
        text_action_info expected = info;
        // From a record, the flag shows only with an icon.
        expected.display_in_toolbar = with_icon;
        EXPECT_EQ(form.info(), expected);
        EXPECT_EQ(form.access_mode(), access);
      }
  EXPECT_EQ(changes, 0);
}

// The access combo offers no "document write": the form keeps that access until the user
// picks another one, so that saving an edited action does not take its edit rights away.
TEST_F(action_edit_widget_test, document_write_shows_none_and_is_kept_until_the_user_picks_access) {
  form.set_info(record(action_type::rewrite, text_action_access_mode::document_write, true));
  EXPECT_EQ(combo(1)->currentText(), "None");
  // An edit of another field must not make the form read the access from the combo, which shows
  // "None" here.
  type_text(name(), "x");
  EXPECT_EQ(form.info().access_mode, text_action_access_mode::document_write);

  // Goes to index 1 first: the combo already stands at 0, and setting the current index again
  // emits no signal, so "None" could not be picked directly.
  combo(1)->setCurrentIndex(1);
  EXPECT_EQ(form.info().access_mode, text_action_access_mode::context);
  combo(1)->setCurrentIndex(0);
  EXPECT_EQ(form.info().access_mode, text_action_access_mode::none);
  // One typed key and two picks; set_info() added nothing.
  EXPECT_EQ(changes, 3);

  // The kept access has to go with clear(), or it would leak into whatever the form holds next.
  form.set_info(record(action_type::rewrite, text_action_access_mode::document_write, true));
  form.clear();
  EXPECT_EQ(form.info().access_mode, text_action_access_mode::none);
}

TEST_F(action_edit_widget_test, each_user_edit_emits_changed_once) {
  const text_action action(record(action_type::insert, text_action_access_mode::none, true));
  form.set_action(&action);
  struct edit {
    const char* what;
    std::function<void()> run;
  };
  // Each step must really change its widget, or no signal would follow. The type goes from index 1
  // to 2 and the access from 0 to 2, and the toolbar box reacts to click() because the record has
  // an icon, which enables it.
  const edit edits[] = {
      {"name key", [&] { type_text(name(), "a"); }},
      {"type", [&] { combo(0)->setCurrentIndex(2); }},
      {"access", [&] { combo(1)->setCurrentIndex(2); }},
      {"toolbar", [&] { toolbar()->click(); }},
      {"prompt key", [&] { type_text(prompt(), "b"); }},
  };
  for (const edit& e : edits) {
    SCOPED_TRACE(e.what);
    // Counts from a fresh base in each step, so one wrong step does not fail those after it.
    const int before = changes;
    e.run();
    EXPECT_EQ(changes, before + 1);
  }
  const text_action_info info = form.info();
  EXPECT_EQ(info.name, u"Shorten <b>it</b>a");
  EXPECT_EQ(info.type, action_type::insert_after);
  EXPECT_EQ(info.access_mode, text_action_access_mode::document_read);
  EXPECT_FALSE(info.display_in_toolbar);
  // The key lands in front because the prompt's cursor is at the start after filling, whereas the
  // name's is at the end.
  EXPECT_EQ(info.prompt, u"bMake it\nshorter");
}

// The data of an X selection whose owner has gone, or of an empty clipboard, has no format.
TEST_F(action_edit_widget_test, a_prompt_paste_of_data_without_a_format_inserts_nothing) {
  type_text(prompt(), "kept");
  // The clipboard takes ownership of the QMimeData.
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  press_key(prompt(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompt()->toPlainText(), "kept");
  // A normal paste afterwards shows that the empty one left the field and its cursor usable.
  QGuiApplication::clipboard()->setText(" and pasted");
  press_key(prompt(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompt()->toPlainText(), "kept and pasted");
}

TEST_F(action_edit_widget_test, an_action_without_icon_keeps_its_flag_a_record_does_not) {
  const text_action action(record(action_type::rewrite, text_action_access_mode::none, false));
  form.set_action(&action);
  EXPECT_TRUE(toolbar()->isChecked());
  EXPECT_FALSE(toolbar()->isEnabled());
  EXPECT_TRUE(form.info().display_in_toolbar);

  // The same data as a record: without an icon the flag is dropped, not just greyed out.
  form.set_info(action.info());
  EXPECT_FALSE(toolbar()->isChecked());
  EXPECT_FALSE(toolbar()->isEnabled());
  EXPECT_FALSE(form.info().display_in_toolbar);
}

TEST_F(action_edit_widget_test, uploading_an_icon_turns_the_flag_on_clearing_it_off) {
  form.set_info(record(action_type::rewrite, text_action_access_mode::none, false));
  auto* picker = form.icon_editor();
  // Replaces the file dialog, which would block the test, with a fixed path in the Qt resources.
  picker->set_file_picker([](QWidget*, const QString&, const QString&) {
    return QStringLiteral(":/images/action-filled-blue-16.svg");
  });
  QToolButton* upload = nullptr;
  QToolButton* clear = nullptr;
  // The buttons differ by tooltip only, so the texts must match exactly, including the single
  // ellipsis character.
  for (auto* b : picker->findChildren<QToolButton*>()) {
    if (b->toolTip() == QString::fromUtf8("Upload icon\u2026")) upload = b;
    if (b->toolTip() == "Clear icon") clear = b;
  }
  upload->click();
  // The icon and the flag both change, yet listeners hear of it once.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(toolbar()->isEnabled());
  EXPECT_TRUE(toolbar()->isChecked());
  ASSERT_TRUE(form.info().icon);
  EXPECT_EQ(form.info().icon->format(), "svg");

  clear->click();
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(toolbar()->isEnabled());
  EXPECT_FALSE(toolbar()->isChecked());
  EXPECT_FALSE(form.info().icon);
  EXPECT_TRUE(varnex::test::take_message_boxes().empty());
}

TEST_F(action_edit_widget_test, the_shortcut_holds_one_combination_and_clears_from_its_button) {
  varnex::ui::key_combination_edit* shortcut = form.shortcut_editor();
  EXPECT_FALSE(clear_shortcut()->isVisible());
  EXPECT_EQ(clear_shortcut()->toolTip(), "Clear shortcut");

  // Ctrl alone is not yet a combination: after this press and Ctrl+G the count is 1, not 2.
  press_key(shortcut, Qt::Key_Control, Qt::ControlModifier);
  press_key(shortcut, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(form.info().shortcut, u"Ctrl+G");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(clear_shortcut()->isVisible());
  EXPECT_EQ(shortcut->findChild<QLineEdit*>()->text(), "Ctrl+G");

  // A second combination starts over instead of making a sequence of two.
  press_key(shortcut, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(form.info().shortcut, u"Ctrl+Alt+K");
  // A QKeySequence can hold up to four combinations, so the text alone is not the whole check.
  EXPECT_EQ(shortcut->keySequence().count(), 1);

  const int before = changes;
  clear_shortcut()->trigger();
  EXPECT_EQ(form.info().shortcut, u"");
  EXPECT_FALSE(clear_shortcut()->isVisible());
  EXPECT_EQ(changes, before + 1);
}

// Tab and Shift+Tab only pass through the shortcut field: the Shift pressed first is no
// combination, and must not start a new recording that wipes the shortcut on the way.
TEST_F(action_edit_widget_test, tabbing_through_the_shortcut_keeps_it) {
  // One way through the field: focus starts at "from", the first key press must enter the shortcut
  // and the second must reach "to".
  struct pass {
    const char* what;
    QWidget* from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QWidget* to;
  };
  // The icon matters here: without it the toolbar box would be disabled and could not take focus.
  form.set_info(record(action_type::rewrite, text_action_access_mode::none, true));
  form.show();
  form.activateWindow();
  // Activation is asynchronous, and hasFocus() is true only in the active window.
  ASSERT_TRUE(varnex::test::process_events_until([&] { return form.isActiveWindow(); }));
  QWidget* shortcut = form.shortcut_editor();
  // The icon picker's clear button comes before the shortcut, the toolbar box after it.
  QWidget* clear_icon =
      form.findChild<varnex::ui::icon_select_widget*>()->findChildren<QToolButton*>().back();
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
  for (const pass& p : {pass{"Tab", clear_icon, Qt::Key_Tab, Qt::NoModifier, toolbar()},
                        pass{"Shift+Tab", toolbar(), Qt::Key_Backtab, Qt::ShiftModifier,
                             clear_icon}}) {
    SCOPED_TRACE(p.what);
    p.from->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(p.from->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);
    // Focus may sit on the editor itself or on the line edit inside it; either counts as having
    // entered.
    ASSERT_TRUE(shortcut->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == shortcut);
    QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);
    EXPECT_EQ(QApplication::focusWidget(), p.to);
    EXPECT_EQ(form.info().shortcut, u"Ctrl+Shift+K");
  }
}

TEST_F(action_edit_widget_test, a_null_action_leaves_the_form_as_clear_does) {
  // Both ways start from the same filled form, so a field that only one of them resets makes the
  // two results differ.
  form.set_info(record(action_type::insert, text_action_access_mode::context, true));
  form.set_action(nullptr);
  const text_action_info after_null = form.info();
  form.set_info(record(action_type::insert, text_action_access_mode::context, true));
  form.clear();
  EXPECT_EQ(form.info(), after_null);
  text_action_info empty;
  // An empty form has no icon, so its flag reads false; set here so as not to rely on the record's
  // default.
  empty.display_in_toolbar = false;
  EXPECT_EQ(after_null, empty);
  EXPECT_FALSE(toolbar()->isEnabled());
  EXPECT_EQ(changes, 0);
}

TEST_F(action_edit_widget_test, rows_and_tooltips_and_preferred_width) {
  // Computed from the form's own font, so the check holds whatever font the platform picks.
  EXPECT_EQ(form.sizeHint().width(), 50 * QFontMetrics(form.font()).horizontalAdvance('x'));
  EXPECT_EQ(combo(0)->itemData(1, Qt::ToolTipRole).toString(),
            "Generate and insert text at cursor, or replace selection.");
  EXPECT_EQ(combo(1)->itemText(2), "Read document");
  // None, context and document read; document write has no entry.
  EXPECT_EQ(combo(1)->count(), 3);
}

}  // namespace
