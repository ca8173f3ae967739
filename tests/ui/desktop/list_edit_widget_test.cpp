/*
 * Drives a list widget with a record editor through its toolbar, its list and synthetic drag
 * events, and checks the record order, the current row, the editor's text and how often the
 * changed signal fired. A small subclass supplies the record hooks over a line edit and logs what
 * the widget asks of them; a second one adds an icon for the contrast check. Records go in through
 * add_item, which must not signal; toolbar actions are then found by their text.
 */
#include "ui/list_edit_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ui/icon_loader.h"
#include "widget_render.h"

namespace {

// Records are plain strings, edited in a line edit.
class string_list_editor : public varnex::ui::list_edit_widget {
 public:
  explicit string_list_editor(QLineEdit* editor = new QLineEdit)
      : list_edit_widget(editor), editor(editor) {
    // Connected in the constructor, before a test can add records, so a count of 0 after filling
    // shows that add_item raised no signal.
    changed.connect([this] { ++changes; });
  }

  QLineEdit* editor;
  int changes = 0;
  int created = 0;
  // One entry for each load_item call, in order, so a test can tell a record that was loaded once
  // from one that was loaded again.
  std::vector<QString> loaded;

 protected:
  QVariant save_item() override { return editor->text(); }
  void load_item(const QVariant& value) override {
    loaded.push_back(value.toString());
    editor->setEnabled(true);
    editor->setText(value.toString());
  }
  void disable_edit() override {
    editor->clear();
    editor->setEnabled(false);
  }
  QVariant create_new() override { return QString("new %1").arg(++created); }
  // The upper-case label differs from the record, so a test can tell what the list shows ("NEW 1")
  // from what it stores ("new 1").
  QString item_name(const QVariant& value) override { return value.toString().toUpper(); }
};

// Records with the blue icon of the built-in actions.
class icon_list_editor : public string_list_editor {
 protected:
  QIcon item_icon(const QVariant&) override { return varnex::ui::load_icon("spell-check-blue"); }
};

// The contrast ratio of two colours by their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    // Turns a gamma-encoded channel into linear light, since luminance is a weighted sum of linear
    // values; the lowest values use a straight line in place of the power curve.
    const auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  // The offset keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21, and equal
  // colours give 1.
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

std::vector<QString> strings(const std::vector<QVariant>& values) {
  std::vector<QString> result;
  for (const QVariant& v : values)
    result.push_back(v.toString());
  return result;
}

// Finds the first action with this text, or null if there is none; trigger uses the result
// unchecked, so its text must name an action on the toolbar.
QAction* toolbar_action(varnex::ui::list_edit_widget& editor, const QString& text) {
  for (QAction* action : editor.findChild<QToolBar*>()->actions())
    if (action->text() == text) return action;
  return nullptr;
}

void trigger(varnex::ui::list_edit_widget& editor, const QString& text) {
  toolbar_action(editor, text)->trigger();
}

struct filled_editor {
  explicit filled_editor(std::initializer_list<const char*> values) {
    for (const char* value : values)
      editor.add_item(QString(value));
  }
  string_list_editor editor;
};

TEST(list_edit_widget_test, an_empty_list_offers_add_and_add_loads_the_new_item) {
  string_list_editor editor;
  EXPECT_FALSE(toolbar_action(editor, "Remove")->isEnabled());
  EXPECT_TRUE(toolbar_action(editor, "Add")->isEnabled());
  for (const char* action : {"Remove", "Move Up", "Move Down"})
    trigger(editor, action);
  EXPECT_EQ(editor.changes, 0);

  trigger(editor, "Add");
  EXPECT_EQ(editor.changes, 1);
  EXPECT_EQ(strings(editor.items()), std::vector<QString>{"new 1"});
  EXPECT_EQ(editor.list()->currentRow(), 0);
  EXPECT_EQ(editor.list()->item(0)->text(), "NEW 1");
  EXPECT_EQ(editor.editor->text(), "new 1");
  EXPECT_TRUE(toolbar_action(editor, "Remove")->isEnabled());

  trigger(editor, "Add");
  EXPECT_EQ(editor.list()->currentRow(), 1) << "the new item becomes current";
  EXPECT_EQ(editor.editor->text(), "new 2");
  EXPECT_EQ(editor.changes, 2);
}

TEST(list_edit_widget_test, filling_selects_the_first_item_and_reports_no_change) {
  filled_editor f{"a", "b", "c"};
  EXPECT_EQ(f.editor.changes, 0);
  EXPECT_EQ(f.editor.list()->currentRow(), 0);
  // Adding "b" and "c" must not load them: the first record stays current and is loaded once.
  EXPECT_EQ(f.editor.loaded, std::vector<QString>{"a"});
  EXPECT_TRUE(toolbar_action(f.editor, "Remove")->isEnabled());

  f.editor.list()->setCurrentRow(2);
  EXPECT_EQ(f.editor.editor->text(), "c");
  f.editor.update_current(QString("changed"));
  EXPECT_EQ(f.editor.list()->item(2)->text(), "CHANGED");
  EXPECT_EQ(strings(f.editor.items()), (std::vector<QString>{"a", "b", "changed"}));
  EXPECT_EQ(f.editor.changes, 0);
}

TEST(list_edit_widget_test, moves_and_removal_through_the_toolbar) {
  struct step {
    int current;
    const char* action;
    std::vector<QString> order;
    int current_after;
    int changes;
  };
  const std::vector<step> steps = {
      {0, "Move Up", {"a", "b", "c"}, 0, 0},    // first item: nothing
      {2, "Move Down", {"a", "b", "c"}, 2, 0},  // last item: nothing
      {0, "Move Down", {"b", "a", "c"}, 1, 1}, {2, "Move Up", {"a", "c", "b"}, 1, 1},
      {1, "Remove", {"a", "c"}, -2, 1},  // -2: any row
  };
  // A fresh list for every step keeps the steps independent and starts the change count at 0.
  for (const step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " at row " + std::to_string(s.current));
    filled_editor f{"a", "b", "c"};
    f.editor.list()->setCurrentRow(s.current);
    trigger(f.editor, s.action);
    EXPECT_EQ(strings(f.editor.items()), s.order);
    if (s.current_after != -2) {
      EXPECT_EQ(f.editor.list()->currentRow(), s.current_after);
      // The current row follows the moved record: "a" moved down from row 0 is at row 1, and the
      // editor must still show "a".
      EXPECT_EQ(f.editor.editor->text(), f.editor.items()[s.current_after].toString());
    }
    EXPECT_EQ(f.editor.changes, s.changes);
  }
}

