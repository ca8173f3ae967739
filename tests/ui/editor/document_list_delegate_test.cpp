/*
 * Checks the painting, sizes and name editor of document list rows by drawing single rows into an
 * image and reading the pixels back. Hover and press states are set directly on the view's
 * delegate as row numbers, where -1 matches no row. Backgrounds and buttons are compared with
 * exact colours or a reference drawing, while text is located by its dark pixels. The delegate
 * keeps its state between calls, so the order of assignments inside a test matters.
 */
#include "ui/editor/document_list_delegate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>
#include <QStyleOptionToolButton>
#include <QStyleOptionViewItem>
#include <memory>
#include <optional>

#include "ui/editor/cloud_document_list_view.h"
#include "ui/icon_loader.h"

namespace {

using varnex::ui::cloud_document_list_view;
using varnex::ui::document_list_delegate;

constexpr QRect row_rect(0, 0, 300, 36);
const QColor text_color(Qt::black);

// Mid grey splits dark text from the light row colours. The magenta that paint() starts from has a
// qGray of 127 and would count as text, so measuring text relies on the delegate covering the
// whole row.
bool is_text_pixel(QRgb p) {
  return qGray(p) < 128;
}

// Rows painted by the view's own delegate into an image of one row.
class document_list_delegate_test : public testing::Test {
 protected:
  void SetUp() override {
    names.setStringList({"Report", QString(100, 'W')});
    view.setModel(&names);
  }

  document_list_delegate& delegate() { return *view.delegate(); }

  QImage paint(int row, bool selected = false) {
    QImage image(row_rect.size(), QImage::Format_ARGB32);
    // A colour that the rows don't use, so a pixel the delegate leaves unpainted shows up in the
    // comparisons.
    image.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = row_rect;
    option.font = font;
    option.palette.setColor(QPalette::Text, text_color);
    option.state = QStyle::State_Enabled;
    if (selected) option.state |= QStyle::State_Selected;
    QPainter painter(&image);
    delegate().paint(&painter, option, names.index(row));
    return image;
  }

  // The image with the square cut out, to compare what lies outside it.
  static QImage without(QImage image, const QRect& square) {
    // The temporary painter ends with this statement, before the image is returned.
    QPainter(&image).fillRect(square, Qt::magenta);
    return image;
  }

