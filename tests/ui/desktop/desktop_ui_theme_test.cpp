/*
 * Exercises the installed theme through its calls for message boxes, the font dialog, fonts,
 * colours and the application style. The dialogs open without blocking, so a test finds them
 * afterwards among the application's top-level widgets, clicks or closes them by code, and then
 * checks the callback. A closed dialog is deleted later, which gone() waits for. The fixture
 * dereferences ui_theme::theme_ when it is constructed, so the theme must be installed before a
 * test starts.
 */
#include "ui/desktop/desktop_ui_theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <optional>

#include "event_wait.h"
#include "ui/desktop/desktop_style.h"

namespace {

using varnex::ui::ui_theme;

// Hidden boxes are left out, because a closed box still exists until its deferred deletion runs.
// The order of the boxes is not fixed, so callers with several open must tell them apart by title.
std::vector<QMessageBox*> open_boxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
  return boxes;
}

// Deferred deletions run when control returns to the main loop, which the test stands in for.
template <typename T>
bool gone(const QPointer<T>& p) {
  return varnex::test::process_events_until([&] {
    // A null receiver covers all objects, so other pending deletions run here too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return p.isNull();
  });
}

class desktop_ui_theme_test : public ::testing::Test {
 protected:
  // Removes boxes a test left open, since the next test counts the open ones. The list is a copy,
  // so deleting while walking it is fine.
  void TearDown() override {
    for (QMessageBox* box : open_boxes())
      delete box;
  }
  ui_theme& theme = *ui_theme::theme_;
};

TEST_F(desktop_ui_theme_test, message_boxes_never_wait_and_stand_alone) {
  theme.show_critical(nullptr, "First", "one");
  theme.show_information(nullptr, "Second", "two");
  const auto boxes = open_boxes();
  // Both boxes are open at once, which shows that neither call waited for an answer.
  ASSERT_EQ(boxes.size(), 2u);
  for (QMessageBox* box : boxes) {
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->icon(),
              box->windowTitle() == "First" ? QMessageBox::Critical : QMessageBox::Information);
  }
  // Either of the two may come first; closing it must leave the other one open.
  QPointer<QMessageBox> first = boxes[0];
  first->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(gone(first));
  EXPECT_EQ(open_boxes().size(), 1u);
}

// Error texts come from servers and names from documents: markup in them stays text.
TEST_F(desktop_ui_theme_test, message_boxes_show_markup_as_plain_text) {
  const QString text = "Can't load <img src=\"https://x.example/a.png\"><a href=\"x\">link</a>";
  theme.show_critical(nullptr, "Error", text);
  theme.show_critical(nullptr, "Error", text, [] {});
  theme.show_information(nullptr, "Info", text);
  theme.show_question(nullptr, "Question", text, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No, nullptr);
  const auto boxes = open_boxes();
  ASSERT_EQ(boxes.size(), 4u);
  for (QMessageBox* box : boxes) {
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The flag stays false when no label carries exactly this text, so a box that altered the text
    // fails as well as one that showed it as rich text.
    bool shown_as_text = false;
    for (const QLabel* label : box->findChildren<QLabel*>())
      if (label->text() == text) shown_as_text = label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(shown_as_text);
  }
}

TEST_F(desktop_ui_theme_test, question_reports_the_button_while_the_box_still_exists) {
  std::optional<QMessageBox::StandardButton> answer;
  bool box_alive_in_callback = false;
  QPointer<QMessageBox> box;
  theme.show_question(nullptr, "Save?", "Save changes?",
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                      QMessageBox::Save, [&](QMessageBox::StandardButton button) {
                        answer = button;
                        box_alive_in_callback = !box.isNull();
                      });
  ASSERT_EQ(open_boxes().size(), 1u);
  // Filled only after show_question has returned; the callback reads it by reference later, at the
  // click.
  box = open_boxes()[0];
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Save));
  box->button(QMessageBox::Discard)->click();
  // The callback runs inside click(), so the answer is there before any events are processed.
  EXPECT_EQ(answer, QMessageBox::Discard);
  EXPECT_TRUE(box_alive_in_callback);
  EXPECT_TRUE(gone(box));
}

TEST_F(desktop_ui_theme_test, critical_with_callback_reports_any_close) {
  int closed = 0;
  theme.show_critical(nullptr, "Error", "text", [&] { ++closed; });
  QPointer<QMessageBox> box = open_boxes().at(0);
  // Closes the box without pressing a button, as Escape would; the callback must still run, and
  // once only.
  box->reject();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(gone(box));

  theme.show_critical(nullptr, "Error", "text", nullptr);  // an empty callback is fine
  box = open_boxes().at(0);
  box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(gone(box));
}