// A blue icon on the selected row stands out from the selection as well as on a plain row.
TEST(list_edit_widget_test, the_icon_of_the_selected_row_stands_out_from_the_selection) {
  icon_list_editor editor;
  // The first record added becomes current, so row 0 is drawn selected and row 1 plain, and one
  // picture covers both cases.
  editor.add_item(QString("a"));
  editor.add_item(QString("b"));
  editor.resize(400, 200);
  editor.show();
  ASSERT_EQ(editor.list()->currentRow(), 0);
  const QImage image = editor.list()->viewport()->grab().toImage();
  varnex::test::render_to_png(editor.list()->viewport(), "list-edit-selected-icon.png");
  for (const int row : {0, 1}) {
    SCOPED_TRACE(row);
    const QRect rect = editor.list()->visualItemRect(editor.list()->item(row));
    // Taken near the right edge at mid-height, clear of the icon and the one-letter label, so it
    // is the row's own background, selected or not.
    const QColor background = image.pixelColor(rect.right() - 2, rect.center().y());
    double best = 1;
    // Looks for the strongest contrast in the square at the row's left end, as wide as the row is
    // high, where the icon is drawn.
    for (int x = rect.left(); x < rect.left() + rect.height(); ++x)
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        best = std::max(best, contrast(image.pixelColor(x, y), background));
    EXPECT_GE(best, 3.0);
  }
}