  QFont font = [] {
    QFont f("DejaVu Sans");
    f.setPixelSize(12);
    return f;
  }();
  QStringListModel names;
  cloud_document_list_view view;
};

TEST_F(document_list_delegate_test, button_squares_of_a_row) {
  // The squares are 20 pixels wide with 4 between them and 8 to the right edge: 272 to 291 leaves
  // 292 to 299 free. In a row of 36 they start at (36 - 20) / 2 = 8.
  const auto squares = document_list_delegate::button_rects(row_rect);
  const struct {
    int button;
    int left, right;
  } cases[] = {{document_list_delegate::delete_button, 272, 291},
               {document_list_delegate::download_button, 248, 267},
               {document_list_delegate::edit_button, 224, 243}};
  for (const auto& c : cases) {
    const QRect& r = squares[static_cast<std::size_t>(c.button)];
    EXPECT_EQ(r.left(), c.left) << c.button;
    EXPECT_EQ(r.right(), c.right) << c.button;
    EXPECT_EQ(r.top(), 8) << c.button;
    EXPECT_EQ(r.bottom(), 27) << c.button;
  }
  // An odd height centres on the upper pixel, as integer division does.
  EXPECT_EQ(document_list_delegate::button_rects(QRect(0, 100, 300, 37))[2].top(), 108);
}

TEST_F(document_list_delegate_test, backgrounds_of_ordinary_selected_and_hovered_rows) {
  const QImage ordinary = paint(0);
  EXPECT_EQ(QColor(ordinary.pixel(1, 1)), QColor("#ffffff"));
  EXPECT_EQ(QColor(ordinary.pixel(299, 35)), QColor("#ffffff"));

  const QImage selected = paint(0, true);
  // The selection bar is three pixels wide, 0 to 2, and runs the full height; pixel 3 already has
  // the row's fill.
  for (int x = 0; x < 3; ++x)
    for (int y : {0, 18, 35})
      EXPECT_EQ(QColor(selected.pixel(x, y)), QColor("#4a90e2")) << x << "," << y;
  EXPECT_EQ(QColor(selected.pixel(3, 18)), QColor("#dcebff"));
  EXPECT_EQ(QColor(selected.pixel(299, 0)), QColor("#dcebff"));
  // Another row's hover changes nothing here.
  delegate().hovered_row = 1;
  EXPECT_EQ(paint(0), ordinary);

  delegate().hovered_row = 0;
  const QImage hovered = paint(0);
  EXPECT_EQ(QColor(hovered.pixel(1, 1)), QColor("#f3f7ff"));
  EXPECT_EQ(QColor(hovered.pixel(245, 18)), QColor("#f3f7ff"));  // between two squares
  // Each square holds its icon, and the icons differ.
  const auto squares = document_list_delegate::button_rects(row_rect);
  for (const QRect& s : squares) {
    bool drawn = false;
    for (int x = s.left(); x <= s.right(); ++x)
      for (int y = s.top(); y <= s.bottom(); ++y)
        drawn = drawn || QColor(hovered.pixel(x, y)) != QColor("#f3f7ff");
    EXPECT_TRUE(drawn) << s.left();
  }
  EXPECT_NE(hovered.copy(squares[0]), hovered.copy(squares[2]));
  // The hovered row shows its buttons also when it is selected.
  const QImage hovered_selected = paint(0, true);
  EXPECT_EQ(QColor(hovered_selected.pixel(1, 18)), QColor("#4a90e2"));
  EXPECT_EQ(QColor(hovered_selected.pixel(10, 1)), QColor("#dcebff"));
  EXPECT_NE(hovered_selected.copy(squares[1]), selected.copy(squares[1]));
}

// Hovered, hovered and pressed, and pressed alone each draw the application style's tool
// button panel under the icon; nothing else on the row changes.
TEST_F(document_list_delegate_test, a_hovered_or_pressed_button_is_a_tool_button_panel) {
  const auto squares = document_list_delegate::button_rects(row_rect);
  const QRect square = squares[document_list_delegate::download_button];
  delegate().hovered_row = 0;
  const QImage plain = paint(0);

  // Builds the expected square by hand: the hover colour, the style's panel if a state is given,
  // then the icon. The icon goes on last, 2 pixels in, since (20 - 16) / 2 = 2.
  const auto reference = [&](std::optional<QStyle::State> state) {
    QImage image = plain.copy(square);
    image.fill(QColor("#f3f7ff"));
    QPainter painter(&image);
    if (state) {
      QStyleOptionToolButton panel;
      panel.rect = QRect(QPoint(0, 0), square.size());
      panel.features = QStyleOptionToolButton::None;
      panel.state = *state;
      QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, &painter, nullptr);
    }
    varnex::ui::load_icon("document-download-16")
        .paint(&painter, QRect(2, 2, 16, 16), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    return image;
  };

  const struct {
    const char* what;
    bool hovered, pressed;
    QStyle::State state;
  } cases[] = {
      {"hovered", true, false, QStyle::State_Enabled | QStyle::State_MouseOver},
      {"hovered and pressed", true, true,
       QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken},
      {"pressed", false, true, QStyle::State_Enabled | QStyle::State_Sunken},
  };
  // Entry 0 is the plain square and entries 1 to 3 follow the order of cases, which the
  // comparisons after the loop rely on.
  std::vector<QImage> looks{plain.copy(square)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot 1 is the download button's, and row 0 is the one painted; -1 matches no row.
    delegate().hovered_button_rows[1] = c.hovered ? 0 : -1;
    delegate().pressed_button_rows[1] = c.pressed ? 0 : -1;
    const QImage image = paint(0);
    EXPECT_EQ(image.copy(square), reference(c.state));
    EXPECT_EQ(without(image, square), without(plain, square));
    looks.push_back(image.copy(square));
  }
  EXPECT_EQ(plain.copy(square), reference(std::nullopt));
  EXPECT_NE(looks[0], looks[1]);
  EXPECT_NE(looks[1], looks[2]);
  EXPECT_NE(looks[1], looks[3]);
  // Another row's state draws nothing here.
  delegate().hovered_button_rows = {-1, 5, -1};
  delegate().pressed_button_rows = {-1, 5, -1};
  EXPECT_EQ(paint(0), plain);
}

// The name is cut 72 pixels earlier on the hovered row, clear of the buttons.
TEST_F(document_list_delegate_test, a_long_name_is_elided_before_the_buttons) {
  // Icons have dark pixels that would be taken for text, so they are emptied; the space for the
  // buttons is still kept free.
  delegate().edit_icon = delegate().download_icon = delegate().delete_icon = QIcon();
  const auto text_span = [](const QImage& image) {
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (is_text_pixel(image.pixel(x, y))) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return std::pair(first, last);
  };
  const auto [first, last] = text_span(paint(1));
  // The name may use pixels 12 to 291. The lower bound of 280 makes sure that it is not cut much
  // too early.
  EXPECT_GE(first, 12);
  EXPECT_LE(last, 291);
  EXPECT_GT(last, 280);
  delegate().hovered_row = 1;
  const auto [hovered_first, hovered_last] = text_span(paint(1));
  EXPECT_EQ(hovered_first, first);
  // 291 - 72 = 219, which leaves 4 pixels before the edit button at 224.
  EXPECT_LE(hovered_last, 219);
  EXPECT_GT(hovered_last, 205);
  // Markup in a name is drawn as its characters.
  names.setStringList({"Doc", "<b>Doc</b>"});
  delegate().hovered_row = -1;
  // Read as markup, the second name would come out about as wide as plain "Doc"; its tags drawn as
  // characters add more than 30 pixels.
  EXPECT_GT(text_span(paint(1)).second, text_span(paint(0)).second + 30);
  names.setStringList({"Report", QString(100, 'W')});
  // A short name is not cut on either.
  delegate().hovered_row = 0;
  const QImage short_hovered = paint(0);
  delegate().hovered_row = -1;
  EXPECT_EQ(text_span(short_hovered), text_span(paint(0)));
}

TEST_F(document_list_delegate_test, rows_are_at_least_the_font_height_and_16) {
  for (int pixels : {8, 11, 14, 30}) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    QStyleOptionViewItem option;
    option.font = f;
    option.rect = row_rect;
    // The qualified call goes past the override to Qt's own hint, which is the lower limit: with a
    // font height of 14 the row is 30 high, or more if Qt asks for more.
    const QSize base = static_cast<QStyledItemDelegate&>(delegate())
                           .QStyledItemDelegate::sizeHint(option, names.index(0));
    const QSize hint = delegate().sizeHint(option, names.index(0));
    EXPECT_EQ(hint.height(), std::max(base.height(), QFontMetrics(f).height() + 16)) << pixels;
    EXPECT_EQ(hint.width(), base.width()) << pixels;
  }
}

