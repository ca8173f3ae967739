/*
 * Checks the panel that ties the document list view to the document manager: its actions and
 * layout, the sort button's cycle, the commands it passes on, and the link that keeps the current
 * row and the selected cloud document together. The fixture puts a manager on the loaded list and
 * a scripted user interface, then the panel on that manager and the model. Selection changes,
 * questions to the user and opened documents are recorded in separate logs. Cloud replies are
 * scripted and take effect when the loop is run. The closing test builds its own set of objects
 * over the in-memory service and saves a picture of the panel.
 */
#include "ui/editor/cloud_documents_widget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <iostream>

#include "document_list_fixture.h"
#include "documents/document_manager.h"
#include "event_wait.h"
#include "net/fake/fake_cloud_client.h"
#include "scripted_document_manager_ui.h"
#include "ui/editor/cloud_document_list_view.h"
#include "ui/editor/document_list_delegate.h"
#include "ui/icon_loader.h"

namespace {

using testing::ElementsAre;
using varnex::cloud_document_list_item;
using varnex::document;
using varnex::test::process_pending_events;
using varnex::test::scripted_cloud_client;
using varnex::ui::cloud_documents_widget;
using varnex::ui::document_list_delegate;

// The manager's cloud side as it is; opening a document is only recorded.
class panel_manager : public varnex::document_manager {
 public:
  using document_manager::document_manager;
  // Fixed answers: whatever a test does, the manager is told that no document is open and nothing
  // is modified.
  document* selected_document() const override { return nullptr; }
  bool modified() const override { return false; }
  // Keeps the name and not the pointer, so the record can be read even after the item is deleted.
  void open_cloud_document(item* it) override { opened.push_back(varnex::to_utf8(it->name)); }
  std::vector<std::string> opened;
};

// QIcon has no equality operator, so both icons are drawn at 16 pixels and their images compared.
bool same_icon(const QIcon& a, const char* name) {
  return a.pixmap(16).toImage() == varnex::ui::load_icon(name).pixmap(16).toImage();
}

class cloud_documents_widget_test : public varnex::test::document_list_fixture {
 protected:
  // Called by each test with its own names, as the first step: the panel needs the manager, and
  // the manager needs the loaded list.
  void start(const std::vector<varnex::wstring>& names) {
    load(names);
    manager = std::make_unique<panel_manager>(*list, ui);
    // Connected before the panel exists, so changes made while the panel is being built are
    // recorded too. A test that counts from a later point clears the list first.
    manager->selected_cloud_document_changed.connect([this](cloud_document_list_item* it) {
      changes.push_back(it ? varnex::to_utf8(it->name) : "none");
    });
    panel = std::make_unique<cloud_documents_widget>(*manager, *model, nullptr);
    panel->resize(300, 240);
    panel->show();
    // Lets the pending show and layout events run before a test asks for row rectangles.
    process_pending_events();
  }

  void TearDown() override {
    // The reverse of the order in start(): the panel was built on the manager, and the manager on
    // the list that the base fixture holds.
    panel.reset();
    manager.reset();
    document_list_fixture::TearDown();
  }

  QModelIndex current() const { return panel->view()->currentIndex(); }
  QPoint centre_of(int row) const {
    return panel->view()->visualRect(model->index(row, 0)).center();
  }