TEST(list_edit_widget_test, removing_the_last_item_disables_the_editor) {
  filled_editor f{"only"};
  trigger(f.editor, "Remove");
  EXPECT_TRUE(f.editor.items().empty());
  EXPECT_FALSE(f.editor.editor->isEnabled());
  EXPECT_FALSE(toolbar_action(f.editor, "Remove")->isEnabled());
}

TEST(list_edit_widget_test, clear_items_leaves_an_empty_list_and_a_disabled_editor) {
  filled_editor f{"a", "b"};
  f.editor.clear_items();
  EXPECT_EQ(f.editor.list()->count(), 0);
  EXPECT_TRUE(f.editor.items().empty());
  EXPECT_FALSE(f.editor.editor->isEnabled());
  EXPECT_TRUE(f.editor.editor->text().isEmpty());
  EXPECT_FALSE(toolbar_action(f.editor, "Remove")->isEnabled());
  EXPECT_EQ(f.editor.changes, 0);
}

TEST(list_edit_widget_test, a_reorder_of_the_list_itself_shows_in_items_without_changed) {
  filled_editor f{"a", "b", "c"};
  QListWidget* list = f.editor.list();
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  // An internal move moves the item rows in the list's model, as a drop does.
  ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  // Destination 3 is counted before the move and means behind the last row, so "a" ends up after
  // "c"; items() must follow the list's own order.
  EXPECT_EQ(strings(f.editor.items()), (std::vector<QString>{"b", "c", "a"}));
  EXPECT_EQ(f.editor.changes, 0);
}

TEST(list_edit_widget_test, extra_actions_follow_move_down_behind_one_separator) {
  string_list_editor editor;
  int first = 0;
  int second = 0;
  editor.add_list_action(QIcon(), "First", [&] { ++first; });
  editor.add_list_action(QIcon(), "Second", [&] { ++second; });
  // Actions without text that are not separators show as "~", so their places at both ends are
  // checked too.
  std::vector<QString> layout;
  for (QAction* action : editor.findChild<QToolBar*>()->actions())
    layout.push_back(action->isSeparator() ? "|" : action->text().isEmpty() ? "~" : action->text());
  EXPECT_EQ(layout, (std::vector<QString>{"~", "Add", "Remove", "Move Up", "Move Down", "|",
                                          "First", "Second", "~"}));
  trigger(editor, "Second");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(editor.changes, 0);
  for (const char* name : {"Add", "Remove", "Move Up", "Move Down"})
    EXPECT_FALSE(toolbar_action(editor, name)->icon().isNull()) << name;
}

// Drag moves that would leave the order as it is are refused before the list sees them.
TEST(list_edit_widget_test, drag_moves_onto_the_row_below_or_past_the_end_after_the_last_refused) {
  filled_editor f{"a", "b", "c"};
  QListWidget* list = f.editor.list();
  f.editor.resize(400, 300);
  f.editor.show();
  // A drag without a source in this process is only handled outside internal-move mode.
  list->setDragDropMode(QAbstractItemView::DragDrop);
  const auto row_centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
  const QPoint past_end(10, list->visualItemRect(list->item(2)).bottom() + 20);
  struct move {
    int current;
    QPoint position;
    bool accepted;
  };
  // Dropping on a row puts the record before it: 0 onto 1 and 1 onto 2 keep a, b, c, while 0 onto
  // 2 gives b, a, c and 2 onto 0 gives c, a, b. Past the end, the last record stays put but record
  // 0 moves.
  const std::vector<move> moves = {
      {0, row_centre(1), false}, {1, row_centre(2), false}, {2, past_end, false},
      {0, row_centre(2), true},  {2, row_centre(0), true},  {0, past_end, true},
  };
  for (const move& m : moves) {
    SCOPED_TRACE(std::to_string(m.current) + " to " + std::to_string(m.position.y()));
    // No real drag is running, so the current row tells which record is being moved.
    list->setCurrentRow(m.current);
    // mimeData hands over ownership and the events just keep the pointer, so the data must outlive
    // both.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(m.current, 0)}));
    // A drag enters the list before it moves over it.
    QDragEnterEvent enter(m.position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent event(m.position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &event);
    EXPECT_EQ(event.isAccepted(), m.accepted);
  }
}

}  // namespace