TEST_F(document_list_delegate_test, the_name_editor_is_frameless_on_the_row_colour) {
  QStyleOptionViewItem option;
  option.rect = QRect(0, 36, 300, 36);
  option.font = font;
  const struct {
    bool selected;
    const char* colour;
  } cases[] = {{false, "#ffffff"}, {true, "#dcebff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    // The colour follows the view's selection; option.state is left alone here. Clearing first
    // keeps one case from leaking into the next.
    view.selectionModel()->clearSelection();
    if (c.selected) view.selectionModel()->select(names.index(1), QItemSelectionModel::Select);
    // The viewport is the parent, but the unique_ptr deletes the editor first, which also takes it
    // off the parent's list of children.
    std::unique_ptr<QWidget> editor(
        delegate().createEditor(view.viewport(), option, names.index(1)));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->hasFrame());
    EXPECT_EQ(line->styleSheet(),
              QString("QLineEdit { background: %1; border: none; }").arg(c.colour));
    delegate().updateEditorGeometry(line, option, names.index(1));
    // Both corners are inclusive: the editor covers 12 to 219, the span a name has on a hovered
    // row, so it stays clear of the buttons.
    EXPECT_EQ(line->geometry(), QRect(QPoint(12, 36), QPoint(219, 71)));
  }
}

}  // namespace
