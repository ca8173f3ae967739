/*
 * Tests the set of menu and toolbar entries built from the list of text actions: which entries
 * exist, when they are enabled, and what triggering them does. replace() puts a new list in and
 * runs the event loop on virtual time, upon which the set rebuilds its entries; tests then select
 * a document, change its selection and read or trigger the entries. Entry pointers have to be
 * fetched again after a rebuild, because the old entries are gone. Menus and dialogs are real
 * windows, so those tests also wait for Qt's own events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <memory>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "event_wait.h"
#include "scripted_document_manager_ui.h"
#include "scripted_text_action_list.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/text_action_menu_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/text_document_widget.h"
#include "ui/font_model.h"
#include "ui/icon_loader.h"
#include "widget_render.h"

namespace penlark_test {
namespace {

using varnex::action_type;
using varnex::text_action_info;

text_action_info action(std::u16string name, bool icon, bool toolbar, std::u16string shortcut,
                        action_type type = action_type::rewrite) {
  text_action_info info;
  info.name = std::move(name);
  // Reads info.name because the parameter has just been moved from. The fixed wording lets a test
  // find the prompt again in the request sent.
  info.prompt = u"prompt of " + info.name;
  if (icon) info.icon = varnex::ui::load_app_icon("spell-check-blue");
  info.display_in_toolbar = toolbar;
  info.shortcut = std::move(shortcut);
  info.type = type;
  return info;
}

QString names_of(const std::vector<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions)
    out << (a->isSeparator() ? QStringLiteral("|") : a->text());
  // Separators have no text of their own, so they are written as "|" and the whole order can be
  // compared as one string.
  return out.join(',');
}

// The text-action set over a scripted list and a manager whose selected document the test sets.
class text_actions_actions_test : public ::testing::Test, public document_fixture {
 public:
  // The order of these members matters: the manager is built on the list and the ui, and the set
  // on the manager and the actions. Destruction runs backwards, so the set goes before what it
  // refers to.
  varnex::test::scripted_document_manager_ui ui;
  varnex::cloud_document_list list{loop.queue, std::make_unique<silent_storage>(), [] {}};
  test_document_manager manager{list, ui};
  varnex::test::scripted_text_action_list actions{loop.queue};
  varnex::ui::text_actions_actions set{manager, actions};
  int rebuilds = 0;
  // Declared after the set, so it disconnects before the set is destroyed.
  boost::signals2::scoped_connection counted = set.actions_rebuilt.connect([this] { ++rebuilds; });

  void TearDown() override {
    // By now the locals of the test body are gone, so a test that selects a document of its own
    // has to deselect it before it ends.
    manager.select(nullptr);
    // Dialogs opened by a test close before the set goes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isWindow()) w->close();
    varnex::test::process_pending_events();
  }

  // Replaces the list as a save of the whole list does: one `changed`, then the save.
  void replace(const std::vector<text_action_info>& infos) {
    // The handle is kept until the loop has delivered the save's answer.
    auto handle = actions.update_actions(infos, nullptr);
    loop.run_pending();
  }
};

TEST_F(text_actions_actions_test, an_empty_list_gives_the_fixed_entries_in_both_lists) {
  // These six entries follow the text actions in every list, which is where the "+ 6" in later
  // tests comes from.
  const QString fixed =
      QStringLiteral("|,Accept All,Reject All,|,New Action\u2026,Edit Actions\u2026");
  EXPECT_EQ(names_of(set.menu_actions()), fixed);
  EXPECT_EQ(names_of(set.toolbar_actions()), fixed);
  // With no document there is no result to decide on, while creating and editing actions needs
  // none.
  EXPECT_FALSE(set.accept_all_action()->isEnabled());
  EXPECT_FALSE(set.reject_all_action()->isEnabled());
  EXPECT_TRUE(set.new_action_action()->isEnabled());
  EXPECT_TRUE(set.edit_actions_action()->isEnabled());
}

TEST_F(text_actions_actions_test, the_list_makes_the_menu_and_the_toolbar_on_every_change) {
  struct row {
    bool icon;
    bool toolbar;
    const char16_t* shortcut;
    bool in_toolbar;
  };
  // The eight combinations of icon, toolbar flag and shortcut. An entry is in the toolbar when it
  // has both an icon and the flag, which leaves the first two rows; the shortcut makes no
  // difference.
  const std::vector<row> table = {
      {true, true, u"Ctrl+G", true},    {true, true, u"", true},
      {true, false, u"Ctrl+J", false},  {true, false, u"", false},
      {false, true, u"Ctrl+K", false},  {false, true, u"", false},
      {false, false, u"Ctrl+L", false}, {false, false, u"", false},
  };
  std::vector<text_action_info> infos;
  // Names the actions "A0" to "A7"; the single digit limits the table to ten rows.
  for (std::size_t i = 0; i < table.size(); ++i)
    infos.push_back(action(u"A" + std::u16string(1, char16_t(u'0' + i)), table[i].icon,
                           table[i].toolbar, table[i].shortcut));
  replace(infos);
  EXPECT_EQ(rebuilds, 2);  // the change and the confirmed save

  // Eight actions and the six fixed entries make 14; the loop below indexes into the list, so a
  // wrong size has to stop the test.
  ASSERT_EQ(set.menu_actions().size(), table.size() + 6);
  QStringList toolbar;
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    QAction* a = set.menu_actions()[i];
    EXPECT_EQ(a->text(), QString::fromStdU16String(infos[i].name));
    EXPECT_EQ(a->icon().isNull(), !table[i].icon);
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText),
              QString::fromStdU16String(table[i].shortcut));
    // With this context a shortcut works while the focus is in the widget that holds the entry or
    // in one of its children, and not in the whole window.
    if (!infos[i].shortcut.empty()) {
      EXPECT_EQ(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    }
    // The entry carries its position in the list.
    EXPECT_EQ(a->data().toInt(), int(i));
    if (table[i].in_toolbar) toolbar << a->text();
  }
  toolbar << "|"
          << "Accept All"
          << "Reject All"
          << "|"
          << "New Action\u2026"
          << "Edit Actions\u2026";
  EXPECT_EQ(names_of(set.toolbar_actions()), toolbar.join(','));

  // Menus and toolbars filled from the set lose the old entries with each rebuild and take
  // the new ones when the owner adds them again.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QToolBar;
  bar->setIconSize(QSize(24, 24));
  layout->addWidget(bar);
  QMenu menu;
  // Adds without clearing first: a deleted QAction takes itself out of the widgets that hold it,
  // so the old entries have left by the time this runs.
  const auto fill = [&] {
    set.add_toolbar_actions(bar);
    set.add_main_menu_actions(&menu);
  };
  // Declared after the bar and the menu, so it disconnects before they are destroyed and fill
  // cannot be called with either gone.
  boost::signals2::scoped_connection refill = set.actions_rebuilt.connect(fill);
  // Connecting does not call fill for the entries that already exist.
  fill();
  EXPECT_EQ(bar->actions().size(), set.toolbar_actions().size());
  for (QAction* a : set.toolbar_actions()) {
    if (a->isSeparator()) continue;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(button, nullptr);
    // Equal minimum and maximum mean that the button has a fixed size.
    EXPECT_EQ(button->minimumSize(), button->maximumSize());
  }
  window.show();
  varnex::test::process_pending_events();
  varnex::test::render_to_png(&window, "text-actions-toolbar.png");

  // Removes A0 and hides A1, the two actions that the toolbar had, so just the fixed entries are
  // left there.
  infos.erase(infos.begin());
  infos[0].display_in_toolbar = false;
  replace(infos);
  EXPECT_EQ(rebuilds, 4);
  EXPECT_EQ(names_of(set.toolbar_actions()),
            "|,Accept All,Reject All,|,New Action\u2026,Edit Actions\u2026");
  EXPECT_EQ(bar->actions().size(), 6);
  // The menu keeps the seven remaining actions, hidden or not, which makes 13 entries.
  EXPECT_EQ(menu.actions().size(), qsizetype(infos.size() + 6));
  EXPECT_EQ(set.menu_actions()[0]->text(), "A1");
  // A1 moved from position 1 to 0, and its entry has to carry the new position or it would stand
  // for the wrong action.
  EXPECT_EQ(set.menu_actions()[0]->data().toInt(), 0);
}

TEST_F(text_actions_actions_test, the_run_rule_by_type_selection_and_document) {
  struct row {
    action_type type;
    bool selection;
    bool document;
    bool runs;
  };
  // An action runs when there is a document and either it is an insert or text is selected. The
  // last row is the special case: an insert entry is enabled without a document, yet triggering it
  // sends no request.
  const std::vector<row> table = {
      {action_type::rewrite, false, true, false},
      {action_type::rewrite, true, true, true},
      {action_type::insert, false, true, true},
      {action_type::insert, true, true, true},
      {action_type::insert_after, false, true, false},
      {action_type::insert_after, true, true, true},
      {action_type::rewrite, false, false, false},
      {action_type::insert, false, false, false},
  };
  replace({action(u"Rewrite", true, true, u""),
           action(u"Insert", true, true, u"", action_type::insert),
           action(u"After", true, true, u"", action_type::insert_after)});
  // Has to match the order of the three actions passed to replace() above.
  const auto index_of = [](action_type t) {
    return t == action_type::rewrite ? 0 : t == action_type::insert ? 1 : 2;
  };
  for (const row& r : table) {
    SCOPED_TRACE(testing::Message() << int(r.type) << r.selection << r.document);
    auto doc = make_document(u"hello world");
    if (r.selection) doc->text_doc().select_text({0, 0}, {0, 5});
    manager.select(r.document ? doc.get() : nullptr);
    // This answer does not look at the type: it is false for an insert at a bare caret, although
    // that one runs.
    EXPECT_EQ(set.can_run_actions(), r.selection && r.document);

    QAction* entry = set.menu_actions()[std::size_t(index_of(r.type))];
    // The toolbar entry can run where the rule lets it, and says so.
    const bool enabled = r.type == action_type::insert || (r.selection && r.document);
    EXPECT_EQ(entry->isEnabled(), enabled);
    EXPECT_EQ(entry->toolTip(), enabled ? entry->text() : "Select text to run this action");

    // The script keeps its requests across rows, so each row compares with the count before its
    // own trigger.
    const std::size_t before = script->requests().size();
    entry->trigger();
    loop.run_pending();
    EXPECT_EQ(script->requests().size(), before + (r.runs ? 1 : 0));
    // The document dies at the end of this round, so it is deselected while it still exists.
    manager.select(nullptr);
    loop.run_pending();
  }
}

// Each change of an entry lays its tool bar and the window out again; typing moves the caret
// on every key and changes no entry.
TEST_F(text_actions_actions_test, a_caret_move_that_keeps_the_run_rule_changes_no_entry) {
  replace({action(u"Fix", true, true, u""), action(u"Add", true, true, u"", action_type::insert)});
  auto doc = make_document(u"hello world");
  manager.select(doc.get());
  int changes = 0;
  for (QAction* entry : set.toolbar_actions())
    QObject::connect(entry, &QAction::changed, entry, [&changes] { ++changes; });
  // An empty range is a bare caret; these two calls move it the way typing does.
  doc->text_doc().select_text({0, 2}, {0, 2});
  doc->text_doc().select_text({0, 4}, {0, 4});
  EXPECT_EQ(changes, 0);
  doc->text_doc().select_text({0, 0}, {0, 5});
  const int enabled = changes;  // Fix can run now; Add could before
  EXPECT_GT(enabled, 0);
  // The selection gets shorter but is still there, so the rule gives the same answer and the count
  // must stand still.
  doc->text_doc().select_text({0, 1}, {0, 5});
  EXPECT_EQ(changes, enabled);
  manager.select(nullptr);
}

TEST_F(text_actions_actions_test,
       selecting_text_enables_an_entry_and_an_insert_goes_in_at_the_caret) {
  replace({action(u"Fix", true, true, u"Ctrl+G"),
           action(u"Add", true, true, u"", action_type::insert),
           action(u"Plain", false, true, u"")});
  auto doc = make_document(u"hello world");
  manager.select(doc.get());
  QAction* fix = set.menu_actions()[0];
  QAction* add = set.menu_actions()[1];
  QAction* plain = set.menu_actions()[2];
  // pixmap() is asked for the normal look both times, so the difference found below lies in the
  // icon itself and not in how Qt greys out a disabled entry.
  const QImage disabled = fix->icon().pixmap(24, 24).toImage();
  EXPECT_FALSE(fix->isEnabled());
  EXPECT_TRUE(plain->isEnabled());  // a menu entry only: the rule decides when it runs
  doc->text_doc().select_text({0, 0}, {0, 5});
  EXPECT_TRUE(fix->isEnabled());
  EXPECT_EQ(fix->toolTip(), "Fix");
  EXPECT_NE(fix->icon().pixmap(24, 24).toImage(), disabled);
  // Puts the caret at column 5, right after "hello", where the insert below has to go.
  doc->text_doc().select_text({0, 5}, {0, 5});
  EXPECT_FALSE(fix->isEnabled());
  EXPECT_EQ(fix->toolTip(), "Select text to run this action");

  // The answer has to be in place before the trigger, since running the loop delivers it.
  script->answer_text(u"XYZ");
  add->trigger();
  loop.run_pending();
  EXPECT_EQ(doc->text_doc().plain_text(), u"helloXYZ world");
  EXPECT_EQ(script->last().text.find(u"prompt of Add") != std::u16string::npos, true);
  // The result waits for review: Accept All and Reject All take it.
  EXPECT_TRUE(set.accept_all_action()->isEnabled());
  EXPECT_TRUE(set.reject_all_action()->isEnabled());
  // The inserted text is in the document already, so accepting ends the review and leaves the text
  // alone.
  set.accept_all_action()->trigger();
  EXPECT_FALSE(set.accept_all_action()->isEnabled());
  EXPECT_EQ(doc->text_doc().plain_text(), u"helloXYZ world");
  manager.select(nullptr);
}

TEST_F(text_actions_actions_test, names_from_the_service_are_shown_as_written) {
  replace({action(u"Fix <b>it</b>", true, true, u"", action_type::insert),
           action(u"Salt & pepper", true, true, u"", action_type::insert)});
  QAction* markup = set.menu_actions()[0];
  QAction* ampersand = set.menu_actions()[1];
  EXPECT_EQ(markup->text(), "Fix <b>it</b>");
  // Qt shows a tooltip as rich text when it looks like markup, so such a name is escaped and
  // wrapped in a paragraph that keeps its spaces. "Salt & pepper" does not look like markup and
  // stays as it is.
  EXPECT_EQ(markup->toolTip(), "<p style=\"white-space:pre\">Fix &lt;b&gt;it&lt;/b&gt;</p>");
  // Not a mnemonic: the menu shows the character itself.
  EXPECT_EQ(ampersand->text(), "Salt && pepper");
  EXPECT_EQ(ampersand->toolTip(), "Salt & pepper");
}

TEST_F(text_actions_actions_test, context_rows_run_edit_and_delete_and_the_fixed_entries_follow) {
  replace({action(u"Fix <b>it</b>", true, true, u"Ctrl+G"),
           action(u"Add", false, false, u"", action_type::insert)});
  auto doc = make_document(u"hello world");
  manager.select(doc.get());
  // These two are declared before the window and so outlive the widget, which the window's layout
  // hands over to the window.
  varnex::ui::document_edit_actions edit_actions{manager};
  varnex::ui::font_model font{QFont("DejaVu Sans Mono", 13)};
  auto* widget = new varnex::ui::text_document_widget(*doc, edit_actions, set, font);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(widget);
  window.resize(700, 400);
  window.show();
  widget->show_context_menu(QPoint(20, 20));
  auto* menu = widget->view()->findChild<varnex::ui::text_document_context_menu*>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(varnex::test::process_events_until([&] { return menu->isVisible(); }));
  std::vector<varnex::ui::text_action_menu_widget*> rows;
  QStringList tail;
  for (QAction* a : menu->actions()) {
    // Text actions appear as widget actions whose default widget is the row; other entries fail
    // one of the two casts and are skipped.
    if (auto* w = qobject_cast<QWidgetAction*>(a))
      if (auto* row = dynamic_cast<varnex::ui::text_action_menu_widget*>(w->defaultWidget()))
        rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 2u);
  const QList<QAction*> all = menu->actions();
  for (qsizetype i = all.size() - 6; i < all.size(); ++i)
    tail << (all[i]->isSeparator() ? "|" : all[i]->text());
  EXPECT_EQ(tail.join(','), "|,Accept All,Reject All,|,New Action\u2026,Edit Actions\u2026");
  // The shared entries are the set's own; the last two belong to the menu.
  EXPECT_EQ(all[all.size() - 5], set.accept_all_action());
  EXPECT_NE(all[all.size() - 2], set.new_action_action());
  EXPECT_EQ(all[all.size() - 2]->parent(), menu);
  varnex::test::process_pending_events();
  varnex::test::render_to_png(menu, "text-actions-context-menu.png");

  // Calls the row's signal directly, as a click on its edit button would.
  rows[0]->edit_requested();
  QWidget* edit = nullptr;
  // The assignment inside the condition keeps the window that ended the wait, so it can be closed
  // below.
  ASSERT_TRUE(varnex::test::process_events_until(
      [&] { return (edit = varnex::test::visible_window_titled("Edit action")); }));
  EXPECT_FALSE(menu->isVisible());
  edit->close();
  ASSERT_TRUE(varnex::test::process_events_until(
      [] { return !varnex::test::visible_window_titled("Edit action"); }));

  widget->show_context_menu(QPoint(20, 20));
  // Looked up afresh, as are the rows, because the second opening need not use the same menu.
  menu = widget->view()->findChild<varnex::ui::text_document_context_menu*>();
  ASSERT_NE(menu, nullptr);
  rows.clear();
  for (QAction* a : menu->actions())
    if (auto* w = qobject_cast<QWidgetAction*>(a))
      if (auto* row = dynamic_cast<varnex::ui::text_action_menu_widget*>(w->defaultWidget()))
        rows.push_back(row);
  ASSERT_EQ(rows.size(), 2u);
  rows[0]->delete_requested();
  QWidget* remove = nullptr;
  ASSERT_TRUE(varnex::test::process_events_until(
      [&] { return (remove = varnex::test::visible_window_titled("Delete action")); }));
  // The name from the service is shown as it is, never as markup.
  bool plain_name = false;
  // One and the same label must hold the name and be set to plain text; two labels with one
  // property each do not count.
  for (QLabel* l : remove->findChildren<QLabel*>())
    plain_name |= l->text().contains("Fix <b>it</b>") && l->textFormat() == Qt::PlainText;
  EXPECT_TRUE(plain_name);
  remove->close();
  ASSERT_TRUE(varnex::test::process_events_until(
      [] { return !varnex::test::visible_window_titled("Delete action"); }));
  manager.select(nullptr);
}

TEST_F(text_actions_actions_test, the_toolbar_entry_menu_hides_an_action_through_update_action) {
  replace({action(u"Fix", true, true, u"Ctrl+G", action_type::rewrite),
           action(u"Add", true, true, u"", action_type::insert)});
  // Replacing the list has saved already, so the check below counts from here.
  const int saves = actions.saves;
  // Entries that are not text actions show no menu.
  set.show_context_menu_for(nullptr, QPoint());
  set.show_context_menu_for(set.accept_all_action(), QPoint());
  set.show_context_menu_for(set.toolbar_actions()[2], QPoint());  // the separator
  // These three calls have returned with no popup open; had one shown a menu, it would have waited
  // for a choice.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  QStringList entries;
  // Queued beforehand because show_context_menu_for does not return while its menu is open: the
  // timer fires inside the menu's own event loop and makes the choice there.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions())
      entries << a->text();
    varnex::test::render_to_png(popup, "text-actions-entry-menu.png");
    // Position 2 is "Hide Action"; the click also closes the menu and so lets the blocked call
    // return.
    QTest::mouseClick(popup, Qt::LeftButton, {},
                      popup->actionGeometry(popup->actions()[2]).center());
  });
  set.show_context_menu_for(set.toolbar_actions()[0], QPoint(100, 100));
  EXPECT_EQ(entries.join(','), "Edit Action\u2026,Delete Action,Hide Action");
  ASSERT_TRUE(varnex::test::process_events_until(
      [] { return varnex::test::visible_window_titled("Update action"); }));
  // The dialog stays up while the save is unanswered; running the virtual loop delivers the
  // success that lets it close.
  loop.run_pending();
  EXPECT_EQ(actions.saves, saves + 1);
  ASSERT_TRUE(varnex::test::process_events_until(
      [] { return !varnex::test::visible_window_titled("Update action"); }));
  EXPECT_EQ(names_of(set.toolbar_actions()),
            "Add,|,Accept All,Reject All,|,New Action\u2026,Edit Actions\u2026");
  EXPECT_EQ(set.menu_actions()[0]->text(), "Fix");
  // Compares the whole record, so hiding must change the toolbar flag and leave the name, prompt,
  // icon, shortcut and type as they were.
  text_action_info hidden = action(u"Fix", true, false, u"Ctrl+G");
  EXPECT_EQ(actions.actions()[0]->info(), hidden);
}

}  // namespace
}  // namespace penlark_test
