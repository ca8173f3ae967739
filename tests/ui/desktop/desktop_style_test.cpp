/*
 * Checks how the desktop style sizes and paints tab bars, separators, flat tool bars and rounded
 * panels, mostly by grabbing widgets into images and comparing pixels. The first tests build a
 * style of their own and hand it to single widgets, which do not own it, so the style is declared
 * before the widgets and outlives them. The tests on app_style_test install the style for the
 * whole application instead and put plain Fusion back afterwards. Where a look must match a
 * reference, both are rendered under the same conditions and the whole images are compared.
 */
#include "ui/desktop/desktop_style.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/dock_widget.h"

namespace {

using varnex::ui::ui_style;
using varnex::ui::desktop::desktop_style;

// The colour handed to each style made here, so a pixel test can look for exactly this value.
const QColor border(204, 204, 204);

std::unique_ptr<desktop_style> make_style() {
  return std::make_unique<desktop_style>(QStyleFactory::create("Fusion"), border);
}

TEST(desktop_style_test, pixel_metrics_keep_the_shared_ones) {
  const auto style = make_style();
  EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 10);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarSliderMin), 24);
}

// A docked panels' tab bar: a tab bar that no QTabWidget holds.
struct dock_tabs {
  // Declared before bar, whose initializer takes its address. As the parent it also deletes the
  // bar.
  QWidget holder;
  QTabBar* bar = new QTabBar(&holder);
  explicit dock_tabs(QStyle* style) {
    bar->setStyle(style);
    bar->addTab("Documents");
    bar->addTab("Chat");
    bar->setCurrentIndex(0);
    // The holder has no layout, so the bar gets its size by hand; tab rectangles and grabbed
    // images depend on it.
    bar->resize(bar->sizeHint());
  }
};

TEST(desktop_style_test, dock_tabs_are_as_high_as_a_toolbar_button) {
  const auto style = make_style();
  QStyleOptionToolButton button;
  // The height of a tool bar with one button: the button around a 16 by 16 icon, plus the item
  // margin and the frame width, each counted twice for top and bottom.
  const int expected =
      style->sizeFromContents(QStyle::CT_ToolButton, &button, QSize(16, 16)).height() +
      2 * style->pixelMetric(QStyle::PM_ToolBarItemMargin) +
      2 * style->pixelMetric(QStyle::PM_ToolBarFrameWidth);
  dock_tabs tabs(style.get());
  QStyleOptionTab tab;
  const QSize contents(57, 13);
  // Only the height is replaced: contents of 57 by 13 come back 57 wide and as high as the tool
  // bar.
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, tabs.bar),
            QSize(57, expected));
  EXPECT_EQ(tabs.bar->tabRect(0).height(), expected);

  // Tabs of a tab widget and tabs drawn without a widget keep the shared style's size.
  const ui_style shared(QStyleFactory::create("Fusion"));
  QTabWidget tab_widget;
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, tab_widget.tabBar()),
            shared.sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, tab_widget.tabBar()));
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents),
            shared.sizeFromContents(QStyle::CT_TabBarTab, &tab, contents));
}

// Counts the pixels of exactly this colour. QRect's bottom() and right() belong to the rectangle,
// hence the <=: an area with top 11 and height 1 has bottom() 11, and one row is read. The area
// must lie inside the image.
int count_colour(const QImage& image, QRect area, const QColor& color) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += image.pixelColor(x, y) == color;
  return n;
}

TEST(desktop_style_test, dock_tab_bar_shows_text_and_underlines_the_current_tab_only) {
  const auto style = make_style();
  dock_tabs tabs(style.get());
  // Positions in the bar are used as pixel positions in the image, which holds at a device pixel
  // ratio of 1.
  const QImage image = tabs.bar->grab().toImage();
  const QColor text = tabs.bar->palette().color(QPalette::ButtonText);
  const QFontMetrics fm = tabs.bar->fontMetrics();

  for (const int index : {0, 1}) {
    SCOPED_TRACE(index);
    const QRect r = tabs.bar->tabRect(index);
    const int width = fm.horizontalAdvance(tabs.bar->tabText(index));
    // The text is centred in the tab, so it ends half a font height below the middle, and the line
    // follows one pixel further down. With a tab at 0, 24 high, and a font height of 15, that is
    // 12 + 7.5 + 1 = 20.5, cut to 20; the area searched below then covers rows 19 to 22.
    const int top = int(r.top() + r.height() / 2.0 + fm.height() / 2.0 + 1);
    // Two rows in the text colour as wide as the text, within a pixel of where they belong.
    const QRect underline(r.left() + r.width() / 2 - width / 2, top - 1, width, 4);
    const int underlined = count_colour(image, underline, text);
    // Two full rows make width * 2 pixels; more are accepted, since four rows are searched and
    // other pixels there may have the text colour.
    if (index == 0)
      EXPECT_GE(underlined, width * 2);
    else
      EXPECT_EQ(underlined, 0);
    // The text is drawn; no tab shape: the tab's corners keep the background.
    const QRect inner(r.left() + r.width() / 2 - width / 2, r.top(), width, top - r.top());
    // Smoothed text has few pixels of the exact text colour, so all dark ones are counted. This
    // relies on dark text on a light background.
    int drawn = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      for (int x = inner.left(); x <= inner.right(); ++x)
        drawn += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(drawn, 10);
    EXPECT_EQ(image.pixelColor(r.left() + 1, r.top() + 1), image.pixelColor(0, 0));
  }
}

