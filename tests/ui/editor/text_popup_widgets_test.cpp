/*
 * Builds the three popup bars for a text action (running, inserted and rewritten) and checks what
 * each tool bar shows and which signal its buttons send. One test makes the bars children of a
 * shared parent and reads their texts, style, font and cursor. The other keeps them on the stack
 * and triggers the tool bar actions directly, so no window has to be shown. The first flattens
 * each tool bar into a list of strings, which compares content and order in one step.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "ui/editor/text_action_widgets.h"

namespace penlark_test {
namespace {

using varnex::ui::insert_action_result_widget;
using varnex::ui::rewrite_action_result_widget;
using varnex::ui::text_action_widget;
using varnex::ui::text_popup_widget;

// What the bar's tool bar shows, in order: a label's text, or a button's tool tip.
std::vector<std::string> items_of(QToolBar* toolbar) {
  std::vector<std::string> out;
  for (QAction* a : toolbar->actions()) {
    QWidget* w = toolbar->widgetForAction(a);
    // A widget that is neither a label nor a tool button, such as a separator, adds no entry. A
    // button without an icon gets " no icon" after its tool tip, so a missing icon fails the
    // comparison too.
    if (auto* label = qobject_cast<QLabel*>(w))
      out.push_back("label " + label->text().toStdString());
    else if (auto* button = qobject_cast<QToolButton*>(w))
      out.push_back("button " + button->toolTip().toStdString() +
                    (button->icon().isNull() ? " no icon" : ""));
  }
  return out;
}

TEST(text_popup_widgets, each_bar_shows_its_label_and_buttons_in_order) {
  QWidget parent;
  // A child widget inherits its parent's font unless it sets its own. The parent gets 48 points
  // before the bars exist, so a bar that merely inherited would fail the check against the
  // application font below.
  QFont large = parent.font();
  large.setPointSize(48);
  parent.setFont(large);
  text_document doc;
  text_action action({{0, 0}, {0, 0}});
  insert_action_result insert(&doc, {{0, 0}, {0, 0}}, false);
  rewrite_action_result rewrite(&doc, {{0, 0}, {0, 0}}, u"");

  auto* running = new text_action_widget(&parent, &action);
  auto* inserted = new insert_action_result_widget(&parent, &insert);
  auto* rewritten = new rewrite_action_result_widget(&parent, &rewrite);
  parent.show();
  EXPECT_EQ(items_of(running->toolbar()),
            (std::vector<std::string>{"label Processing text...", "button Cancel"}));
  EXPECT_EQ(items_of(inserted->toolbar()),
            (std::vector<std::string>{"button Accept", "button Reject"}));
  EXPECT_EQ(items_of(rewritten->toolbar()),
            (std::vector<std::string>{"button Accept all", "button Reject all"}));

  for (QFrame* bar : std::vector<QFrame*>{running, inserted, rewritten}) {
    // Qt sees a plain QFrame, so the rounded border reaches the bar and none of its children.
    EXPECT_STREQ(bar->metaObject()->className(), "QFrame");
    EXPECT_TRUE(bar->styleSheet().startsWith(".QFrame {"));
    EXPECT_EQ(bar->font(), QApplication::font());
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(bar->parentWidget(), &parent);
  }
  // QLabel derives from QFrame, but the leading dot in ".QFrame {" limits the rule to widgets
  // whose class name is exactly QFrame, so the label gets no border.
  EXPECT_STREQ(running->findChild<QLabel*>()->metaObject()->className(), "QLabel");
  EXPECT_EQ(running->action(), &action);
}

TEST(text_popup_widgets, buttons_emit_the_bar_signals) {
  QWidget parent;
  text_document doc;
  text_action action({{0, 0}, {0, 0}});
  rewrite_action_result rewrite(&doc, {{0, 0}, {0, 0}}, u"");
  insert_action_result insert(&doc, {{0, 0}, {0, 0}}, false);
  std::vector<std::string> seen;
  text_action_widget running(&parent, &action);
  running.cancel_requested.connect([&] { seen.push_back("cancel"); });
  insert_action_result_widget inserted(&parent, &insert);
  inserted.accept_requested.connect([&] { seen.push_back("accept"); });
  inserted.reject_requested.connect([&] { seen.push_back("reject"); });
  rewrite_action_result_widget rewritten(&parent, &rewrite);
  rewritten.accept_requested.connect([&] { seen.push_back("accept all"); });
  rewritten.reject_requested.connect([&] { seen.push_back("reject all"); });
  // The running bar's first action is its label, so Cancel is the last one.
  running.toolbar()->actions().back()->trigger();
  inserted.toolbar()->actions()[0]->trigger();
  inserted.toolbar()->actions()[1]->trigger();
  // Reject goes first here, unlike in the inserted bar, so the expected list ends with "reject
  // all", "accept all".
  rewritten.toolbar()->actions()[1]->trigger();
  rewritten.toolbar()->actions()[0]->trigger();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"cancel", "accept", "reject", "reject all", "accept all"}));
}

}  // namespace
}  // namespace penlark_test
