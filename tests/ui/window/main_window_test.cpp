#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <string>
#include <typeinfo>
#include <vector>

#include "documents/ai_text_document.h"
#include "documents/loadable_document.h"
#include "text/text_document.h"
#include "ui/chat/chat_widget_toolbar.h"
#include "ui/chat/selected_chat_widget.h"
#include "ui/editor/cloud_document_list_view.h"
#include "ui/editor/cloud_documents_dock_widget.h"
#include "ui/editor/cloud_documents_widget.h"
#include "ui/editor/document_list_widget.h"
#include "ui/editor/document_tab_bar.h"
#include "ui/editor/document_tab_widget.h"
#include "ui/editor/find_panel_widget.h"
#include "ui/main_status_bar.h"
#include "ui/qt_document_manager_ui.h"
#include "ui/ui_theme.h"
#include "window_fixture.h"

namespace varnex::test {

using ui::desktop::main_window;

namespace {

struct menu_row {
  QString menu;
  QString text;  // "---" for a separator, "> name" for a submenu
  QString shortcut;
  bool enabled;
};

// The document manager's boxes and file dialogs belong to the window that is shown now, so
// that a window manager keeps them above it and centred on it.
void expect_the_window_owns_the_document_dialogs() {
  ui::qt_document_manager_ui& ui = app().doc_manager_ui();
  QWidget* window = app().window();
  ui.show_save_error(u"disk full");
  ASSERT_TRUE(process_events_until([] { return find_box("Error") != nullptr; }));
  EXPECT_EQ(find_box("Error")->parentWidget(), window);
  ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));

  QWidget* asked = nullptr;
  const auto pick_path = ui.pick_path;
  ui.pick_path = [&](QWidget* parent, const QString&, const QString&) {
    asked = parent;
    return QString();
  };
  ui.pick_save_as_path(u"a", {});
  EXPECT_EQ(asked, window);
  ui.pick_path = pick_path;
  asked = nullptr;
  const auto pick_open_path = ui.pick_open_path;
  ui.pick_open_path = [&](QWidget* parent, const QString&, const auto&) { asked = parent; };
  ui.select_upload_document({});
  EXPECT_EQ(asked, window);
  ui.pick_open_path = pick_open_path;

  // The download's own dialog, as the program shows it.
  ui.save_document_content(u"a", {});
  const auto download = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->windowTitle() == "Save document")
        return d;
    return static_cast<QFileDialog*>(nullptr);
  };
  ASSERT_TRUE(process_events_until([&] { return download() != nullptr; }));
  EXPECT_EQ(download()->parentWidget(), window);
  download()->reject();
  ASSERT_TRUE(process_events_until([&] { return download() == nullptr; }));
}

std::vector<menu_row> menu_rows(QMenuBar* bar) {
  std::vector<menu_row> rows;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    for (QAction* a : menu->actions()) {
      QString text = a->isSeparator() ? QStringLiteral("---")
                     : a->menu()      ? QStringLiteral("> ") + a->text()
                                      : a->text();
      rows.push_back(
          {top->text(), text, a->shortcut().toString(QKeySequence::PortableText), a->isEnabled()});
    }
  }
  return rows;
}

ai_text_document& text_of(document* doc) {
  auto* loadable = dynamic_cast<loadable_document*>(doc);
  return dynamic_cast<ai_text_document&>(loadable ? *loadable->document() : *doc);
}

void type_into(document* doc, const std::u16string& text) {
  text::text_document& t = text_of(doc).text_doc();
  t.paste(text);
}

}  // namespace

