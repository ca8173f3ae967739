/*
 * Exercises document_edit_actions, the undo, clipboard, selection and find commands shared by
 * menus and toolbar, against real text documents. The test picks a document through
 * test_document_manager, which tells the actions about the change; from then on they follow that
 * document and the clipboard. States are read back as one short string, and triggered commands are
 * checked by their effect on the text, the clipboard or the document's signals. The documents
 * belong to the tests, so a test that selects one deselects it before returning.
 */
#include "ui/editor/document_edit_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "scripted_document_manager_ui.h"

namespace penlark_test {
namespace {

using varnex::ui::document_edit_actions;

// Members are built in declaration order and destroyed in reverse: the manager needs list and ui,
// and the actions need the manager. The loop comes from document_fixture, a base class, so it
// exists before list takes its queue.
class document_edit_actions_test : public ::testing::Test, public document_fixture {
 public:
  varnex::test::scripted_document_manager_ui ui;
  varnex::cloud_document_list list{loop.queue, std::make_unique<silent_storage>(), [] {}};
  test_document_manager manager{list, ui};
  document_edit_actions actions{manager};

  // The clipboard is shared by the whole process, so text left by an earlier test would enable
  // Paste.
  void SetUp() override { QGuiApplication::clipboard()->clear(); }

  std::vector<QAction*> all() {
    return {&actions.undo_action(),       &actions.redo_action(),  &actions.cut_action(),
            &actions.copy_action(),       &actions.paste_action(), &actions.delete_action(),
            &actions.select_all_action(), &actions.find_action(),  &actions.replace_action()};
  }
  // One letter per action, in menu order: U R X C P D A F H, or "-" when disabled.
  std::string states() {
    const std::string letters = "URXCPDAFH";
    std::string out;
    std::size_t i = 0;
    // Both branches advance i, so a disabled action still uses up its letter: with Undo off and
    // Redo on the string starts "-R".
    for (QAction* a : all())
      out += a->isEnabled() ? letters[i++] : (++i, '-');
    return out;
  }
};

struct state_case {
  const char* name;
  std::function<void(document_edit_actions_test&)> setup;
  std::string expected;
};

TEST_F(document_edit_actions_test, enabled_states_follow_the_document_and_the_clipboard) {
  auto doc = make_document(u"hello world");
  varnex::loadable_document loadable(u"notes", loop.queue);
  auto other_doc = make_document(u"other");
  // The cases run in order on the same documents and each starts from the state the one before
  // left behind, so they can't be reordered or run alone.
  const std::vector<state_case> cases = {
      {"no document", [](auto& t) { t.manager.select(nullptr); }, "---------"},
      {"loading", [&](auto& t) { t.manager.select(&loadable); }, "---------"},
      {"loaded, clipboard empty", [&](auto& t) { t.manager.select(doc.get()); }, "------AFH"},
      {"a selection",
       [&](auto&) {
         doc->text_doc().select_text({0, 0}, {0, 5});
       },
       "--XC-DAFH"},
      {"typed: undo", [&](auto&) { doc->text_doc().do_char(u'x'); }, "U-----AFH"},
      {"all undone: redo",
       [&](auto&) {
         // Undoes until nothing is left, so the case doesn't depend on how many steps typing over
         // the selection recorded.
         while (doc->text_doc().can_undo())
           doc->text_doc().undo();
       },
       "-R----AFH"},
      {"clipboard full", [](auto&) { QGuiApplication::clipboard()->setText("clip"); }, "-R--P-AFH"},
      {"clipboard empty again", [](auto&) { QGuiApplication::clipboard()->setText(""); },
       "-R----AFH"},
      {"another document takes over", [&](auto& t) { t.manager.select(other_doc.get()); },
       "------AFH"},
      // The first document's changes no longer count.
      {"old document typed", [&](auto&) { doc->text_doc().do_char(u'y'); }, "------AFH"},
      {"the loading one ends",
       [&](auto& t) {
         // Selected while still loading, then given its content: the actions have to come on
         // without another select().
         t.manager.select(&loadable);
         loadable.set_loaded_document(t.make_document(u"late"));
       },
       "------AFH"},
  };
  for (const state_case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup(*this);
    EXPECT_EQ(states(), c.expected);
  }
  // doc, other_doc and loadable are destroyed on return, before the fixture, so the manager must
  // let go of its pointer first.
  manager.select(nullptr);
}

TEST_F(document_edit_actions_test, commands_work_on_the_selected_document) {
  auto doc = make_document(u"hello world");
  manager.select(doc.get());
  std::vector<std::u16string> finds;
  std::vector<std::u16string> replaces;
  doc->find_requested.connect([&](const varnex::wstring& t) { finds.push_back(t); });
  doc->replace_requested.connect([&](const varnex::wstring& t) { replaces.push_back(t); });
  varnex::text::text_document& text = doc->text_doc();

  actions.find_action().trigger();
  text.select_text({0, 0}, {0, 5});
  actions.find_action().trigger();
  actions.replace_action().trigger();
  EXPECT_EQ(finds, (std::vector<std::u16string>{u"", u"hello"}));
  EXPECT_EQ(replaces, std::vector<std::u16string>{u"hello"});

  actions.copy_action().trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");
  actions.cut_action().trigger();
  EXPECT_EQ(text.plain_text(), u" world");
  // Select All first makes the paste replace " world" instead of adding to it.
  actions.select_all_action().trigger();
  QGuiApplication::clipboard()->setText("bye");
  actions.paste_action().trigger();
  EXPECT_EQ(text.plain_text(), u"bye");
  text.do_char(u'!');
  // Undo takes back the typed "!" alone, which shows that the paste is a step of its own.
  actions.undo_action().trigger();
  EXPECT_EQ(text.plain_text(), u"bye");
  actions.redo_action().trigger();
  EXPECT_EQ(text.plain_text(), u"bye!");
  actions.select_all_action().trigger();
  actions.delete_action().trigger();
  EXPECT_EQ(text.plain_text(), u"");
  manager.select(nullptr);
}

TEST_F(document_edit_actions_test, shortcuts_and_where_the_actions_go) {
  // The xcb column without a desktop (the first of each action's keys); Replace has no
  // standard key there and takes Ctrl+H.
  const std::vector<std::pair<QString, QString>> expected = {
      {"Undo", "Ctrl+Z"},       {"Redo", "Ctrl+Y"},  {"Cut", "Ctrl+X"},
      {"Copy", "Ctrl+C"},       {"Paste", "Ctrl+V"}, {"Delete", "Del"},
      {"Select All", "Ctrl+A"}, {"Find", "Ctrl+F"},  {"Replace", "Ctrl+H"}};
  std::vector<std::pair<QString, QString>> got;
  // shortcut() gives the first key of an action, so the other key of Redo is looked up in
  // shortcuts() below.
  for (QAction* a : all())
    got.emplace_back(a->text(), a->shortcut().toString(QKeySequence::PortableText));
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(actions.redo_action().shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));

  auto names = [](QWidget* w) {
    QStringList out;
    for (QAction* a : w->actions())
      out << (a->isSeparator() ? "|" : a->text());
    return out.join(",");
  };
  QMenu context;
  actions.add_context_menu_actions(&context);
  EXPECT_EQ(names(&context), "Undo,Redo,|,Cut,Copy,Paste,Delete,|,Select All");
  QMenu menu;
  actions.add_main_menu_actions(&menu);
  QToolBar toolbar;
  actions.add_main_toolbar_actions(&toolbar);
  const QString full = "Undo,Redo,|,Cut,Copy,Paste,Delete,|,Select All,|,Find,Replace";
  EXPECT_EQ(names(&menu), full);
  EXPECT_EQ(names(&toolbar), full);
}

}  // namespace
}  // namespace penlark_test
