/*
 * Drives the editor for a whole list of actions: a list widget, toolbar commands and a form for
 * the current entry. Tests trigger commands by their text or type into the form, then compare the
 * list's rows, the form and the records returned by actions(), which must agree. The fixture
 * counts changed, which has to fire once per command or key however many entries are touched, and
 * not at all when just the selection moves.
 */
#include "ui/editor/actions_edit_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QToolBar>
#include <memory>
#include <string>
#include <vector>

#include "action_names.h"
#include "form_input.h"
#include "ui/editor/action_edit_widget.h"
#include "ui/editor/default_action_infos.h"
#include "ui/icon_loader.h"

namespace {

using varnex::text_action;
using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::test::names_of;
using varnex::ui::actions_edit_widget;

// Makes actions without an icon, each with a prompt derived from its name: "One" gets "Prompt of
// One". That way a mix-up between entries shows in the prompt too.
std::vector<std::unique_ptr<text_action>> actions_named(
    std::initializer_list<const char16_t*> names) {
  std::vector<std::unique_ptr<text_action>> actions;
  for (const char16_t* name : names) {
    text_action_info info;
    info.name = name;
    info.prompt = std::u16string(u"Prompt of ") + name;
    actions.push_back(std::make_unique<text_action>(info));
  }
  return actions;
}

// Reads the rows as displayed, to be compared separately from the records that actions() returns.
std::vector<std::u16string> shown_names(actions_edit_widget& editor) {
  std::vector<std::u16string> names;
  for (int row = 0; row < editor.list()->count(); ++row)
    names.push_back(editor.list()->item(row)->text().toStdU16String());
  return names;
}

// Runs the first toolbar action with this exact text. If there is none, the test is marked as
// failed but goes on, so later checks may fail as well.
void trigger(actions_edit_widget& editor, const QString& text) {
  for (QToolBar* toolbar : editor.findChildren<QToolBar*>())
    for (QAction* action : toolbar->actions())
      if (action->text() == text) return action->trigger();
  ADD_FAILURE() << "no action " << text.toStdString();
}

// Connects after the editor is built, so changes counts what the test does and not the initial
// filling.
struct editor_fixture {
  explicit editor_fixture(std::initializer_list<const char16_t*> names)
      : actions(actions_named(names)), editor(actions) {
    editor.changed.connect([this] { ++changes; });
  }
  QLineEdit* name_field() { return editor.form()->findChild<QLineEdit*>(); }