TEST_F(window_test, first_window_is_centred_with_docks_toolbars_and_no_recent_files) {
  main_window& w = window();
  EXPECT_EQ(w.objectName(), "ui/main_window");
  EXPECT_EQ(w.size(), QSize(1000, 600));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(w.pos(), QPoint((screen.width() - 1000) / 2, (screen.height() - 600) / 2));
  EXPECT_EQ(w.dockWidgetArea(w.documents_dock()), Qt::LeftDockWidgetArea);
  EXPECT_EQ(w.dockWidgetArea(w.chat_dock()), Qt::RightDockWidgetArea);
  EXPECT_EQ(w.documents_dock()->objectName(), "ui/cloud_documents_dock_widget");
  EXPECT_EQ(w.chat_dock()->objectName(), "ui/selected_chat_dock_widget");
  EXPECT_EQ(w.edit_toolbar()->objectName(), "ui/main_window/edit_toolbar");
  EXPECT_EQ(w.text_actions_toolbar()->objectName(), "ui/main_window/text_actions_toolbar");
  EXPECT_TRUE(w.edit_toolbar()->isVisible());
  EXPECT_TRUE(w.text_actions_toolbar()->isVisible());
  EXPECT_EQ(w.statusBar()->currentMessage(), "Ready.");
  ASSERT_EQ(w.recent_menu()->actions().size(), 1);
  EXPECT_EQ(w.recent_menu()->actions()[0]->text(), "No recent files");
  EXPECT_FALSE(w.recent_menu()->actions()[0]->isEnabled());
  // The user's text actions of the in-memory service fill their toolbar.
  EXPECT_FALSE(w.text_actions_toolbar()->actions().isEmpty());
}

TEST_F(window_test, menus_in_menu_bar_order) {
  const std::vector<menu_row> expected = {
      {"File", "New", "Ctrl+N", true},
      {"File", "Open...", "Ctrl+O", true},
      {"File", "> Open Recent", "", true},
      {"File", "---", "", true},
      {"File", "Save", "Ctrl+S", true},
      {"File", "Save As...", "", true},
      {"File", "---", "", true},
      // Offscreen Qt knows no Quit key; on xcb it is Ctrl+Q (the whole-program test uses it).
      {"File", "Exit", QGuiApplication::platformName() == "xcb" ? "Ctrl+Q" : "", true},
      // A new empty document with nothing selected and an empty clipboard.
      {"Edit", "Undo", "Ctrl+Z", false},
      {"Edit", "Redo", "Ctrl+Y", false},
      {"Edit", "---", "", true},
      {"Edit", "Cut", "Ctrl+X", false},
      {"Edit", "Copy", "Ctrl+C", false},
      {"Edit", "Paste", "Ctrl+V", false},
      {"Edit", "Delete", "Del", false},
      {"Edit", "---", "", true},
      {"Edit", "Select All", "Ctrl+A", true},
      {"Edit", "---", "", true},
      {"Edit", "Find", "Ctrl+F", true},
      {"Edit", "Replace", "Ctrl+H", true},
      {"Edit", "---", "", true},
      {"Edit", "> Text Actions", "", true},
      {"View", "> Panels", "", true},
      {"View", "> Toolbars", "", true},
      {"Tools", "Settings...", "", true},
      {"Account", "Account Settings...", "", true},
      {"Account", "---", "", true},
      {"Account", "Logout...", "", true},
      {"Help", "About...", "", true},
  };
  const std::vector<menu_row> rows = menu_rows(window().menuBar());
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].menu, expected[i].menu);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].shortcut, expected[i].shortcut);
    EXPECT_EQ(rows[i].enabled, expected[i].enabled);
  }
  QMenu* view = window().menuBar()->actions()[2]->menu();
  QStringList panels, toolbars;
  for (QAction* a : view->actions()[0]->menu()->actions())
    panels << a->text();
  for (QAction* a : view->actions()[1]->menu()->actions())
    toolbars << a->text();
  EXPECT_EQ(panels, QStringList({"Documents", "Chat"}));
  EXPECT_EQ(toolbars, QStringList({"Edit", "Text Actions"}));
}

TEST_F(window_test, title_follows_selection_modification_and_renames) {
  QTemporaryDir dir;
  document* doc = manager().selected_document();
  const QString name = QString::fromStdU16String(doc->name());
  EXPECT_EQ(window().windowTitle(), name + " - Penlark");

  type_into(doc, u"x");
  EXPECT_EQ(window().windowTitle(), name + " - Penlark *");

  // A save under a new name renames the document: the title follows.
  const QString path = dir.filePath("notes.txt");
  app().doc_manager_ui().pick_path = [&](QWidget*, const QString&, const QString&) { return path; };
  window().save_as_action()->trigger();
  ASSERT_TRUE(
      process_events_until([&] { return window().windowTitle() == "notes.txt - Penlark"; }));

  // A rename of an unmodified file (a Save As again) changes the title, too.
  const QString other = dir.filePath("other.txt");
  app().doc_manager_ui().pick_path = [&](QWidget*, const QString&, const QString&) {
    return other;
  };
  window().save_as_action()->trigger();
  ASSERT_TRUE(
      process_events_until([&] { return window().windowTitle() == "other.txt - Penlark"; }));

  // No document selected.
  manager().do_remove_document(manager().selected_document());
  process_pending_events();
  EXPECT_EQ(window().windowTitle(), "Untitled - Penlark");
  EXPECT_FALSE(window().save_as_action()->isEnabled());
  app().doc_manager_ui().pick_path = nullptr;
}

