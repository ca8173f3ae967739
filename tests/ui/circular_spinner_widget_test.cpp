#include "ui/circular_spinner_widget.h"

#include <gtest/gtest.h>
#include <QImage>

#include "event_wait.h"

namespace {

using varnex::ui::circular_spinner_widget;

TEST(circular_spinner_test, defaults) {
  circular_spinner_widget spinner;
  EXPECT_EQ(spinner.angle(), 0);
  EXPECT_EQ(spinner.speed(), 8);
  EXPECT_EQ(spinner.thickness(), 6);
  EXPECT_EQ(spinner.interval(), 16);
  EXPECT_EQ(spinner.color(), QColor(0x35, 0x84, 0xE4));
  EXPECT_EQ(spinner.minimumSize(), QSize(32, 32));
  EXPECT_EQ(spinner.sizeHint(), QSize(32, 32));
  EXPECT_TRUE(spinner.is_running());
}

TEST(circular_spinner_test, setters_take_at_least_one) {
  circular_spinner_widget spinner;
  spinner.set_speed(0);
  spinner.set_interval(-5);
  spinner.set_thickness(0);
  EXPECT_EQ(spinner.speed(), 1);
  EXPECT_EQ(spinner.interval(), 1);
  EXPECT_EQ(spinner.thickness(), 1);
  spinner.set_speed(20);
  spinner.set_thickness(10);
  EXPECT_EQ(spinner.speed(), 20);
  EXPECT_EQ(spinner.thickness(), 10);
}

TEST(circular_spinner_test, arc_steps_by_speed_around_the_circle) {
  circular_spinner_widget spinner;
  spinner.stop();
  spinner.tick();
  EXPECT_EQ(spinner.angle(), 8);
  for (int i = 1; i < 45; ++i)
    spinner.tick();
  EXPECT_EQ(spinner.angle(), 0);  // 45 steps of 8 degrees: one turn
  spinner.set_speed(100);
  for (int i = 0; i < 4; ++i)
    spinner.tick();
  EXPECT_EQ(spinner.angle(), 40);
}

TEST(circular_spinner_test, arc_square_is_centred_and_inset) {
  const struct {
    QSize size;
    int thickness;
    QRectF square;
  } cases[] = {
      {{32, 32}, 6, {5, 5, 22, 22}},   {{100, 40}, 6, {35, 5, 30, 30}},
      {{37, 32}, 6, {7.5, 5, 22, 22}},  // odd difference: exact halves
      {{64, 64}, 10, {7, 7, 50, 50}},   // the loading placeholder's spinner
      {{32, 32}, 1, {2, 2, 28, 28}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(circular_spinner_widget::arc_rect(c.size, c.thickness), c.square)
        << c.size.width() << "x" << c.size.height() << " thickness " << c.thickness;
}

TEST(circular_spinner_test, draws_a_hundred_degree_arc_from_its_angle) {
  circular_spinner_widget spinner;
  spinner.stop();
  spinner.resize(100, 40);
  QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const QColor color(0x35, 0x84, 0xE4);
  // Square (35, 5) side 30: the arc starts at three o'clock and turns counter-clockwise past
  // twelve; the bottom half stays empty.
  EXPECT_EQ(image.pixelColor(65, 20), color);
  EXPECT_EQ(image.pixelColor(50, 5), color);
  EXPECT_EQ(image.pixelColor(70, 20).alpha(), 0);
  EXPECT_EQ(image.pixelColor(50, 35).alpha(), 0);
  EXPECT_EQ(image.pixelColor(35, 20).alpha(), 0);
  EXPECT_EQ(image.pixelColor(50, 20).alpha(), 0);
}

TEST(circular_spinner_test, timer_turns_the_arc_until_stopped) {
  circular_spinner_widget spinner;
  spinner.set_interval(1);
  ASSERT_TRUE(varnex::test::process_events_until([&] { return spinner.angle() != 0; }));
  spinner.stop();
  EXPECT_FALSE(spinner.is_running());
  const int stopped_at = spinner.angle();
  varnex::test::process_pending_events();
  EXPECT_EQ(spinner.angle(), stopped_at);
  spinner.start();
  spinner.start();
  EXPECT_TRUE(spinner.is_running());
  EXPECT_EQ(spinner.angle(), stopped_at);
}

}  // namespace
