/*
 * Drives the settings dialog and its font selector without a real settings store or action
 * service. A recording subclass keeps the fonts it is asked to save, and a scripted list finishes
 * its saves only when the virtual loop runs, so a test can look at the dialog between the click
 * and the completion. When the actions have changed, Ok saves them first; the font is saved and
 * the dialog finishes only once that succeeds.
 */
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <optional>
#include <vector>

#include "message_boxes.h"
#include "scripted_action_list.h"
#include "ui/editor/actions_edit_widget.h"
#include "ui/font_select_widget.h"

namespace {

using varnex::text_action_info;
using varnex::test::scripted_action_list;
using varnex::test::take_message_boxes;

text_action_info named(const char16_t* name) {
  text_action_info info;
  info.name = name;
  info.prompt = u"Prompt";
  return info;
}

// The dialog with its platform part recorded: the settings it was asked to save.
class recording_settings_dialog : public varnex::ui::settings_dialog {
 public:
  using settings_dialog::settings_dialog;
  std::vector<QFont> saved;

 protected:
  void save_app_settings(const varnex::ui::ui_app_settings& settings) override {
    saved.push_back(settings.font);
  }
};

// The member order matters: the list is built on the loop and the dialog on the list, so
// destruction in reverse takes the dialog first, then the list, then the loop.
class settings_dialog_test : public ::testing::Test {
 public:
  settings_dialog_test() {
    list.load({named(u"First"), named(u"Second")});
    settings.font = QFont("DejaVu Sans Mono", 12);
    dialog = std::make_unique<recording_settings_dialog>(nullptr, settings, list);
    dialog->finished.connect([this](int r) { result = r; });
    dialog->show();
  }
  // Discards boxes a test left behind, so the next test counts only its own.
  ~settings_dialog_test() override { take_message_boxes(); }

  QPushButton* button(QDialogButtonBox::StandardButton which) {
    return dialog->widget()->findChild<QDialogButtonBox*>()->button(which);
  }
  // A drop in the list editor: the first entry moves to the end.
  void reorder() {
    // Qt counts the destination row before the move, so 2 means behind the last of two rows:
    // First, Second becomes Second, First.
    ASSERT_TRUE(
        dialog->actions_editor()->list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));
  }

  varnex::test::virtual_event_loop loop;
  scripted_action_list list{loop};
  varnex::ui::ui_app_settings settings;
  std::unique_ptr<recording_settings_dialog> dialog;
  std::optional<int> result;
};

TEST_F(settings_dialog_test, builds_the_actions_and_editor_tabs_over_the_list_and_the_font) {
  QTabWidget* tabs = dialog->tabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Actions");
  EXPECT_EQ(tabs->tabText(1), "Editor");
  EXPECT_EQ(dialog->widget()->windowTitle(), "Settings");
  EXPECT_EQ(dialog->actions_editor()->actions(), list.infos());
  EXPECT_FALSE(dialog->actions_changed());
  EXPECT_EQ(dialog->settings().font, settings.font);
  // A new order alone counts as a change, even though no entry was edited.
  reorder();
  EXPECT_TRUE(dialog->actions_changed());
}

TEST_F(settings_dialog_test, ok_without_a_change_of_the_actions_saves_only_the_settings) {
  button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog->saved.size(), 1u);
  EXPECT_EQ(result, 1);
  // The settings were saved during the click itself. Running the loop afterwards proves that no
  // save of the list was waiting in it.
  loop.run_pending();
  EXPECT_EQ(list.saves, 0);
}

TEST_F(settings_dialog_test, a_failed_save_reports_each_time_and_ok_saves_again) {
  reorder();
  // One failure for each of the first two clicks; the third finds none left and succeeds. The list
  // counts failed attempts too, hence 3 saves at the end.
  list.fail_next(u"Service down");
  list.fail_next(u"Still <b>down</b>");
  for (const char* error : {"Service down", "Still <b>down</b>"}) {
    SCOPED_TRACE(error);
    button(QDialogButtonBox::Ok)->click();
    // The click only starts the save. The dialog stays disabled until the loop delivers the
    // outcome, so no edit or second click can come in between.
    EXPECT_FALSE(dialog->widget()->isEnabled());
    EXPECT_FALSE(dialog->tabs()->isEnabled());
    loop.run_pending();
    const auto boxes = take_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, QString("Can't save settings: ") + error);
    // The second error contains markup, which must appear as typed and not as bold text.
    EXPECT_TRUE(boxes[0].plain_text);
    EXPECT_TRUE(dialog->widget()->isEnabled());
    EXPECT_TRUE(dialog->tabs()->isEnabled());
    EXPECT_TRUE(dialog->saved.empty());  // the font waits for the actions
    // No result means that finished was not emitted: the dialog stays open for another try.
    EXPECT_FALSE(result);
    // The list keeps the new order but still counts as unsaved.
    EXPECT_EQ(list.infos()[0].name, u"Second");
    EXPECT_TRUE(dialog->actions_changed());
  }
  button(QDialogButtonBox::Ok)->click();
  loop.run_pending();
  EXPECT_EQ(list.saves, 3);
  EXPECT_TRUE(take_message_boxes().empty());
  EXPECT_EQ(dialog->saved.size(), 1u);
  EXPECT_EQ(result, 1);
}

TEST_F(settings_dialog_test, closing_while_a_save_runs_drops_its_completion) {
  reorder();
  list.fail_next(u"Late", true);
  button(QDialogButtonBox::Apply)->click();
  // The loop has not run since the click, so the save is still pending when the dialog is
  // destroyed. Its failure comes due only while the loop advances, and must neither reach the dead
  // dialog nor open an error box.
  dialog.reset();
  loop.advance(scripted_action_list::hold_time);
  loop.run_pending();
  EXPECT_TRUE(take_message_boxes().empty());
}

TEST(font_select_widget_test, preview_reset_and_changed_only_for_the_user) {
  // The system font is what the reset button returns to. The selector starts with a different one,
  // so the button is enabled at first and disabled once the two are equal.
  const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QFont mono("DejaVu Sans Mono", 14);
  varnex::ui::font_select_widget selector(mono, system);
  int changes = 0;
  selector.changed.connect([&] { ++changes; });
  EXPECT_EQ(selector.preview()->text(), "DejaVu Sans Mono 14pt");
  EXPECT_EQ(selector.preview()->font(), mono);
  EXPECT_TRUE(selector.preview()->isReadOnly());
  EXPECT_EQ(selector.preview()->height(), 50);
  EXPECT_TRUE(selector.reset_button()->isEnabled());
  selector.select_font(QFont("DejaVu Sans", 9));
  EXPECT_EQ(selector.preview()->text(), "DejaVu Sans 9pt");
  // Setting the font from code updates the preview but does not emit changed; the click on reset
  // below does.
  EXPECT_EQ(changes, 0);
  selector.reset_button()->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selector.selected_font(), system);
  EXPECT_FALSE(selector.reset_button()->isEnabled());
}

}  // namespace