TEST_F(window_test, recent_files_keep_ten_in_order_with_empty_entries) {
  QStringList stored;
  for (int i = 0; i < 12; ++i)
    stored << (i == 3 ? QString() : QStringLiteral("/tmp/f%1.txt").arg(i));
  app().qt_settings().setValue("files/recent", stored);
  {
    main_window second(app());
    QStringList texts, tips;
    for (QAction* a : second.recent_menu()->actions()) {
      texts << (a->isSeparator() ? "---" : a->text());
      tips << a->toolTip();
    }
    ASSERT_EQ(texts.size(), 12);  // ten entries, a separator, Clear Recent Files
    EXPECT_EQ(texts[0], "f0.txt");
    EXPECT_EQ(tips[0], "/tmp/f0.txt");
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(tips[3], "");
    EXPECT_EQ(texts[9], "f9.txt");
    EXPECT_EQ(texts[10], "---");
    EXPECT_EQ(texts[11], "Clear Recent Files");
    EXPECT_EQ(app().qt_settings().value("files/recent").toStringList(), stored.mid(0, 10));

    second.recent_menu()->actions()[11]->trigger();
    ASSERT_TRUE(process_events_until([&] { return second.recent_menu()->actions().size() == 1; }));
    EXPECT_EQ(second.recent_menu()->actions()[0]->text(), "No recent files");
    EXPECT_TRUE(app().qt_settings().value("files/recent").toStringList().isEmpty());
  }
  app().set_main_widget(&window());
}

// A path is outside text: one that looks like markup shows in its tooltip as written.
TEST_F(window_test, recent_file_tooltips_show_their_paths_as_plain_text) {
  const QStringList stored = {"/tmp/<font color=red>report.txt", "/tmp/<i>draft.txt",
                              "/tmp/<b>two  spaces</b>.txt", "/tmp/a & b.txt"};
  app().qt_settings().setValue("files/recent", stored);
  {
    main_window second(app());
    for (qsizetype i = 0; i < stored.size(); ++i) {
      const QString tip = second.recent_menu()->actions()[i]->toolTip();
      // What the tooltip shows: Qt renders it as rich text when it might be such.
      const QString shown =
          Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
      EXPECT_EQ(shown, stored[i]);
    }
    manager().set_recent_files({});
  }
  app().set_main_widget(&window());
}

