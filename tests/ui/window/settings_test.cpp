/*
 * Drives the text actions and the settings dialog inside the running desktop application that the
 * fixture prepares. The free helpers walk the live main window, so the tests compare real actions
 * and editors instead of copies. The first two tests go in through the menu bar and save images of
 * what they open, while the last builds the dialog itself and follows its Apply button. That last
 * test changes settings shared by the whole application and puts them back at its end, because the
 * fixture resets only the documents.
 */
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include "ui/desktop/desktop_settings_dialog.h"
#include "ui/editor/actions_edit_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/text_document_widget.h"
#include "ui/font_model.h"
#include "ui/font_select_widget.h"
#include "widget_render.h"
#include "window_fixture.h"

namespace varnex::test {
namespace {

// Free functions such as editors() cannot reach the fixture's protected window(), hence this
// second accessor.
ui::desktop::main_window& window() {
  return *app().window();
}

// Looks at direct entries only and compares the whole text, so a submenu nested deeper gives null.
QMenu* submenu(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

// The editors of the open documents (the class declares no Qt meta-object of its own).
std::vector<ui::text_document_widget*> editors() {
  std::vector<ui::text_document_widget*> out;
  // findChildren descends through the whole widget tree, so an editor counts even when its tab is
  // not in front.
  for (QWidget* w : window().findChildren<QWidget*>())
    if (auto* editor = dynamic_cast<ui::text_document_widget*>(w)) out.push_back(editor);
  return out;
}

QPushButton* apply_button(ui::dialog& d) {
  return d.widget()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
}

TEST_F(window_test, text_actions_menu_and_toolbar_hold_the_set_of_the_signed_in_user) {
  ui::text_actions_actions* set = app().text_action_actions();
  ASSERT_NE(set, nullptr);
  ASSERT_GT(set->menu_actions().size(), 6u);
  // Menus are picked by position, so a new menu placed before this one shifts the index.
  QMenu* edit = window().menuBar()->actions()[1]->menu();
  QMenu* text_actions = submenu(edit, "Text Actions");
  ASSERT_NE(text_actions, nullptr);
  const QList<QAction*> in_menu = text_actions->actions();
  // The elements are pointers, so this demands the very same action objects in the same order, not
  // just equal texts.
  EXPECT_EQ(std::vector<QAction*>(in_menu.begin(), in_menu.end()), set->menu_actions());
  const QList<QAction*> in_toolbar = window().text_actions_toolbar()->actions();
  EXPECT_EQ(std::vector<QAction*>(in_toolbar.begin(), in_toolbar.end()), set->toolbar_actions());
  // A new empty document has no selection: the entries that rewrite say why they wait.
  for (QAction* a : set->toolbar_actions())
    if (!a->isSeparator() && !a->isEnabled() && a != set->accept_all_action() &&
        a != set->reject_all_action()) {
      EXPECT_EQ(a->toolTip(), "Select text to run this action");
    }
  window().text_actions_toolbar()->show();
  process_pending_events();
  render_to_png(window().text_actions_toolbar(), "window-text-actions-toolbar.png");
}

TEST_F(window_test, settings_opens_from_tools_with_the_actions_and_editor_tabs) {
  QMenu* tools = window().menuBar()->actions()[3]->menu();
  ASSERT_EQ(tools->title(), "Tools");
  tools->actions()[0]->trigger();
  QWidget* shown = nullptr;
  // The condition also assigns, which leaves the window it found in shown once the wait succeeds.
  ASSERT_TRUE(process_events_until([&] { return (shown = visible_window_titled("Settings")); }));
  auto* tabs = shown->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Actions");
  EXPECT_EQ(tabs->tabText(1), "Editor");
  EXPECT_FALSE(shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->isEnabled());
  process_pending_events();
  render_to_png(shown, "settings-actions.png");
  tabs->setCurrentIndex(1);
  process_pending_events();
  render_to_png(shown, "settings-editor.png");
  shown->close();
  // Waiting here leaves no visible Settings window for a later search by title to find.
  ASSERT_TRUE(process_events_until([] { return !visible_window_titled("Settings"); }));
}

TEST_F(window_test,
       settings_apply_follows_the_font_and_the_actions_and_the_font_reaches_every_editor) {
  app().new_document();
  ASSERT_TRUE(process_events_until([] { return manager().documents().size() == 2; }));
  // The document list and the editor widgets are waited for separately, so the loop near the end
  // surely checks two editors and not just the selected one.
  ASSERT_TRUE(process_events_until([] { return editors().size() == 2; }));
  const QFont before = app().sett().font;
  ui::desktop::desktop_settings_dialog d(&window(), app());
  d.show();
  QPushButton* apply = apply_button(d);
  EXPECT_FALSE(apply->isEnabled());

  const QFont serif("DejaVu Serif", 15);
  d.font_selector()->select_font(serif);
  d.font_selector()->changed();
  EXPECT_TRUE(apply->isEnabled());
  d.font_selector()->select_font(before);
  d.font_selector()->changed();
  // Going back to the saved font turns Apply off again: it reflects a difference from the saved
  // settings, not whether something was touched.
  EXPECT_FALSE(apply->isEnabled());

  // A reorder by drag and drop counts as a change of the actions, and moving back undoes it.
  QAbstractItemModel* model = d.actions_editor()->list()->model();
  ASSERT_GE(model->rowCount(), 2);
  // Qt reads the destination as the row to insert before, counted ahead of the move. Moving row 0
  // to 2 turns X, Y, Z into Y, X, Z, and the later move of row 1 to 0 restores X, Y, Z.
  ASSERT_TRUE(model->moveRow(QModelIndex(), 0, QModelIndex(), 2));
  EXPECT_TRUE(apply->isEnabled());
  ASSERT_TRUE(model->moveRow(QModelIndex(), 1, QModelIndex(), 0));
  EXPECT_FALSE(apply->isEnabled());

  int font_changes = 0;
  // Disconnects at scope end, before font_changes goes away, as the slot holds a reference to that
  // local.
  boost::signals2::scoped_connection counted =
      app().editor_font()->changed.connect([&] { ++font_changes; });
  d.font_selector()->select_font(serif);
  d.font_selector()->changed();
  apply->click();
  EXPECT_EQ(font_changes, 1);
  EXPECT_EQ(app().sett().font, serif);
  for (ui::text_document_widget* editor : editors())
    EXPECT_EQ(editor->view()->font(), serif);
  // The applied values are now the saved ones, so nothing is left to apply, and the dialog stays
  // open.
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(d.is_visible());

  ui::desktop::desktop_app_settings restored = app().sett();
  restored.font = before;
  app().save_and_apply_settings(restored);
}

}  // namespace
}  // namespace varnex::test