  // Declared before the editor: members are initialised in this order and destroyed in reverse, so
  // the actions exist when the editor is built from them and outlive it.
  std::vector<std::unique_ptr<text_action>> actions;
  actions_edit_widget editor;
  int changes = 0;
};

TEST(actions_edit_widget_test, an_empty_list_disables_the_form_and_add_creates_the_new_action) {
  // There is no default constructor, so the empty braces pass an empty list of names.
  editor_fixture f{};
  EXPECT_TRUE(f.editor.actions().empty());
  EXPECT_FALSE(f.editor.form()->isEnabled());
  EXPECT_EQ(f.editor.list()->iconSize(), QSize(24, 24));

  trigger(f.editor, "Add");
  ASSERT_EQ(f.editor.actions().size(), 1u);
  const text_action_info added = f.editor.actions()[0];
  EXPECT_EQ(added.name, u"New Action");
  EXPECT_EQ(added.prompt, u"New Action Prompt");
  EXPECT_EQ(added.icon, varnex::ui::load_app_icon("action-filled-blue-16"));
  EXPECT_TRUE(added.display_in_toolbar);
  EXPECT_EQ(f.editor.list()->currentRow(), 0);
  EXPECT_TRUE(f.editor.form()->isEnabled());
  EXPECT_EQ(f.editor.form()->info(), added);
  // Adding also selects the entry and fills the form, neither of which may count as a further
  // change.
  EXPECT_EQ(f.changes, 1);
}

TEST(actions_edit_widget_test, typing_renames_the_entry_at_once_with_one_change_per_key) {
  editor_fixture f{u"One", u"Two"};
  EXPECT_EQ(f.editor.list()->currentRow(), 0);
  varnex::test::type_text(f.name_field(), "ab");
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(shown_names(f.editor), (std::vector<std::u16string>{u"Oneab", u"Two"}));
  // Leaving the row must keep the typed name, and filling the form with the next entry must not
  // count as an edit.
  f.editor.list()->setCurrentRow(1);
  EXPECT_EQ(names_of(f.editor.actions()), (std::vector<std::u16string>{u"Oneab", u"Two"}));
  EXPECT_EQ(f.editor.form()->info().name, u"Two");
  EXPECT_EQ(f.changes, 2);
}

TEST(actions_edit_widget_test, add_defaults_twice_appends_the_built_ins_twice) {
  editor_fixture f{u"One", u"Two"};
  // A row other than the first, to show that appending leaves the selection alone.
  f.editor.list()->setCurrentRow(1);
  trigger(f.editor, "Add Default Actions");
  trigger(f.editor, "Add Default Actions");
  EXPECT_EQ(names_of(f.editor.actions()),
            (std::vector<std::u16string>{u"One", u"Two", u"Check Grammar", u"Improve Text",
                                         u"Enrich Text", u"Check Grammar", u"Improve Text",
                                         u"Enrich Text"}));
  EXPECT_EQ(f.editor.list()->currentRow(), 1);
  // One per command, although each adds three entries.
  EXPECT_EQ(f.changes, 2);
  ASSERT_EQ(f.editor.actions().size(), 8u);
  const auto defaults = varnex::ui::default_action_infos();
  // The last entry of the second batch: 2 own + 3 from the first batch + 2 = index 7.
  EXPECT_EQ(f.editor.actions()[7], defaults[2]);
}

TEST(actions_edit_widget_test, add_defaults_on_an_empty_list_selects_the_first) {
  editor_fixture f{};
  trigger(f.editor, "Add Default Actions");
  // Nothing was current before, so the first new entry is selected and the form becomes usable.
  EXPECT_EQ(f.editor.list()->currentRow(), 0);
  EXPECT_TRUE(f.editor.form()->isEnabled());
  EXPECT_EQ(f.editor.form()->info().name, u"Check Grammar");
  EXPECT_EQ(f.changes, 1);
}

TEST(actions_edit_widget_test, reset_leaves_the_three_built_ins_with_the_first_selected) {
  editor_fixture f{u"One", u"Two", u"Three", u"Four"};
  // Row 3 does not exist once three entries remain, so the selection cannot simply be kept.
  f.editor.list()->setCurrentRow(3);
  trigger(f.editor, "Reset to Defaults");
  EXPECT_EQ(f.editor.actions(), varnex::ui::default_action_infos());
  EXPECT_EQ(f.editor.list()->currentRow(), 0);
  EXPECT_TRUE(f.editor.form()->isEnabled());
  EXPECT_EQ(f.editor.form()->info(), varnex::ui::default_action_infos()[0]);
  EXPECT_EQ(f.changes, 1);
}

TEST(actions_edit_widget_test, entries_without_icon_get_a_blank_24_pixel_icon) {
  editor_fixture f{u"Plain"};
  const QIcon icon = f.editor.list()->item(0)->icon();
  ASSERT_FALSE(icon.isNull());
  // The same size as the list's icon size, but fully transparent: alpha 0 in the middle.
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
  EXPECT_EQ(icon.pixmap(24, 24).toImage().pixelColor(12, 12).alpha(), 0);
}

// Editing another field of an entry redraws it with the icon it already has.
TEST(actions_edit_widget_test, an_edit_of_the_name_does_not_decode_the_icon_again) {
  editor_fixture f{};
  trigger(f.editor, "Add Default Actions");
  // A QIcon built anew gets another cache key, so an equal key means the entry still holds the
  // same icon.
  const qint64 before = f.editor.list()->item(0)->icon().cacheKey();
  varnex::test::type_text(f.name_field(), "x");
  EXPECT_EQ(f.editor.list()->item(0)->text(), "Check Grammarx");
  EXPECT_EQ(f.editor.list()->item(0)->icon().cacheKey(), before);
}

TEST(actions_edit_widget_test, moves_and_a_drag_reorder_change_the_order_and_report_it) {
  editor_fixture f{u"a", u"b", u"c"};
  f.editor.list()->setCurrentRow(0);
  trigger(f.editor, "Move Down");
  EXPECT_EQ(names_of(f.editor.actions()), (std::vector<std::u16string>{u"b", u"a", u"c"}));
  // Works only if the moved entry stays current: "a" is now in row 1. Were row 0 still current,
  // there would be nothing to move up.
  trigger(f.editor, "Move Up");
  EXPECT_EQ(names_of(f.editor.actions()), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(f.changes, 2);

  // A drop moves the rows in the list's model.
  ASSERT_TRUE(f.editor.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  EXPECT_EQ(names_of(f.editor.actions()), (std::vector<std::u16string>{u"b", u"c", u"a"}));
  EXPECT_EQ(f.changes, 3);
}

TEST(actions_edit_widget_test, drags_that_would_move_nothing_are_refused) {
  editor_fixture f{u"a", u"b", u"c"};
  QListWidget* list = f.editor.list();
  // The list needs a size and a layout before visualItemRect() gives usable positions.
  f.editor.resize(600, 400);
  f.editor.show();
  // These events are made by hand and have no source widget; in InternalMove mode the view would
  // ignore them for that reason alone.
  list->setDragDropMode(QAbstractItemView::DragDrop);
  const auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
  struct move {
    int current;
    QPoint position;
    bool accepted;
  };
  const QPoint past_end(10, list->visualItemRect(list->item(2)).bottom() + 20);
  // Row 0 over the centre of row 1, and row 2 over the empty space below, would end up where they
  // already are. Row 0 over the centre of row 2 would really move.
  for (const move& m :
       {move{0, centre(1), false}, move{2, past_end, false}, move{0, centre(2), true}}) {
    SCOPED_TRACE(std::to_string(m.current));
    list->setCurrentRow(m.current);
    // mimeData() hands ownership to the caller, and the events only point to the data, so it has
    // to outlive both.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(m.current, 0)}));
    QDragEnterEvent enter(m.position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // A scroll area gets its drag events through the viewport, whose coordinates the positions
    // use.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent event(m.position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &event);
    EXPECT_EQ(event.isAccepted(), m.accepted);
  }
  // Even the accepted move is only hovering: without a drop, nothing changes.
  EXPECT_EQ(names_of(f.editor.actions()), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(f.changes, 0);
}

// Built without the fixture, whose actions have the default access. The form's combo cannot show
// document write, so writing the form back after a key press could lose it.
TEST(actions_edit_widget_test, an_entry_with_document_write_keeps_it_through_an_edit) {
  std::vector<std::unique_ptr<text_action>> actions;
  text_action_info info;
  info.name = u"Writer";
  info.access_mode = text_action_access_mode::document_write;
  actions.push_back(std::make_unique<text_action>(info));
  actions_edit_widget editor(actions);
  varnex::test::type_text(editor.form()->findChild<QLineEdit*>(), "s");
  EXPECT_EQ(editor.actions()[0].name, u"Writers");
  EXPECT_EQ(editor.actions()[0].access_mode, text_action_access_mode::document_write);
}

}  // namespace