TEST_F(window_test, save_as_only_for_file_documents) {
  EXPECT_TRUE(window().save_as_action()->isEnabled());
  auto* item = app().documents()->items().front().get();
  manager().open_cloud_document(item);
  process_pending_events();
  EXPECT_FALSE(window().save_as_action()->isEnabled());
  ASSERT_TRUE(
      process_events_until([&] { return manager().selected_loaded_document() != nullptr; }));
  EXPECT_FALSE(window().save_as_action()->isEnabled());
  EXPECT_EQ(window().windowTitle(), QString::fromStdU16String(item->name) + " - Penlark");

  // A local file, loading and then loaded.
  QTemporaryDir dir;
  QFile f(dir.filePath("a.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("text");
  f.close();
  app().open_file(std::filesystem::path(f.fileName().toStdU16String()));
  EXPECT_FALSE(window().save_as_action()->isEnabled());
  ASSERT_TRUE(process_events_until([&] { return window().save_as_action()->isEnabled(); }));
  // Opening it again selects the open one.
  const std::size_t open = manager().documents().size();
  manager().set_selected_document(manager().documents().front().get());
  app().open_file(std::filesystem::path(f.fileName().toStdU16String()));
  EXPECT_EQ(manager().documents().size(), open);
  EXPECT_EQ(window().windowTitle(), "a.txt - Penlark");
  // And under another spelling of its path.
  ASSERT_TRUE(QFile::link(f.fileName(), dir.filePath("link.txt")));
  manager().set_selected_document(manager().documents().front().get());
  app().open_file(std::filesystem::path(dir.filePath("link.txt").toStdU16String()));
  EXPECT_EQ(manager().documents().size(), open);
  EXPECT_EQ(window().windowTitle(), "a.txt - Penlark");
}

TEST_F(window_test, close_cancel_keeps_the_window_and_success_closes_after_one_deferred_close) {
  type_into(manager().selected_document(), u"edit");
  window().close();
  ASSERT_TRUE(process_events_until([] { return find_box("Unsaved changes") != nullptr; }));
  // A second close while the question is open asks nothing more.
  window().close();
  process_pending_events();
  int boxes = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++boxes;
  EXPECT_EQ(boxes, 1);
  ASSERT_TRUE(answer_box("Unsaved changes", QMessageBox::Cancel));
  process_pending_events();
  EXPECT_TRUE(window().isVisible());

  // Discard: the window closes on a later turn, once.
  bool closed_at_once = false;
  window().close();
  ASSERT_TRUE(process_events_until([] { return find_box("Unsaved changes") != nullptr; }));
  find_box("Unsaved changes")->button(QMessageBox::Discard)->click();
  closed_at_once = !window().isVisible();
  EXPECT_FALSE(closed_at_once);
  ASSERT_TRUE(process_events_until([] { return !window().isVisible(); }));
  // Shown again for the next tests: the session stays.
  window().show();
}

TEST_F(window_test, status_bar_shows_ready_start_end_and_failure_texts) {
  ui::main_status_bar& bar = *window().status();
  // An earlier test's end text may still count down; a cleared message reads Ready.
  bar.clearMessage();
  EXPECT_EQ(bar.currentMessage(), "Ready.");
  manager().operation_started(u"Saving a...");
  EXPECT_EQ(bar.currentMessage(), "Saving a...");
  manager().operation_started(u"");
  EXPECT_EQ(bar.currentMessage(), "Ready.");

  // A failed save replaces its start text with the failure, which then gives way to Ready.
  QTemporaryDir dir;
  app().doc_manager_ui().pick_path = [&](QWidget*, const QString&, const QString&) {
    return dir.filePath("missing/folder/x.txt");
  };
  type_into(manager().selected_document(), u"x");
  window().save_as_action()->trigger();
  ASSERT_TRUE(answer_box("Error", QMessageBox::Ok));
  EXPECT_TRUE(bar.currentMessage().contains("not saved")) << bar.currentMessage().toStdString();
  EXPECT_FALSE(bar.currentMessage().startsWith("Saving"));
  app().doc_manager_ui().pick_path = nullptr;

  manager().operation_finished(u"Document d saved.");
  EXPECT_EQ(bar.currentMessage(), "Document d saved.");
  ASSERT_TRUE(process_events_until([&] { return bar.currentMessage() == "Ready."; }, 8000));
}

// The docks hold the real panels: the service's documents in the Documents dock, whose title
// bar carries Sort, New Document and Upload Document before Close; the chat's title bar
// carries Delete chat before Close.
TEST_F(window_test, the_docks_hold_the_documents_panel_and_the_chat) {
  main_window& w = window();
  const auto buttons = [](QToolBar* bar) {
    QList<QAction*> actions;
    for (QAction* a : bar->actions())
      if (!qobject_cast<QWidgetAction*>(a) && !a->isSeparator()) actions << a;
    return actions;
  };
  ui::cloud_documents_widget* panel = w.documents_dock()->panel();
  EXPECT_EQ(static_cast<std::size_t>(panel->view()->model()->rowCount()),
            app().documents()->items().size());
  EXPECT_EQ(buttons(w.documents_dock()->title_toolbar()),
            (QList<QAction*>{panel->sort_action(), panel->new_document_action(),
                             panel->upload_document_action(),
                             buttons(w.documents_dock()->title_toolbar()).back()}));
  EXPECT_EQ(buttons(w.documents_dock()->title_toolbar()).back()->text(), "Close");
  const QList<QAction*> chat = buttons(w.chat_dock()->title_toolbar());
  ASSERT_EQ(chat.size(), 2);
  EXPECT_EQ(chat[0], w.chat_dock()->content()->delete_chat_action());
  EXPECT_EQ(chat[0]->text(), "Delete chat");
  EXPECT_EQ(chat[1]->text(), "Close");
}

// A widget with a style sheet sends itself and every widget below it through Qt's style-sheet
// style, which matches rules for each of them at every start: the window's look is the
// application style's own.
std::vector<std::string> widgets_off_the_application_style(QWidget* top) {
  std::vector<std::string> off;
  for (QWidget* w : top->findChildren<QWidget*>())
    if (w->isVisible() && w->style() != QApplication::style())
      off.push_back(typeid(*w).name() + (' ' + w->objectName().toStdString()));
  return off;
}

TEST_F(window_test, the_shown_widgets_are_drawn_by_the_application_style) {
  EXPECT_EQ(widgets_off_the_application_style(&window()), std::vector<std::string>());
}

// The status bar and the bar under the chat input: one row of the border colour at the top.
TEST_F(window_test, status_and_chat_bars_have_a_border_line_along_the_top) {
  QWidget* chat_bar = nullptr;
  for (QWidget* w : window().findChildren<QWidget*>())
    if (dynamic_cast<ui::chat_widget_toolbar*>(w)) chat_bar = w;
  ASSERT_NE(chat_bar, nullptr);
  for (QWidget* bar : {static_cast<QWidget*>(window().statusBar()), chat_bar}) {
    SCOPED_TRACE(typeid(*bar).name());
    const QImage image = bar->grab().toImage();
    ASSERT_GT(image.height(), 2);
    for (int x = 0; x < image.width(); ++x) {
      ASSERT_EQ(image.pixelColor(x, 0), ui::ui_theme::theme_->border_color()) << x;
      ASSERT_NE(image.pixelColor(x, 1), ui::ui_theme::theme_->border_color()) << x;
    }
  }
}

TEST_F(window_test, dock_title_bars_give_way_to_the_tab_bar_when_tabified) {
  main_window& w = window();
  auto* docs = w.documents_dock();
  auto* chat = w.chat_dock();
  EXPECT_TRUE(docs->title_bar_visible());
  EXPECT_TRUE(chat->title_bar_visible());
  w.tabifyDockWidget(docs, chat);
  ASSERT_TRUE(process_events_until(
      [&] { return !docs->title_bar_visible() && !chat->title_bar_visible(); }));
  // The tab bar of the group carries the current dock's Close.
  ui::desktop::main_window_tab_bar* overlay = nullptr;
  ASSERT_TRUE(process_events_until([&] {
    for (QWidget* child : w.findChildren<QWidget*>())
      if (auto* o = dynamic_cast<ui::desktop::main_window_tab_bar*>(child); o && o->isVisible())
        overlay = o;
    return overlay != nullptr;
  }));
  ASSERT_FALSE(overlay->toolbar()->actions().isEmpty());
  EXPECT_EQ(overlay->toolbar()->actions().back()->text(), "Close");
  EXPECT_EQ(widgets_off_the_application_style(overlay), std::vector<std::string>());
  overlay->toolbar()->actions().back()->trigger();
  ASSERT_TRUE(
      process_events_until([&] { return docs->title_bar_visible() || chat->title_bar_visible(); }));

  // Floating, a dock shows its own title bar with Close.
  docs->show();
  chat->show();
  docs->setFloating(true);
  ASSERT_TRUE(process_events_until([&] { return docs->title_bar_visible(); }));
  EXPECT_EQ(docs->title_toolbar()->actions().back()->text(), "Close");
  docs->setFloating(false);
  w.addDockWidget(Qt::LeftDockWidgetArea, docs);
  w.addDockWidget(Qt::RightDockWidgetArea, chat);
  ASSERT_TRUE(
      process_events_until([&] { return docs->title_bar_visible() && chat->title_bar_visible(); }));
}

TEST_F(window_test, tabs_follow_documents_and_names_show_as_plain_text) {
  auto& area = *window().documents_area();
  auto* item = app().documents()->items().front().get();
  manager().open_cloud_document(item);
  ASSERT_EQ(area.tab_bar()->count(), 2);
  EXPECT_EQ(area.tab_bar()->current_index(), 1);
  // A click on the first tab selects its document.
  emit area.tab_bar()->tab(0)->activated();
  EXPECT_EQ(manager().selected_document(), manager().documents().front().get());
  // A rename shows on the tab, literally.
  manager().documents()[1]->name_changed(u"<b>x</b>");
  EXPECT_EQ(area.tab_bar()->tab(1)->title(), "<b>x</b>");
  // Closing from the tab's own button happens on a later turn.
  area.tab_bar()->tab(1)->close_button()->click();
  EXPECT_EQ(area.tab_bar()->count(), 2);
  ASSERT_TRUE(process_events_until([&] { return area.tab_bar()->count() == 1; }));
  EXPECT_EQ(manager().documents().size(), 1u);
}

// After a drag the tabs and the open documents keep one order: closing the selected tab
// selects its neighbour on screen.
TEST_F(window_test, closing_a_dragged_tab_selects_its_neighbour_on_screen) {
  auto& area = *window().documents_area();
  ASSERT_GE(app().documents()->items().size(), 2u);
  manager().open_cloud_document(app().documents()->items()[0].get());
  manager().open_cloud_document(app().documents()->items()[1].get());
  ui::document_tab_bar& bar = *area.tab_bar();
  ASSERT_EQ(bar.count(), 3);
  document* first = manager().documents()[0].get();
  document* last = manager().documents()[2].get();
  process_pending_events();
  // The last tab dragged onto the first: last, first, second.
  const auto mouse = [](QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(to->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
  };
  QToolBar* handle = bar.tab(2)->toolbar();
  const QPoint start(5, handle->height() / 2);
  mouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
  mouse(handle, QEvent::MouseMove, start + QPoint(30, 0), Qt::LeftButton);
  for (int target : {1, 0}) {
    const QRect g = bar.tab(target)->geometry();
    mouse(&bar, QEvent::MouseMove,
          bar.mapFromGlobal(bar.tab(target)->parentWidget()->mapToGlobal(g.center())),
          Qt::LeftButton);
  }
  mouse(&bar, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);
  ASSERT_EQ(bar.tab(0)->title(), QString::fromStdU16String(last->name()));
  emit bar.tab(0)->activated();
  ASSERT_EQ(manager().selected_document(), last);
  manager().close_document(last, false);
  EXPECT_EQ(manager().selected_document(), first);
  EXPECT_EQ(bar.current_index(), 0);
  EXPECT_EQ(bar.tab(0)->title(), QString::fromStdU16String(first->name()));
}

// Signing out from the menu destroys the window that the menu belongs to: it runs later, and
// the next sign-in builds a new window and a new first document.
TEST_F(window_test, logout_from_the_menu_and_sign_in_again) {
  QAction* logout = nullptr;
  for (QAction* top : window().menuBar()->actions())
    for (QAction* a : top->menu()->actions())
      if (a->text() == "Logout...") logout = a;
  ASSERT_NE(logout, nullptr);
  logout->trigger();
  ASSERT_TRUE(process_events_until([] { return app().window() == nullptr; }));
  // The sign-in dialog: any credentials do for the in-memory service.
  QDialog* sign_in = nullptr;
  ASSERT_TRUE(process_events_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "Login") sign_in = qobject_cast<QDialog*>(w);
    return sign_in != nullptr;
  }));
  for (QLineEdit* field : sign_in->findChildren<QLineEdit*>())
    if (field->isVisible()) field->setText("user@example.com");
  QAbstractButton* submit = nullptr;
  for (QAbstractButton* b : sign_in->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text() == "Sign In") submit = b;
  ASSERT_NE(submit, nullptr);
  ASSERT_TRUE(submit->isEnabled());
  submit->click();
  ASSERT_TRUE(process_events_until([] { return app().window() && app().window()->isVisible(); }));
  EXPECT_EQ(manager().documents().size(), 1u);
  expect_the_window_owns_the_document_dialogs();
}

}  // namespace varnex::test