TEST(desktop_style_test, dock_tab_bar_base_is_one_grey_line_along_the_bottom) {
  const auto style = make_style();
  QWidget holder;
  QTabBar bar(&holder);
  QStyleOptionTabBarBase base;
  base.rect = QRect(0, 0, 60, 12);
  QImage image(60, 12, QImage::Format_ARGB32_Premultiplied);
  // Pixels the style leaves alone stay fully transparent, so the test can also prove that nothing
  // is drawn above the line: 60 pixels in row 11 are grey, and the 660 in rows 0 to 10 are
  // untouched.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  style->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &painter, &bar);
  painter.end();
  EXPECT_EQ(count_colour(image, QRect(0, 11, 60, 1), QColor(204, 204, 204)), 60);
  EXPECT_EQ(count_colour(image, QRect(0, 0, 60, 11), QColor(0, 0, 0, 0)), 60 * 11);
}

// Between a dock and the centre: one column of the border colour, the centre's own colour on
// either side of it.
TEST(desktop_style_test, main_window_separator_is_one_border_coloured_pixel) {
  const auto style = make_style();
  QMainWindow window;
  window.setStyle(style.get());
  auto* centre = new QWidget;
  // A plain child widget does not fill its own background by default; without this the white of
  // its palette would not show next to the separator.
  centre->setAutoFillBackground(true);
  QPalette white = centre->palette();
  white.setColor(QPalette::Window, Qt::white);
  centre->setPalette(white);
  window.setCentralWidget(centre);
  auto* dock = new QDockWidget(QStringLiteral("Panel"));
  dock->setWidget(new QWidget);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  window.resize(300, 120);
  window.show();
  const QImage image = window.grab().toImage();
  // The column just left of the centre. If the dock covers columns 0 to 99, the separator is
  // column 100 and the centre starts at 101, which leaves room for exactly one pixel between them.
  const int x = centre->geometry().left() - 1;
  const int y = centre->geometry().center().y();
  EXPECT_EQ(dock->geometry().right() + 1, x);
  EXPECT_EQ(image.pixelColor(x, y), border);
  EXPECT_EQ(image.pixelColor(x + 1, y), QColor(Qt::white));
  EXPECT_NE(image.pixelColor(x - 1, y), border);
}

TEST(desktop_style_test, tab_widget_keeps_the_shared_look) {
  const auto desktop = make_style();
  ui_style shared(QStyleFactory::create("Fusion"));
  const auto render = [](QStyle* style) {
    QTabWidget tabs;
    tabs.setStyle(style);
    // A style set on a widget does not pass to its children, so the tab bar needs it separately.
    tabs.tabBar()->setStyle(style);
    tabs.addTab(new QWidget, "One");
    tabs.addTab(new QWidget, "Two");
    tabs.resize(200, 80);
    return tabs.grab().toImage();
  };
  EXPECT_EQ(render(desktop.get()), render(&shared));
}

// Under the program's style for the whole application, as a window has it; the look of a flat
// tool bar and of a rounded panel is checked against the same rules given as a style sheet.
class app_style_test : public ::testing::Test {
 protected:
  // The application takes ownership of the style, hence release(); setting another one in TearDown
  // deletes it.
  void SetUp() override { QApplication::setStyle(make_style().release()); }
  void TearDown() override { QApplication::setStyle(QStyleFactory::create("Fusion")); }
};

// A line on a transparent ground, so the button's background under the icon, such as that of a
// checked button, takes part in the image comparison.
QIcon stroke_icon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.drawLine(2, 2, 13, 13);
  return QIcon(pixmap);
}

// A title bar's tool bar in a window of its own: a caption, then plain, checked and disabled
// buttons around a separator.
struct title_bar {
  QWidget window;
  QToolBar* bar;
  title_bar(QToolBar* toolbar, Qt::ToolButtonStyle button_style, int width) : bar(toolbar) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the bar a child of window, which deletes it; callers therefore pass a bar
    // made with new.
    layout->addWidget(bar);
    bar->setToolButtonStyle(button_style);
    varnex::ui::add_caption(bar, new QLabel(QStringLiteral("Documents")));
    bar->addAction(stroke_icon(), QStringLiteral("Sort"));
    bar->addSeparator();
    QAction* checked = bar->addAction(stroke_icon(), QStringLiteral("New"));
    checked->setCheckable(true);
    checked->setChecked(true);
    bar->addAction(stroke_icon(), QStringLiteral("Upload"))->setEnabled(false);
    bar->addAction(stroke_icon(), QStringLiteral("Close"));
    window.resize(width, 40);
    window.show();
    QApplication::processEvents();
  }
  // Counts the bar's direct tool buttons in the order they were made. The first is the extension
  // button that the tool bar makes for itself, so 1 is Sort, 2 is New, which is checked, and 3 is
  // Upload, which is disabled. An index out of range gives null.
  QToolButton* button(int i) const {
    return bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).value(i);
  }
};