TEST_F(desktop_ui_theme_test, font_dialog_reports_an_accepted_font_only) {
  const auto open_font_dialog = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) return d;
    // The cast gives both return statements the same type, which the lambda needs for its return
    // type to be deduced.
    return static_cast<QFontDialog*>(nullptr);
  };
  int calls = 0;
  QFont chosen;
  QFont initial = QApplication::font();
  initial.setPointSize(13);

  theme.show_font_dialog(initial, nullptr, [&](const QFont& font) {
    ++calls;
    chosen = font;
  });
  QPointer<QFontDialog> d = open_font_dialog();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isModal());
  d->reject();
  // The counter is shared by both rounds: 0 after the rejected dialog, 1 after the accepted one.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(gone(d));

  theme.show_font_dialog(initial, nullptr, [&](const QFont& font) {
    ++calls;
    chosen = font;
  });
  d = open_font_dialog();
  ASSERT_TRUE(d);
  d->accept();
  EXPECT_EQ(calls, 1);
  // Nothing was changed in the dialog, so the 13 points of the initial font must come back.
  EXPECT_EQ(chosen.pointSize(), 13);
  EXPECT_TRUE(gone(d));
}

TEST_F(desktop_ui_theme_test, fonts_follow_the_application_font) {
  const QFont saved = QApplication::font();
  QFont base = saved;
  base.setPointSize(20);
  QApplication::setFont(base);
  // From a base of 20 points, the large fonts add 4 to give 24, the small one takes off 2 to give
  // 18 and the panel header takes off 3 to give 17. The extra large font is sized in pixels
  // instead.
  EXPECT_EQ(theme.x_large_text_font().pixelSize(), 36);
  EXPECT_EQ(theme.large_header_text_font().pointSize(), 24);
  EXPECT_EQ(theme.large_header_text_font().weight(), QFont::Bold);
  EXPECT_EQ(theme.large_text_font().pointSize(), 24);
  EXPECT_EQ(theme.large_text_font().weight(), base.weight());
  EXPECT_EQ(theme.small_text_font().pointSize(), 18);
  EXPECT_EQ(theme.panel_header_font().pointSize(), 17);
  EXPECT_EQ(theme.small_text_font().family(), base.family());
  // The font belongs to the whole application and must be put back. The checks above are EXPECT,
  // so a failed one still gets here. The check after it shows that fonts are worked out anew at
  // each call; it needs a saved font sized in points, as pointSize() is -1 for one sized in
  // pixels.
  QApplication::setFont(saved);
  EXPECT_EQ(theme.small_text_font().pointSize(), saved.pointSize() - 2);
}

TEST_F(desktop_ui_theme_test, colours) {
  EXPECT_EQ(theme.header_panel_color(), QColor(0xf3, 0xf3, 0xf3));
  EXPECT_EQ(theme.border_color(), QColor(0xcc, 0xcc, 0xcc));
  EXPECT_EQ(theme.section_header_color(), QColor(0x88, 0x88, 0x88));
  EXPECT_EQ(theme.section_header_line_color(), QColor(0xaa, 0xaa, 0xaa));
  // The fourth value is the alpha: 85 of 255, one third opaque.
  EXPECT_EQ(theme.find_match_color(), QColor(234, 92, 0, 85));
  EXPECT_FALSE(theme.is_web());
}

TEST_F(desktop_ui_theme_test, application_style_and_style_sheet) {
  const std::unique_ptr<QStyle> style = theme.create_app_style();
  auto* desktop = dynamic_cast<varnex::ui::desktop::desktop_style*>(style.get());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->baseStyle()->name().toLower(), "fusion");
  EXPECT_EQ(desktop->pixelMetric(QStyle::PM_ScrollBarExtent), 10);

  // The main window's separators are the style's, 1 px wide: no style sheet puts every
  // widget through Qt's style-sheet style.
  EXPECT_EQ(desktop->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent), 1);
  const QString saved = qApp->styleSheet();
  // Cleared first, so the check after init_app shows whether that call sets a style sheet. The
  // saved one is put back for the tests that follow.
  qApp->setStyleSheet(QString());
  theme.init_app(*qApp);
  EXPECT_EQ(qApp->styleSheet(), QString());
  qApp->setStyleSheet(saved);
}

}  // namespace