namespace varnex::test {

// Renders the window with two documents and both docks for looking at it, when
// PENLARK_RENDER_DIR names a folder; the checks hold either way.
// The find panel stands in the editor's top right corner, clear of its scroll bar, also after
// the window changed size while the panel was hidden.
TEST_F(window_test, the_find_panel_opens_in_the_editors_corner_after_a_resize) {
  auto& area = *window().documents_area();
  ASSERT_TRUE(process_events_until([] { return manager().selected_loaded_document() != nullptr; }));
  auto* doc = dynamic_cast<ai_text_document*>(manager().selected_loaded_document());
  ASSERT_NE(doc, nullptr);
  window().resize(1200, 700);
  process_pending_events();
  doc->find_requested(u"");
  ui::find_panel_widget* panel = area.find_panel();
  ASSERT_TRUE(process_events_until([&] { return panel->isVisible(); }));
  QWidget* editor = area.findChild<QStackedWidget*>()->currentWidget();
  const QStyle* style = area.style();
  const QPoint corner = editor->mapTo(&area, QPoint(editor->width(), 0));
  EXPECT_EQ(panel->geometry().right() + 1,
            corner.x() - style->pixelMetric(QStyle::PM_ScrollBarExtent) -
                style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  EXPECT_EQ(panel->geometry().top(),
            corner.y() + style->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
  EXPECT_EQ(panel->size(), panel->sizeHint());
}

TEST_F(window_test, renders_with_two_documents_and_both_docks) {
  manager().open_cloud_document(app().documents()->items().front().get());
  ASSERT_TRUE(process_events_until([] {
    return manager().selected_loaded_document() != nullptr &&
           window().windowTitle().startsWith("Welcome");
  }));
  process_pending_events();
  const QPixmap picture = window().grab();
  EXPECT_EQ(picture.size(), window().size() * picture.devicePixelRatio());
  EXPECT_TRUE(window().documents_dock()->isVisible());
  EXPECT_TRUE(window().chat_dock()->isVisible());
  const QByteArray dir = qgetenv("PENLARK_RENDER_DIR");
  if (!dir.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromUtf8(dir) + "/main_window.png"));
  }
}

}  // namespace varnex::test