TEST_F(app_style_test, flat_toolbar_looks_as_its_rules_in_a_style_sheet) {
  enum state { rest, hovered, pressed, hovered_checked, hovered_disabled };
  for (const auto button_style : {Qt::ToolButtonIconOnly, Qt::ToolButtonTextBesideIcon})
    for (const int width : {300, 120, 60})  // all buttons, some behind the extension, none
      for (const state s : {rest, hovered, pressed, hovered_checked, hovered_disabled}) {
        SCOPED_TRACE(testing::Message() << button_style << " " << width << " " << s);
        // The reference bar gets all its settings here, while flat_toolbar gets none from the
        // test: what it does by itself must amount to the same.
        auto* sheet_bar = new QToolBar;
        sheet_bar->setFloatable(false);
        sheet_bar->setMovable(false);
        sheet_bar->setIconSize(QSize(16, 16));
        sheet_bar->setStyleSheet(
            QStringLiteral("QToolBar { border: none; margin: 0px; padding: 0px; spacing: 1px; }"
                           "QToolButton { margin: 0px; padding: 1px; }"));
        title_bar expected(sheet_bar, button_style, width);
        title_bar flat(new varnex::ui::flat_toolbar, button_style, width);
        for (title_bar* t : {&expected, &flat}) {
          QToolButton* b = t->button(s == hovered_checked ? 2 : s == hovered_disabled ? 3 : 1);
          ASSERT_NE(b, nullptr);
          // Stands in for a mouse pointer over the button, as no real pointer is moved. The
          // pressed state is tested without it.
          if (s != rest && s != pressed) b->setAttribute(Qt::WA_UnderMouse);
          if (s == pressed) b->setDown(true);
        }
        // Positions and visibility of all the bar's descendants, the extension button included.
        // Compared before the images, they tell a layout difference from a painting one.
        const auto kids = [](const title_bar& t) {
          std::vector<std::pair<QRect, bool>> geometry;
          for (QWidget* w : t.bar->findChildren<QWidget*>())
            geometry.emplace_back(w->geometry(), w->isVisible());
          return geometry;
        };
        EXPECT_EQ(kids(flat), kids(expected));
        EXPECT_EQ(flat.window.grab().toImage(), expected.window.grab().toImage());
      }
}

// The panel painted by its owner over a parent of another colour.
class panel_widget : public QWidget {
 public:
  panel_widget(int radius, QColor fill, QColor border, int border_width)
      : radius_(radius), fill_(fill), border_(border), border_width_(border_width) {}

 protected:
  // Only the panel is painted here; a plain widget fills no background, so the window's colour
  // shows in the corners outside the rounding.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    varnex::ui::paint_rounded_panel(painter, rect(), radius_, fill_, border_, border_width_);
  }

 private:
  int radius_;
  QColor fill_, border_;
  int border_width_;
};

// Takes over the panel: the layout makes it a child of the local window, which deletes it on
// return, so each call needs a new widget. The margins leave a strip of the window's colour around
// it.
QImage in_window(QWidget* panel, QSize size) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->addWidget(panel);
  window.resize(size);
  window.show();
  QApplication::processEvents();
  return window.grab().toImage();
}

TEST_F(app_style_test, rounded_panel_looks_as_a_rounded_style_sheet_box) {
  const QColor fill(255, 255, 255), border(204, 204, 204);
  // With 3 pixels of margin on each side, the panels come out at 274 by 164, 25 by 21, 114 by 55
  // and 91 by 16, so even and odd sides are both covered. The last case has no border, and its
  // sheet then has no border rule.
  const struct {
    int radius, border_width;
    QSize size;
  } cases[] = {{10, 1, {280, 170}}, {10, 1, {31, 27}}, {5, 1, {120, 61}}, {3, 0, {97, 22}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.border_width << " " << c.size.width());
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("box"));
    const QString outline =
        c.border_width
            ? QStringLiteral("border: %1px solid %2; ").arg(c.border_width).arg(border.name())
            : QString();
    box->setStyleSheet(QStringLiteral("#box { %1border-radius: %2px; background-color: %3; }")
                           .arg(outline)
                           .arg(c.radius)
                           .arg(fill.name()));
    EXPECT_EQ(in_window(new panel_widget(c.radius, fill, border, c.border_width), c.size),
              in_window(box, c.size));
  }
}

}  // namespace
