/*
 * Checks the button's clicks, keys, colours and parts by sending it Qt events directly, with no
 * real pointer or keyboard. Each case builds a fresh fixture, which holds the button in a shown
 * parent and counts its clicked signals. Events that the button does not take travel on to the
 * parent, where the keys are recorded. Colours are read from a grab of the painted button, so they
 * follow from the events sent so far.
 */
#include "ui/acc/google_button.h"

#include <gtest/gtest.h>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <vector>

#include "account_screen_support.h"

namespace varnex::test {
namespace {

using ui::acc::google_button;

// The button inside a parent that records the keys the button passes on.
class key_parent : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  // The base class is not called, so the event stays accepted and goes no further up. Releases are
  // not recorded, which leaves one entry for each key passed on.
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

struct button_fixture {
  key_parent parent;
  // The parent owns the button and deletes it. It must be declared first, because this initializer
  // already uses it.
  google_button* button = new google_button("Sign in with Google", &parent);
  int clicks = 0;

  button_fixture() {
    auto* layout = new QVBoxLayout(&parent);
    layout->addWidget(button);
    parent.resize(300, 80);
    parent.show();
    // The connection holds the fixture's address, so a fixture has to stay where it was made.
    button->clicked.connect([this] { ++clicks; });
  }

  void mouse(QEvent::Type type, Qt::MouseButton which, QPointF at) {
    // Qt reports the buttons held after the event: a press includes its own button, while a
    // release no longer does.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::MouseButtons();
    QMouseEvent event(type, at, button->mapToGlobal(at), which, held, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &event);
  }
  void enter() {
    const QPointF at(5, 5);
    QEnterEvent event(at, at, button->mapToGlobal(at));
    QCoreApplication::sendEvent(button, &event);
  }
  void leave() {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(button, &event);
  }
  // Both points are in the button's own coordinates. The outside one lies 20 pixels past the right
  // edge at mid height, so only its x puts it out.
  QPointF inside() const { return QPointF(button->width() / 2.0, button->height() / 2.0); }
  QPointF outside() const { return QPointF(button->width() + 20, button->height() / 2.0); }
  // The fill as painted, at a point of the left margin where neither mark nor text lies.
  QColor painted_fill() const {
    // grab() paints the widget anew, so the colour is current without waiting for a paint event.
    return button->grab().toImage().pixelColor(4, button->height() / 2);
  }
};

TEST(google_button, mouse_clicks) {
  struct row {
    const char* name;
    std::function<void(button_fixture&)> gesture;
    int clicks;
  } rows[] = {
      {"left press and release inside",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
         f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, f.inside());
       },
       1},
      {"release after moving within the button",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPointF(3, 3));
         // The last pixel that still belongs to the button: with a width of 200 the columns run
         // from 0 to 199.
         f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton,
                 QPointF(f.button->width() - 1, f.button->height() - 1));
       },
       1},
      {"release outside",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
         f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, f.outside());
       },
       0},
      {"release just past the right edge",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
         // With a width of 200 this is x 200.6, which is outside whether it is cut to 200 or
         // rounded to 201. A test against the width that let the edge itself count would be caught
         // here.
         f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton,
                 QPointF(f.button->width() + 0.6, f.button->height() / 2.0));
       },
       0},
      {"pointer left between press and release",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
         // Leaving drops the press, so the release finds nothing to complete even though it lands
         // inside again.
         f.leave();
         f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, f.inside());
       },
       0},
      {"right button",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::RightButton, f.inside());
         f.mouse(QEvent::MouseButtonRelease, Qt::RightButton, f.inside());
       },
       0},
      {"middle button",
       [](auto& f) {
         f.mouse(QEvent::MouseButtonPress, Qt::MiddleButton, f.inside());
         f.mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, f.inside());
       },
       0},
      {"release without a press",
       [](auto& f) { f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, f.inside()); }, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    button_fixture f;
    r.gesture(f);
    EXPECT_EQ(f.clicks, r.clicks);
    // Whatever the gesture, clicked or not, no press may stay behind to pair with a later release.
    EXPECT_FALSE(f.button->is_pressed());
  }
}

TEST(google_button, keys) {
  struct row {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool auto_repeat;
    int clicks;
  } rows[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
      {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
      {"held Return repeats", Qt::Key_Return, Qt::NoModifier, true, 1},
      {"held Space repeats", Qt::Key_Space, Qt::NoModifier, true, 1},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 0},
      {"A", Qt::Key_A, Qt::NoModifier, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    button_fixture f;
    // Both the press and the release are sent, so a count of 1 also shows that the pair does not
    // click twice. Keypad Enter is a key of its own in Qt, distinct from Return, and is passed on.
    press_key(f.button, r.key, r.modifiers, r.auto_repeat);
    EXPECT_EQ(f.clicks, r.clicks);
    // A key the button does not take goes on to its parent.
    EXPECT_EQ(f.parent.keys, r.clicks ? std::vector<int>{} : std::vector<int>{r.key});
  }
}

TEST(google_button, colours_by_state) {
  button_fixture f;
  EXPECT_EQ(f.painted_fill(), QColor(Qt::white));

  // Hover is driven by enter and leave events alone; the positions of the mouse events below do
  // not change it.
  f.enter();
  EXPECT_EQ(f.painted_fill(), QColor(0xF0, 0xF3, 0xF9));

  f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
  EXPECT_EQ(f.painted_fill(), QColor(0xF8, 0xF9, 0xFA)) << "pressed wins over hovered";

  // The right press leaves the left one standing. The left release outside then ends the press,
  // and since no leave event was sent the hover colour comes back.
  f.mouse(QEvent::MouseButtonPress, Qt::RightButton, f.inside());
  f.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, f.outside());
  EXPECT_EQ(f.painted_fill(), QColor(0xF0, 0xF3, 0xF9));

  f.leave();
  EXPECT_EQ(f.painted_fill(), QColor(Qt::white));

  // The pointer has left by now, so the press starts without hover and leaving goes straight back
  // to white.
  f.mouse(QEvent::MouseButtonPress, Qt::LeftButton, f.inside());
  f.leave();
  EXPECT_FALSE(f.button->is_pressed()) << "leaving clears the press";
  EXPECT_EQ(f.painted_fill(), QColor(Qt::white));

  // A right press changes no shade.
  f.mouse(QEvent::MouseButtonPress, Qt::RightButton, f.inside());
  EXPECT_EQ(f.painted_fill(), QColor(Qt::white));

  // The border: the pixel column at the left edge, away from the rounded corners.
  const QColor edge = f.button->grab().toImage().pixelColor(0, f.button->height() / 2);
  // White would be 255, so the limit of 250 tells a drawn border from the bare fill without fixing
  // its exact shade.
  EXPECT_LT(edge.red(), 250) << "a grey border is drawn";
}

TEST(google_button, takes_focus_by_tab_only_and_shows_mark_and_text) {
  button_fixture f;
  EXPECT_EQ(f.button->focusPolicy(), Qt::TabFocus);
  QLabel* text = label_with(*f.button, "Sign in with Google");
  ASSERT_NE(text, nullptr);
  // The label covers part of the button, and without this attribute a click on the text would go
  // to the label first.
  EXPECT_TRUE(text->testAttribute(Qt::WA_TransparentForMouseEvents));
  bool has_mark = false;
  for (QLabel* label : f.button->findChildren<QLabel*>())
    if (const QPixmap mark = label->pixmap(); !mark.isNull())
      has_mark = std::max(mark.width(), mark.height()) == 20;  // fitted into 20 by 20
  EXPECT_TRUE(has_mark);
}

}  // namespace
}  // namespace varnex::test
