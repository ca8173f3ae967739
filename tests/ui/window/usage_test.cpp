/*
 * Covers the usage display and the about dialog. The countdown text is checked as a plain function
 * of two times, and the about dialog is built without a parent. The status widget is the one in
 * the live main window, so its expected numbers are read from the application instead of being
 * fixed here.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <chrono>

#include "ui/about_dialog.h"
#include "ui/main_status_bar.h"
#include "ui/usage_widgets.h"
#include "window_fixture.h"

namespace varnex::test {

using namespace std::chrono;

TEST(usage_test, reset_text_truncates_and_never_goes_negative) {
  // Passed in as the current time, so the result does not depend on how long the test takes.
  const net::cloud_client::time_point now = system_clock::now();
  const std::vector<std::pair<nanoseconds, QString>> rows = {
      {days(1) + hours(2) + minutes(3) + seconds(59), "Resets in 1d 2h 3m"},
      {days(12) + hours(5) + minutes(7), "Resets in 12d 5h 7m"},
      {seconds(59), "Resets in 0d 0h 0m"},
      {nanoseconds::zero(), "Resets in 0d 0h 0m"},
      {-hours(5), "Resets in 0d 0h 0m"},
  };
  // Leftover seconds are dropped, not rounded: 3m 59s shows as 3m and 59s as 0m. A period that
  // ended five hours ago is held at zero.
  for (const auto& [left, text] : rows)
    EXPECT_EQ(ui::usage_reset_text(now + left, now), text);
  // A period end never given lies at the clock's epoch.
  EXPECT_EQ(ui::usage_reset_text(net::cloud_client::time_point{}, now), "Resets in 0d 0h 0m");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class usage_window_test : public window_test {};

TEST_F(usage_window_test, status_widget_and_popup) {
  ui::usage_status_widget& usage = *window().status()->usage();
  // Only %1 is a placeholder and the last % stays as it is, so 42 gives "42%".
  EXPECT_EQ(usage.percent_label()->text(), QStringLiteral("%1%").arg(app().usage_percent()));
  EXPECT_EQ(usage.bar()->value(), app().usage_percent());
  EXPECT_FALSE(usage.bar()->isTextVisible());

  // The widget reacts to the release alone, so no press is sent. Handling finishes inside
  // sendEvent, and the popup can be checked right after.
  const auto click = [&](Qt::MouseButton button) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                        QPointF(usage.mapToGlobal(QPoint(2, 2))), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&usage, &release);
  };
  click(Qt::RightButton);
  // No popup object exists until the first left click.
  EXPECT_EQ(usage.popup(), nullptr);
  click(Qt::LeftButton);
  ASSERT_NE(usage.popup(), nullptr);
  EXPECT_TRUE(usage.popup()->isVisible());
  QStringList texts;
  for (QLabel* label : usage.popup()->findChildren<QLabel*>()) {
    texts << label->text();
    if (label->text() == QString::fromStdString(app().usage().plan)) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  }
  EXPECT_TRUE(texts.contains("Account Usage"));
  EXPECT_TRUE(texts.contains("Tokens"));
  EXPECT_TRUE(texts.contains("Requests"));
  EXPECT_TRUE(texts.contains("Plan"));
  EXPECT_TRUE(texts.contains(QStringLiteral("%1%").arg(app().tokens_percent())));
  bool reset_line = false;
  // The minus check catches a countdown that slipped below zero.
  for (const QString& t : texts)
    reset_line = reset_line || (t.startsWith("Resets in ") && !t.contains('-'));
  EXPECT_TRUE(reset_line);

  // A click on an open popup hides it but keeps the object, so popup() is still not null.
  click(Qt::LeftButton);
  ASSERT_NE(usage.popup(), nullptr);
  EXPECT_FALSE(usage.popup()->isVisible());
  ui::usage_popup_widget* hidden = usage.popup();
  click(Qt::LeftButton);
  // Reopening builds a new popup instead of showing the hidden one. Code must fetch popup() again
  // after a click; the old pointer is only compared here, not followed.
  EXPECT_NE(usage.popup(), hidden);
  EXPECT_TRUE(usage.popup()->isVisible());
  usage.popup()->hide();
}

TEST(about_dialog_test, title_version_and_links) {
  ui::about_dialog about(nullptr);
  EXPECT_EQ(about.widget()->windowTitle(), "About Penlark");
  QStringList links;
  bool version = false;
  for (QLabel* label : about.widget()->findChildren<QLabel*>()) {
    // The whole anchor is kept, so target and caption are compared together, and the list
    // comparison below also fixes their order.
    if (label->text().startsWith("<a href")) links << label->text();
    if (label->text().startsWith("Version ")) {
      version = true;
      EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
  }
  EXPECT_TRUE(version);
  EXPECT_EQ(links, QStringList({"<a href=\"https://penlark.example/contact\">Contact Us</a>",
                                "<a href=\"https://penlark.example/legal/license\">Licensing "
                                "information</a>",
                                "<a href=\"https://penlark.example/legal/terms\">Terms of "
                                "service</a>",
                                "<a href=\"https://penlark.example/legal/privacy\">Privacy "
                                "policy</a>"}));
}

}  // namespace varnex::test