namespace varnex::test {

// A placement saved on a larger or another screen comes back inside the current screen.
TEST_F(window_test, restored_geometry_is_clamped_to_the_screen) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  {
    main_window far(app());
    far.setGeometry(avail.right() + 500, avail.bottom() + 400, avail.width() + 300, 200);
    far.save_state();
  }
  {
    main_window back(app());
    EXPECT_TRUE(avail.contains(back.geometry()))
        << back.geometry().x() << "," << back.geometry().y();
    EXPECT_EQ(back.geometry().width(), avail.width());
    EXPECT_EQ(back.geometry().height(), 200);
  }
  app().qt_settings().remove("ui/main_window/geometry");
  app().set_main_widget(&window());
}

// The program hands the application its parsed configuration once: every field arrives, the
// OpenAI address too (were it lost, the key would go to the service's own address instead).
TEST_F(window_test, the_application_takes_the_whole_configuration) {
  ui::desktop::desktop_application_config saved;
  static_cast<application_config&>(saved) = app().config();
  struct restore {
    const ui::desktop::desktop_application_config& config;
    ~restore() { app().set_config(config); }
  } restore_after{saved};

  ui::desktop::desktop_application_config config;
  config.set_fake_cloud(true);
  config.set_server_url(u"http://127.0.0.1:9/api");
  config.set_openai_enabled(true);
  config.set_openai_key(u"sk-window-test");
  config.set_openai_model(u"gpt-test");
  config.set_openai_address("http://127.0.0.1:9");
  app().set_config(config);
  const application_config& taken = app().config();
  EXPECT_TRUE(taken.fake_cloud());
  EXPECT_EQ(taken.server_url(), u"http://127.0.0.1:9/api");
  EXPECT_TRUE(taken.openai_enabled());
  EXPECT_EQ(taken.openai_key(), u"sk-window-test");
  EXPECT_EQ(taken.openai_model(), u"gpt-test");
  EXPECT_EQ(taken.openai_address(), "http://127.0.0.1:9");
}

}  // namespace varnex::test

namespace varnex::test {

TEST_F(window_test, the_document_dialogs_belong_to_the_window) {
  expect_the_window_owns_the_document_dialogs();
}

// After start-up nothing is selected, so the text-action entries are disabled; a right click
// on one still opens its menu, the way to edit, delete or hide the action.
TEST_F(window_test, a_disabled_text_action_entry_opens_its_menu_on_a_right_click) {
  auto* bar = window().findChild<QToolBar*>("ui/main_window/text_actions_toolbar");
  ASSERT_NE(bar, nullptr);
  QAction* entry = bar->actions().front();
  ASSERT_FALSE(entry->isEnabled());
  QWidget* button = bar->widgetForAction(entry);
  ASSERT_NE(button, nullptr);
  QStringList entries;
  QTimer::singleShot(0, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : popup->actions())
        entries << a->text();
      popup->close();
    }
  });
  const QPoint at = button->mapTo(&window(), button->rect().center());
  QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, at);
  process_pending_events();
  EXPECT_EQ(entries.join(','), "Edit Action\u2026,Delete Action,Hide Action");
}

}  // namespace varnex::test