  // buttons() tells what is held after the event, so a press and a double-click hold the left
  // button, while a move and a release hold none.
  void mouse(QEvent::Type type, QPoint at) {
    QWidget* viewport = panel->view()->viewport();
    QMouseEvent e(type, at, viewport->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton
                                                                                  : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  }

  // Declared before the manager that puts its questions to it, so it is destroyed later.
  varnex::test::scripted_document_manager_ui ui;
  std::unique_ptr<panel_manager> manager;
  std::unique_ptr<cloud_documents_widget> panel;
  // The name of each newly selected cloud document in order, or "none" when the selection was
  // cleared.
  std::vector<std::string> changes;
};

TEST_F(cloud_documents_widget_test, actions_and_layout) {
  start({u"A"});
  EXPECT_EQ(panel->objectName(), "ui/main_page/left_panel");
  const struct {
    QAction* action;
    const char* text;
    const char* icon;
    const char* tip;
  } cases[] = {
      {panel->new_document_action(), "New Document", "document-add-16", "New Document"},
      {panel->upload_document_action(), "Upload Document", "upload-16", "Upload Document"},
      {panel->sort_action(), "Sort A to Z", "swap-vert", "Sort documents by name (A to Z)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.action->text(), c.text);
    EXPECT_EQ(c.action->toolTip(), c.tip);
    EXPECT_TRUE(same_icon(c.action->icon(), c.icon));
    // As children of the panel the actions live as long as it does, whichever tool bar shows them.
    EXPECT_EQ(c.action->parent(), panel.get());
  }
  // A tool bar does not own the actions added to it, so this local one can go while the panel
  // keeps them.
  QToolBar bar;
  panel->add_title_bar_actions(&bar);
  EXPECT_THAT(bar.actions(), ElementsAre(panel->sort_action(), panel->new_document_action(),
                                         panel->upload_document_action()));
  EXPECT_EQ(panel->view()->parent(), panel.get());
  // The view's geometry is in the panel's coordinates, so being equal to rect() means it fills the
  // panel without a margin.
  EXPECT_EQ(panel->view()->geometry(), panel->rect());
}

TEST_F(cloud_documents_widget_test, sort_steps_through_its_three_states) {
  start({u"b", u"C", u"a"});
  // Upper case sorts before lower case, so b, C, a becomes C, a, b, then the reverse b, a, C. The
  // third step brings back the order in which the names were loaded.
  const struct {
    const char* icon;
    const char* tip;
    std::vector<std::string> rows;
  } steps[] = {
      {"up", "Sorted A to Z — click to sort Z to A", {"C", "a", "b"}},
      {"down", "Sorted Z to A — click to clear sort", {"b", "a", "C"}},
      {"swap-vert", "Sort documents by name (A to Z)", {"b", "C", "a"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.icon);
    panel->sort_action()->trigger();
    // The tips contain a dash outside ASCII, so their bytes are decoded explicitly as UTF-8.
    EXPECT_EQ(panel->sort_action()->toolTip(), QString::fromUtf8(s.tip));
    // The text stays the same in all three states; the icon and the tip tell them apart.
    EXPECT_EQ(panel->sort_action()->text(), "Sort A to Z");
    EXPECT_TRUE(same_icon(panel->sort_action()->icon(), s.icon));
    EXPECT_EQ(rows(), s.rows);
  }
}

TEST_F(cloud_documents_widget_test, commands_reach_the_document_manager) {
  start({u"A", u"B"});
  int new_requests = 0;
  panel->new_document_requested.connect([&] { ++new_requests; });
  panel->new_document_action()->trigger();
  EXPECT_EQ(new_requests, 1);
  panel->upload_document_action()->trigger();
  EXPECT_THAT(ui.log, ElementsAre("upload?"));

  // Delete through the row's button asks the manager's question with the document's name.
  const auto squares =
      document_list_delegate::button_rects(panel->view()->visualRect(model->index(1, 0)));
  // A button acts on a release over the square it was pressed on, so one event alone would not do.
  for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    mouse(type, squares[document_list_delegate::delete_button].center());
  EXPECT_THAT(ui.log, ElementsAre("upload?", "remove? B"));
  // Download loads the content and hands it to the user interface.
  for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    mouse(type, squares[document_list_delegate::download_button].center());
  // Byte 116 is the letter t in ASCII, which is the content shown in "store B: t" below.
  cloud.script("load_document", scripted_cloud_client::ok(varnex::net::cloud_client::bytes{116}));
  loop.run_pending();
  EXPECT_THAT(ui.log, ElementsAre("upload?", "remove? B", "store B: t"));

  // A double-click on a row opens its document; below the rows nothing opens.
  mouse(QEvent::MouseButtonPress, centre_of(0));
  // Qt reports a double-click as press, release, double-click, release, so the row gets a plain
  // click before the event that opens it.
  mouse(QEvent::MouseButtonRelease, centre_of(0));
  mouse(QEvent::MouseButtonDblClick, centre_of(0));
  mouse(QEvent::MouseButtonRelease, centre_of(0));
  mouse(QEvent::MouseButtonDblClick, QPoint(40, 220));
  mouse(QEvent::MouseButtonRelease, QPoint(40, 220));
  EXPECT_THAT(manager->opened, ElementsAre("A"));
}

// The current row and the manager's selected cloud document follow each other, each change
// announced once.
TEST_F(cloud_documents_widget_test, the_current_row_and_the_selected_document_follow_each_other) {
  start({u"A", u"B", u"C"});
  // The manager selects the first document of the list; the row follows.
  EXPECT_EQ(manager->selected_cloud_document(), at(0));
  EXPECT_EQ(current().row(), 0);
  // Drops what was announced during start(), so the lists below begin with the click.
  changes.clear();

  mouse(QEvent::MouseButtonPress, centre_of(2));
  mouse(QEvent::MouseButtonRelease, centre_of(2));
  EXPECT_EQ(manager->selected_cloud_document(), at(2));
  EXPECT_THAT(changes, ElementsAre("C"));

  manager->set_selected_cloud_document(at(1));
  EXPECT_EQ(current().row(), 1);
  // "B" appears once: the row moving after the manager must not come back as a second
  // announcement.
  EXPECT_THAT(changes, ElementsAre("C", "B"));

  // The row moves with its document when the order changes; nothing is announced.
  panel->sort_action()->trigger();
  panel->sort_action()->trigger();
  EXPECT_EQ(current().data().toString(), "B");
  EXPECT_EQ(manager->selected_cloud_document(), at(1));
  EXPECT_THAT(changes, ElementsAre("C", "B"));

  // None selected: the selection goes, the current row stays.
  manager->set_selected_cloud_document(nullptr);
  // Qt's selection model keeps the current index apart from the selection, so one can be emptied
  // while the other stays.
  EXPECT_TRUE(panel->view()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(current().data().toString(), "B");
  EXPECT_THAT(changes, ElementsAre("C", "B", "none"));

  // The selected document deleted: the manager picks another and the row follows it.
  manager->set_selected_cloud_document(at(2));
  auto del = list->delete_document(at(2), [](const auto&) {});
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  ASSERT_NE(manager->selected_cloud_document(), nullptr);
  // Which document comes next is left open; the row just has to be that of the manager's pick,
  // looked up by pointer.
  EXPECT_EQ(current().row(), model->row_for_document_ptr(manager->selected_cloud_document()));
}

// The panel over the in-memory service's documents, with one row hovered and another being
// renamed, as a picture to look at.
TEST(cloud_documents_panel_picture, the_fake_services_documents) {
  // The objects below are declared in order of dependence, so they are destroyed in reverse and
  // the loop, whose queue the cloud and the list use, goes last.
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client cloud(loop.queue);
  varnex::cloud_document_list list(
      loop.queue, std::make_unique<varnex::cloud_document_storage>(cloud, loop.queue), [] {});
  loop.run_pending();
  // Rows 1 and 2 are used below, so the test stops here unless all three documents have arrived.
  ASSERT_EQ(list.items().size(), 3u);
  varnex::ui::cloud_document_list_model model(list);
  varnex::test::scripted_document_manager_ui ui;
  panel_manager manager(list, ui);

  // The panel is a child of this window, which is declared after the manager and the model and so
  // is destroyed before them.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(&window);
  auto* panel = new cloud_documents_widget(manager, model, &window);
  panel->add_title_bar_actions(bar);
  layout->addWidget(bar);
  layout->addWidget(panel);
  window.resize(300, 220);
  window.show();
  process_pending_events();

  auto* view = panel->view();
  const QRect hovered = view->visualRect(model.index(1, 0));
  // Index 1 is the download button, so the move hovers both row 1 and that button.
  const QPoint over = document_list_delegate::button_rects(hovered)[1].center();
  QMouseEvent move(QEvent::MouseMove, over, view->viewport()->mapToGlobal(over), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  // Opened by a direct call and not by a click, so the pointer's last position stays on row 1.
  view->edit(model.index(2, 0));
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(model.index(2, 0)));
  ASSERT_NE(editor, nullptr);
  // Enter is not sent, so the longer name stays in the open editor and no rename is committed.
  editor->setText(editor->text() + " (draft)");
  process_pending_events();

  const QImage picture = window.grab().toImage();
  // The name is fixed, so each run replaces the picture of the run before.
  const QString path = QDir::temp().filePath("penlark-cloud-documents-panel.png");
  ASSERT_TRUE(picture.save(path));
  std::cout << "picture: " << path.toStdString() << "\n";
  // Rows are separate, the hovered row's buttons and the editor stay inside the panel.
  EXPECT_GE(hovered.height(), QFontMetrics(view->font()).height() + 16);
  // The editor is a child of the viewport, so its geometry and the viewport's rect() share the
  // same coordinates.
  EXPECT_TRUE(view->viewport()->rect().contains(editor->geometry()));
  // Keeps the 80 pixels of the buttons free: in a row whose right() is 297 the editor may reach
  // 217 at most, however long its text.
  EXPECT_LE(editor->geometry().right(), view->visualRect(model.index(2, 0)).right() - 80);
}

}  // namespace
