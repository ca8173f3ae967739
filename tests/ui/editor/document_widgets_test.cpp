/*
 * Tests the widgets of a document tab in a real window: the loading and failure panels, the editor
 * with its shortcuts and context menu, the find panel above it and the font model. Keys go to the
 * widget that has the focus, pass through shortcuts and actions, and come out as signals of the
 * document or as requests in the agent's script. Tests wait in two ways: on the virtual loop for
 * agents and lists, and on Qt's events for focus, layout and deferred deletion. Replaced widgets
 * are deleted later, so those deletions are flushed before children are counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "document_fixture.h"
#include "event_wait.h"
#include "scripted_document_manager_ui.h"
#include "scripted_text_action_list.h"
#include "ui/circular_spinner_widget.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/find_panel_widget.h"
#include "ui/editor/loadable_document_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_action_menu_widget.h"
#include "ui/editor/text_document_context_menu.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/text_document_widget.h"
#include "ui/font_model.h"

namespace penlark_test {
namespace {

using varnex::action_type;
using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::ui::loadable_document_widget;
using varnex::ui::text_document_widget;

text_action_info action(std::u16string name, std::u16string shortcut,
                        action_type type = action_type::rewrite) {
  text_action_info info;
  info.name = std::move(name);
  // Reads info.name, since name has been moved from by now.
  info.prompt = u"prompt of " + info.name;
  info.shortcut = std::move(shortcut);
  info.type = type;
  info.access_mode = text_action_access_mode::document_read;
  return info;
}

// The widgets of a tab over real documents, edit actions and a text-action list, in a window
// of their own that has the keyboard focus.
class document_widgets_test : public ::testing::Test, public document_fixture {
 public:
  varnex::test::scripted_document_manager_ui ui;
  varnex::cloud_document_list list{loop.queue, std::make_unique<silent_storage>(), [] {}};
  test_document_manager manager{list, ui};
  varnex::ui::document_edit_actions edit_actions{manager};
  varnex::test::scripted_text_action_list actions{loop.queue};
  varnex::ui::text_actions_actions text_actions{manager, actions};
  varnex::ui::font_model font{QFont("DejaVu Sans Mono", 13)};
  std::unique_ptr<test_text_document> doc = make_document(u"hello world\nsecond line");
  // Declared after the document, the actions and the font, so it is destroyed before them and
  // takes its child widgets along while what they refer to still exists.
  QWidget window;
  std::vector<std::string> requests;

  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    // Without margins the widget fills the window exactly, so a narrow window gives a tab of the
    // same width.
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(900, 600);
  }
  // doc is still alive here; the manager must not hold it once the members are destroyed.
  void TearDown() override { manager.select(nullptr); }

  varnex::ui::document_widget_factory factory() {
    // Returns null for a document that isn't an AI text document. The lambda captures the fixture,
    // so it must not outlive it.
    return [this](varnex::document& d) -> QWidget* {
      auto* text = dynamic_cast<varnex::ai_text_document*>(&d);
      if (!text) return nullptr;
      return new text_document_widget(*text, edit_actions, text_actions, font);
    };
  }

  // Adding w to the layout makes the window its owner. Focus and shortcuts need an active window,
  // and the window system may activate it late, so this waits for it.
  void show(QWidget* w) {
    window.layout()->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(varnex::test::process_events_until([&] { return window.isActiveWindow(); }));
  }

  void record(varnex::ai_text_document& d) {
    d.find_requested.connect([this](const varnex::wstring& t) {
      requests.push_back("find '" + varnex::to_utf8(t) + "'");
    });
    d.replace_requested.connect([this](const varnex::wstring& t) {
      requests.push_back("replace '" + varnex::to_utf8(t) + "'");
    });
    d.close_requested.connect([this] { requests.push_back("close"); });
  }

  // A key as the platform delivers it: shortcuts first, then the focus widget and its parents.
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The target is looked up for each key, because an earlier key may have moved the focus, as
    // Ctrl+F does to the find field.
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(key), mods);
  }

  static QStringList label_texts(QWidget* w) {
    QStringList out;
    // Leaves out the failure icon, which is a label with a pixmap and no text.
    for (QLabel* l : w->findChildren<QLabel*>())
      if (!l->text().isEmpty()) out << l->text();
    return out;
  }

  static void render(QWidget* w, const char* name) {
    const QImage image = w->window()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is saved when PENLARK_RENDER_DIR is set; the grab itself is checked either way.
    const QByteArray dir = qgetenv("PENLARK_RENDER_DIR");
    if (!dir.isEmpty()) image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
  }
};

// --- the loadable document's widget ---

TEST_F(document_widgets_test, a_document_loaded_before_its_widget_shows_the_editor_and_focuses_it) {
  varnex::loadable_document loadable(u"notes", loop.queue);
  loadable.set_loaded_document(make_document(u"ready"));
  // Makes the window active first, so the later focus change comes from the tested widget and not
  // from the window's activation.
  show(new QWidget);
  // Created without a parent, and the editor has to be there already, before the widget is shown
  // or events are processed.
  auto* widget = new loadable_document_widget(factory(), loadable, nullptr);
  auto* editor = dynamic_cast<text_document_widget*>(widget->content());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(widget->doc(), &loadable);
  window.layout()->addWidget(widget);
  widget->show();
  EXPECT_FALSE(editor->view()->hasFocus());  // not yet: on the next turn of the loop
  auto placeholders = [&] {
    std::vector<QWidget*> out;
    for (QWidget* w : widget->findChildren<QWidget*>())
      if (dynamic_cast<varnex::ui::loadable_document_widget_placeholder*>(w)) out.push_back(w);
    return out;
  };
  // A placeholder may still exist until its deferred deletion, but it must not be seen.
  for (QWidget* p : placeholders())
    EXPECT_FALSE(p->isVisible());
  ASSERT_TRUE(varnex::test::process_events_until([&] { return editor->view()->hasFocus(); }));
  // No event loop is running here to carry out deleteLater(), so the deletions are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(placeholders().empty());
}

TEST_F(document_widgets_test, loading_then_failing_shows_the_reason_as_plain_text) {
  varnex::loadable_document loadable(u"<b>notes</b>", loop.queue);
  auto* widget = new loadable_document_widget(factory(), loadable, nullptr);
  show(widget);
  // A QPointer turns null when the widget is deleted, which is how its removal is checked further
  // down.
  QPointer<QWidget> placeholder = widget->content();
  ASSERT_TRUE(dynamic_cast<varnex::ui::loadable_document_widget_placeholder*>(placeholder.data()));
  EXPECT_EQ(label_texts(placeholder), QStringList{"Loading document <b>notes</b>..."});
  // A label's default format guesses from the text and would turn the tags into bold type.
  for (QLabel* l : placeholder->findChildren<QLabel*>()) {
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->font().pixelSize(), 36);
  }
  varnex::ui::circular_spinner_widget* spinner = nullptr;
  for (QWidget* w : placeholder->findChildren<QWidget*>())
    if (auto* s = dynamic_cast<varnex::ui::circular_spinner_widget*>(w)) spinner = s;
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->thickness(), 10);
  EXPECT_GE(spinner->width(), 64);
  render(widget, "tab-loading.png");

  // Holds tags, a long line and a line break, to test the text format and the wrapping together.
  const std::u16string reason =
      u"<i>Server</i> said: the document could not be read because the connection was closed "
      u"before the whole content had arrived.\nSecond line of the reason.";
  loadable.load_error(reason);
  varnex::test::process_pending_events();
  QWidget* error = widget->content();
  ASSERT_TRUE(dynamic_cast<varnex::ui::loadable_document_widget_error*>(error));
  EXPECT_EQ(label_texts(error),
            (QStringList{"Failed to load document", QString::fromStdU16String(reason)}));
  QLabel* icon = nullptr;
  for (QLabel* l : error->findChildren<QLabel*>()) {
    if (l->text().isEmpty())
      icon = l;
    else {
      EXPECT_EQ(l->textFormat(), Qt::PlainText);
      EXPECT_TRUE(l->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
  }
  ASSERT_NE(icon, nullptr);
  // Measured in device-independent pixels, so the size holds on a scaled screen as well.
  EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(64, 64));
  // The old placeholder goes on the next turn, not inside the signal.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(placeholder.isNull());
  // Focusing the tab's widget focuses what it shows now.
  EXPECT_EQ(widget->focusProxy(), error);
  widget->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), error);
  // The reason wraps inside the tab.
  for (QLabel* l : error->findChildren<QLabel*>()) {
    EXPECT_LE(l->geometry().right(), error->width());
    if (l->wordWrap()) {
      EXPECT_GE(l->height(), l->heightForWidth(l->width()));  // not cut off
    }
  }
  render(widget, "tab-failed.png");
}

// The gaps are the ones asked for, with nothing of the layout's own spacing added to them.
TEST_F(document_widgets_test, the_gaps_between_spinner_icon_and_texts_are_exact) {
  varnex::loadable_document loadable(u"notes", loop.queue);
  auto* widget = new loadable_document_widget(factory(), loadable, nullptr);
  show(widget);
  window.resize(800, 600);
  varnex::test::process_pending_events();
  // The widgets of the shown panel from top to bottom.
  const auto column = [&] {
    std::vector<QWidget*> shown;
    for (QWidget* w : widget->content()->findChildren<QWidget*>())
      if (w->isVisible()) shown.push_back(w);
    // findChildren() doesn't sort by position, so the widgets are put in order of their top edge.
    std::ranges::sort(shown, {}, [](QWidget* w) { return w->geometry().top(); });
    return shown;
  };
  const auto gaps = [](const std::vector<QWidget*>& shown) {
    std::vector<int> out;
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a widget from 0 to
    // 63 and the next at 94 are 94 - 63 - 1 = 30 apart.
    for (std::size_t i = 1; i < shown.size(); ++i)
      out.push_back(shown[i]->geometry().top() - shown[i - 1]->geometry().bottom() - 1);
    return out;
  };
  std::vector<QWidget*> loading = column();
  ASSERT_EQ(loading.size(), 2u);
  EXPECT_TRUE(dynamic_cast<varnex::ui::circular_spinner_widget*>(loading[0]));
  EXPECT_EQ(gaps(loading), std::vector<int>{30});

  loadable.load_error(u"No connection.");
  varnex::test::process_pending_events();
  // The old panel's deletion is sent between two rounds of events, so the second round can settle
  // the layout without it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  varnex::test::process_pending_events();
  std::vector<QWidget*> failed = column();
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(static_cast<QLabel*>(failed[2])->text(), "No connection.");
  EXPECT_EQ(gaps(failed), (std::vector<int>{16, 12}));
}

// The tab between the two docks is narrow: a long name or reason wraps there instead of
// widening the tab and squeezing the docks.
TEST_F(document_widgets_test, loading_and_failure_texts_wrap_inside_a_narrow_tab) {
  constexpr int tab_width = 420;
  varnex::loadable_document loadable(u"Quarterly report of the northern region, second draft",
                                     loop.queue);
  auto* widget = new loadable_document_widget(factory(), loadable, nullptr);
  show(widget);
  const auto fits = [&](const char* what) {
    SCOPED_TRACE(what);
    QWidget* content = widget->content();
    // A top-level layout keeps its window at least this wide, so a larger hint would make the
    // resize below fall short.
    EXPECT_LE(content->minimumSizeHint().width(), tab_width);
    window.resize(tab_width, 600);
    varnex::test::process_pending_events();
    EXPECT_EQ(window.width(), tab_width);
    for (QLabel* l : content->findChildren<QLabel*>()) {
      if (l->text().isEmpty()) continue;
      SCOPED_TRACE(l->text().toStdString());
      EXPECT_GE(l->geometry().left(), 0);
      EXPECT_LE(l->geometry().right(), content->width());
      // A wrapping label needs enough height for its width; one that doesn't wrap needs enough
      // width for its text.
      if (l->wordWrap())
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
      else
        EXPECT_GE(l->width(), l->minimumSizeHint().width());
    }
  };
  fits("loading");
  loadable.load_error(u"The service did not answer in time while the document was read.");
  varnex::test::process_pending_events();
  fits("failed");
}

TEST_F(document_widgets_test, an_empty_name_and_a_document_without_a_widget) {
  varnex::loadable_document loadable(u"", loop.queue);
  auto* widget = new loadable_document_widget([](varnex::document&) -> QWidget* { return nullptr; },
                                              loadable, nullptr);
  show(widget);
  EXPECT_EQ(label_texts(widget->content()), QStringList{"Loading document ..."});
  // The factory returns null for this document, so the placeholder goes and nothing takes its
  // place, neither as content nor for the focus.
  loadable.set_loaded_document(make_document(u"x"));
  EXPECT_EQ(widget->content(), nullptr);
  EXPECT_EQ(widget->focusProxy(), nullptr);
}

// --- the text document widget ---

struct key_case {
  const char* name;
  int key;
  Qt::KeyboardModifiers mods;
  // True selects "hello" before the key, false leaves a bare caret.
  bool select;
  std::vector<std::string> expected;
};

TEST_F(document_widgets_test, find_replace_and_escape_keys_become_the_documents_requests) {
  auto* widget = new text_document_widget(*doc, edit_actions, text_actions, font);
  show(widget);
  widget->setFocus();
  ASSERT_TRUE(widget->view()->hasFocus());
  record(*doc);
  // Replace wants exactly Ctrl+H, so adding Shift gives no request, while Escape closes with the
  // modifiers tried here as well.
  const std::vector<key_case> cases = {
      {"find, no selection", Qt::Key_F, Qt::ControlModifier, false, {"find ''"}},
      {"find, a selection", Qt::Key_F, Qt::ControlModifier, true, {"find 'hello'"}},
      {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, true, {"replace 'hello'"}},
      {"Ctrl+H, no selection", Qt::Key_H, Qt::ControlModifier, false, {"replace ''"}},
      {"Ctrl+Shift+H", Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, true, {}},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false, {"close"}},
      {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, false, {"close"}},
      {"Ctrl+Alt+Escape", Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier, true, {"close"}},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moving the anchor along with the caret drops the selection left by the case before.
    if (c.select)
      doc->text_doc().select_text({0, 0}, {0, 5});
    else
      doc->text_doc().set_pos_move_anchor({1, 0});
    requests.clear();
    press(c.key, c.mods);
    EXPECT_EQ(requests, c.expected);
  }
  // None of the keys may reach the editor as typed text.
  EXPECT_EQ(doc->text_doc().plain_text(), u"hello world\nsecond line");
}

TEST_F(document_widgets_test, shortcut_actions_follow_the_list_and_need_a_selection) {
  // Plain has no shortcut, so it gets no action on the widget until it is given one below.
  actions.load({action(u"Fix", u"Ctrl+G"), action(u"Plain", u""),
                action(u"Add", u"Ctrl+J", action_type::insert)});
  auto* widget = new text_document_widget(*doc, edit_actions, text_actions, font);
  show(widget);
  widget->setFocus();
  auto shortcuts = [&] {
    QStringList out;
    for (QAction* a : widget->actions())
      out << a->text() + "=" + a->shortcut().toString(QKeySequence::PortableText);
    return out.join(",");
  };
  EXPECT_EQ(shortcuts(), "Fix=Ctrl+G,Add=Ctrl+J");
  // Reaches the text view inside the widget, where the focus is, but not a widget elsewhere in the
  // window.
  EXPECT_EQ(widget->actions().front()->shortcutContext(), Qt::WidgetWithChildrenShortcut);

  // Without a selection neither runs, the insert included.
  doc->text_doc().set_pos_move_anchor({0, 3});
  press(Qt::Key_J, Qt::ControlModifier);
  press(Qt::Key_G, Qt::ControlModifier);
  // Runs whatever the keys may have started, so an empty request list means that nothing was sent.
  loop.run_pending();
  EXPECT_TRUE(script->requests().empty());
  EXPECT_EQ(doc->text_doc().plain_text(), u"hello world\nsecond line");
  // With one, the insert runs on it.
  doc->text_doc().select_text({0, 0}, {0, 5});
  press(Qt::Key_J, Qt::ControlModifier);
  loop.run_pending();
  ASSERT_EQ(script->requests().size(), 1u);
  EXPECT_NE(script->last().text.find(u"prompt of Add"), std::u16string::npos);

  // A shortcut set, one emptied: rebuilt at the list's change.
  auto handle =
      actions.update_action(actions.actions()[1].get(), action(u"Plain", u"Ctrl+K"), nullptr);
  // Checked before the loop runs, so the rebuild has to come with the update itself. Plain lands
  // between Fix and Add because the list's order is kept.
  EXPECT_EQ(shortcuts(), "Fix=Ctrl+G,Plain=Ctrl+K,Add=Ctrl+J");
  auto handle2 = actions.update_action(actions.actions()[0].get(), action(u"Fix", u""), nullptr);
  EXPECT_EQ(shortcuts(), "Plain=Ctrl+K,Add=Ctrl+J");
  // Lets the two updates finish while their handles are still in scope.
  loop.run_pending();
}

TEST_F(document_widgets_test, the_context_menu_holds_the_edit_actions_then_one_row_per_action) {
  actions.load({action(u"Fix", u"Ctrl+G"), action(u"Add", u"", action_type::insert)});
  auto* widget = new text_document_widget(*doc, edit_actions, text_actions, font);
  show(widget);
  // The edit and text actions work on the manager's document, so it has to be selected for the
  // enabled states below.
  manager.select(doc.get());
  // The menu opens at the cursor, not at the point passed to show_context_menu(), as the position
  // check below shows.
  QCursor::setPos(widget->mapToGlobal(QPoint(200, 150)));
  widget->show_context_menu(QPoint(0, 0));
  auto* menu = widget->view()->findChild<varnex::ui::text_document_context_menu*>();
  ASSERT_NE(menu, nullptr);
  QStringList names;
  int rows = 0;
  for (QAction* a : menu->actions()) {
    names << (a->isSeparator() ? "|" : a->text());
    // An action's row is a QWidgetAction whose default widget is a text_action_menu_widget; the
    // comparison adds 1 or 0.
    if (auto* w = qobject_cast<QWidgetAction*>(a))
      rows += dynamic_cast<varnex::ui::text_action_menu_widget*>(w->defaultWidget()) != nullptr;
  }
  EXPECT_EQ(names.join(","), "Undo,Redo,|,Cut,Copy,Paste,Delete,|,Select All,|,Fix,Add,|,Accept "
                             "All,Reject All,|,New Action\u2026,Edit Actions\u2026");
  EXPECT_EQ(rows, 2);
  ASSERT_TRUE(varnex::test::process_events_until([&] { return menu->isVisible(); }));
  EXPECT_EQ(menu->pos(), widget->mapToGlobal(QPoint(200, 150)));
  // Without a selection the rewrite's row is disabled; the insert runs at the caret.
  EXPECT_FALSE(menu->actions()[10]->isEnabled());
  // Separators count as entries: Select All is 8, the separator 9, Fix 10 and Add 11.
  EXPECT_TRUE(menu->actions()[11]->isEnabled());
  varnex::test::process_pending_events();
  render(menu, "context-menu.png");
  // Closing the menu has to delete it too, or menus would pile up as children of the view.
  QPointer<QMenu> alive = menu;
  menu->close();
  ASSERT_TRUE(varnex::test::process_events_until([&] { return alive.isNull(); }));
}

TEST_F(document_widgets_test, the_font_and_the_find_highlights_follow_at_once) {
  auto* widget = new text_document_widget(*doc, edit_actions, text_actions, font);
  show(widget);
  EXPECT_EQ(widget->view()->font(), font.font());
  QFont larger("DejaVu Sans Mono", 20);
  font.set_font(larger);
  EXPECT_EQ(widget->view()->font(), larger);
  doc->find(u"e", false, false);
  // One "e" in each of "hello", "second" and "line".
  EXPECT_EQ(widget->view()->extraSelections().size(), 3);
  doc->find(u"", false, false);
  EXPECT_TRUE(widget->view()->extraSelections().empty());
}

// The find panel over the editor, as the documents area sets them up.
TEST_F(document_widgets_test, find_panel_over_the_editor) {
  auto* widget = new text_document_widget(*doc, edit_actions, text_actions, font);
  show(widget);
  auto* panel = new varnex::ui::find_panel_widget(&window);
  panel->hide();
  // The size is settled first because the position depends on the width. The right edge is
  // inclusive, hence the + 1: with a right edge of 899, an inset of 20 and a width of 300 the
  // panel starts at 580 and ends at 879.
  panel->shown.connect([&] {
    panel->adjustSize();
    const int inset = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                      widget->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    const QPoint top_right = widget->geometry().topRight();
    panel->move(top_right.x() - inset - panel->width() + 1,
                top_right.y() + widget->style()->pixelMetric(QStyle::PM_LayoutTopMargin));
  });
  panel->close_requested.connect([&] {
    panel->hide();
    widget->setFocus();
  });
  panel->set_find_target(doc.get());
  widget->setFocus();
  doc->text_doc().select_text({0, 0}, {0, 1});
  press(Qt::Key_F, Qt::ControlModifier);
  // Ctrl+F becomes the document's find request, and the panel targeting that document opens with
  // the selected text.
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->find_field()->text(), "h");
  EXPECT_EQ(QApplication::focusWidget(), panel->find_field());
  // Typing searches as it goes; the highlights follow.
  press(Qt::Key_L);  // replaces the selected "h"
  EXPECT_EQ(panel->find_field()->text(), "l");
  // Two in "hello", one in "world" and one in "line".
  EXPECT_EQ(widget->view()->extraSelections().size(), 4);
  EXPECT_EQ(panel->geometry().right(),
            widget->geometry().right() - widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                widget->style()->pixelMetric(QStyle::PM_LayoutRightMargin));
  render(widget, "tab-loaded-find.png");
  // Return goes to the next match; Escape in the editor closes the panel and clears them.
  press(Qt::Key_Return);
  EXPECT_TRUE(doc->text_doc().has_selection());
  // Escape has to go through the editor's own handling here, not the find field's.
  widget->setFocus();
  press(Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(widget->view()->extraSelections().empty());
  // Shown again, the same text highlights again.
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(widget->view()->extraSelections().size(), 4);
  // The document's tab closing: the panel has no target, and nothing stays highlighted.
  panel->set_find_target(nullptr);
  panel->hide();
  EXPECT_TRUE(widget->view()->extraSelections().empty());
}

TEST(font_model_test, changed_only_for_another_font) {
  varnex::ui::font_model model(QFont("DejaVu Sans", 10));
  int changes = 0;
  model.changed.connect([&] { ++changes; });
  // Built separately but equal: fonts are compared by value, and setting the same one again sends
  // no signal.
  model.set_font(QFont("DejaVu Sans", 10));
  EXPECT_EQ(changes, 0);
  model.set_font(QFont("DejaVu Sans", 11));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model.font(), QFont("DejaVu Sans", 11));
}

}  // namespace
}  // namespace penlark_test
