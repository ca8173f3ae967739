#include "ui/editor/icon_select_widget.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QToolButton>
#include <optional>
#include <string>

#include "message_boxes.h"

namespace {

using varnex::app_icon;
using varnex::test::take_message_boxes;
using varnex::ui::icon_select_widget;

// An SVG drawing of the given size in pixels, padded with a comment to exactly `bytes`.
QByteArray svg_of_size(int width, int height, qsizetype bytes) {
  // The padding is what remains after head and tail: if those took 150 bytes, a request for 2000
  // would add 1850. The requested size must be at least their sum, or the result comes out longer
  // than asked.
  const QByteArray head =
      QStringLiteral(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
          "<rect width=\"%1\" height=\"%2\" fill=\"#007ACC\"/><!--")
          .arg(width)
          .arg(height)
          .toUtf8();
  const QByteArray tail = "--></svg>\n";
  return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
}

// Returns an empty array when Qt has no writer for the format, so a caller can check for that
// before using the bytes.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Reads the image using the format the icon itself names, so a wrong format or damaged data gives
// a null image, whose size fails the checks.
QImage decoded(const app_icon& icon) {
  QByteArray data = QByteArray::fromBase64(QByteArray::fromStdString(icon.base64()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer, QByteArray::fromStdString(icon.format())).read();
}

class icon_select_widget_test : public ::testing::Test {
 protected:
  icon_select_widget_test() {
    picker.changed.connect([this] { ++changes; });
    // Replaces the dialog: it checks what the picker asks for, counts the question and returns the
    // path the test has prepared.
    picker.set_file_picker([this](QWidget* parent, const QString& caption, const QString& filter) {
      EXPECT_EQ(parent, &picker);
      EXPECT_EQ(caption, "Select Icon");
      EXPECT_EQ(filter, "Images (*.svg *.png *.jpg *.ico)");
      ++asked;
      return answer;
    });
  }
  // Empties the collected boxes so that none left by a failed test is counted in the next one.
  ~icon_select_widget_test() override { take_message_boxes(); }

  // The file closes when the local QFile is destroyed on return, so the content is complete before
  // upload() hands over the path.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // Returns null if nothing matches, and callers use the result unchecked. The toolbar's overflow
  // button, which Qt creates under that object name, is excluded so that a search for an empty
  // tooltip finds the preview.
  QToolButton* button(const QString& tooltip) {
    for (auto* b : picker.findChildren<QToolButton*>())
      if (b->toolTip() == tooltip && b->objectName() != "qt_toolbar_ext_button") return b;
    return nullptr;
  }

  void upload(const QString& path) {
    // Has to be set before the click, because the picker asks for the path while the click is
    // handled.
    answer = path;
    button(QString::fromUtf8("Upload icon\u2026"))->click();
  }

  QTemporaryDir dir;
  icon_select_widget picker;
  QString answer;
  int asked = 0;
  int changes = 0;
};

TEST_F(icon_select_widget_test,
       small_files_are_kept_byte_for_byte_larger_ones_become_16_pixel_png) {
  // Exactly at the limit, so the file is kept; the next upload is one byte longer and is
  // converted.
  const QByteArray at_limit = svg_of_size(64, 32, 65536);
  upload(write("limit.svg", at_limit));
  ASSERT_TRUE(picker.icon());
  EXPECT_EQ(picker.icon()->format(), "svg");
  EXPECT_EQ(QByteArray::fromStdString(picker.icon()->base64()), at_limit.toBase64());
  EXPECT_EQ(changes, 1);

  upload(write("over.svg", svg_of_size(64, 32, 65537)));
  ASSERT_TRUE(picker.icon());
  EXPECT_EQ(picker.icon()->format(), "png");
  const QImage image = decoded(*picker.icon());
  // Scaled to fit 16 pixels with its proportions kept: 64 by 32 is divided by 4.
  EXPECT_EQ(image.size(), QSize(16, 8));
  EXPECT_EQ(changes, 2);

  // Drawings are rendered at the icon's size, not at the size they declare.
  const QByteArray vast = svg_of_size(200000, 200000, 2000);
  upload(write("vast.svg", vast));
  EXPECT_EQ(picker.icon(), app_icon(vast.toBase64().toStdString(), "svg"));
  // Over the byte limit, so this one really is rendered. At its declared size that would take 80
  // billion pixels; at a 2 to 1 ratio it becomes 16 by 8.
  upload(write("vast_large.svg", svg_of_size(400000, 200000, 70000)));
  ASSERT_TRUE(picker.icon());
  EXPECT_EQ(picker.icon()->format(), "png");
  EXPECT_EQ(decoded(*picker.icon()).size(), QSize(16, 8));
  EXPECT_TRUE(take_message_boxes().empty());
}

TEST_F(icon_select_widget_test, the_format_of_a_kept_file_is_its_suffix_in_lower_case) {
  // Wider than 16 pixels on purpose: only the byte count decides on conversion, so these small
  // files keep their bytes and their size.
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::red);
  struct row {
    const char* name;
    const char* encoding;
    const char* format;
  };
  // The two JPEG rows differ only in suffix and give "jpeg" and "jpg", so the format follows the
  // file name and not the encoding.
  for (const row& r : {row{"CAPS.PNG", "PNG", "png"}, row{"photo.jpeg", "JPEG", "jpeg"},
                       row{"photo.JPG", "JPEG", "jpg"}, row{"icon.ico", "ICO", "ico"}}) {
    SCOPED_TRACE(r.name);
    const QByteArray bytes = encoded(image, r.encoding);
    ASSERT_FALSE(bytes.isEmpty());
    upload(write(r.name, bytes));
    ASSERT_TRUE(picker.icon());
    EXPECT_EQ(picker.icon()->format(), r.format);
    EXPECT_EQ(QByteArray::fromStdString(picker.icon()->base64()), bytes.toBase64());
  }
  EXPECT_TRUE(take_message_boxes().empty());
}

// Nothing but svg, png, jpg and ico images is taken, whatever the name says; what is refused
// leaves the icon as it was.
TEST_F(icon_select_widget_test,
       undecodable_other_kinds_oversized_and_unreadable_files_are_refused) {
  // A recognisable icon that each refused upload below must leave exactly as it is.
  picker.set_icon(app_icon("AAAA", "png"));
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  // Longer than 65536 bytes, so this covers undecodable data on the path for files that need
  // conversion, while text.png covers the small ones.
  QByteArray large_garbage(100000, 'z');
  QFile big(dir.filePath("huge.png"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Resizing gives a file one byte over the limit without having to build its content in memory.
  ASSERT_TRUE(big.resize(icon_select_widget::max_file_size + 1));
  big.close();
  struct row {
    QString path;
    QString message;
  };
  const row rows[] = {
      {write("text.png", "not an image at all"), "Failed to load icon image data."},
      {write("large.svg", large_garbage), "Failed to load icon image data."},
      {write("picture.png", encoded(image, "BMP")), "Failed to load icon image data."},
      {big.fileName(), "Failed to read icon file: the file is larger than 4 MB."},
      {dir.filePath("missing.png"), "Failed to read icon file: No such file or directory"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path.toStdString());
    upload(r.path);
    // Taken once per row, so exactly one box must come from each refused upload.
    const auto boxes = take_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Icon Error");
    EXPECT_EQ(boxes[0].text, r.message);
    EXPECT_EQ(boxes[0].parent, &picker);
    EXPECT_EQ(picker.icon(), app_icon("AAAA", "png"));
  }
  // Neither set_icon() at the start nor any of the refusals may signal a change.
  EXPECT_EQ(changes, 0);
}

TEST_F(icon_select_widget_test, set_icon_is_silent_clear_and_a_cancelled_dialog_are_not) {
  QToolButton* clear = button("Clear icon");
  // The preview is the button without a tooltip.
  QToolButton* preview = button(QString());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_FALSE(preview->isEnabled());
  EXPECT_EQ(preview->size(), QSize(24, 24));

  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::green);
  picker.set_icon(app_icon(encoded(image, "PNG").toBase64().toStdString(), "png"));
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(clear->isEnabled());
  // The disabled preview shows the icon in full colour.
  const QImage shown = preview->icon()
                           .pixmap(QSize(16, 16), QIcon::Disabled)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  // Qt normally greys an icon drawn in disabled mode, so pure green here shows that the picker
  // supplies the colour image for that mode too.
  EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::green));

  // An empty path is what a cancelled dialog returns: the question is counted, but the icon stays
  // and no change is signalled.
  upload(QString());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(picker.icon());

  clear->click();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(picker.icon());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_TRUE(preview->icon().isNull());
}

}  // namespace
