#include "ui/icon_loader.h"

#include "resources/app_images.h"
#include "ui/deferred_icon_engine.h"
#include "ui/startup_preload.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace varnex::ui {

namespace {

QString image_path(const QString& name) {
  return QStringLiteral(":/images/") + name + ".svg";
}

// One embedded drawing, parsed for each size it is drawn at, as Qt's own SVG icon engine does,
// but not also twice more to check the file when the icon is made: the embedded drawings are
// all valid, and a missing one is an icon that draws nothing.
class svg_file_icon_engine : public QIconEngine {
 public:
  explicit svg_file_icon_engine(QString path) : path_(std::move(path)) {
    exists_ = QFile::exists(path_);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    QSize size = rect.size();
    if (painter->device()) size *= painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(size, mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap pm = pixmap(size, mode, state);
    return pm.isNull() ? QSize() : pm.size();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (!exists_) return QPixmap();
    const QString key = QStringLiteral("penlark_svg_%1_%2_%3_%4_%5")
                            .arg(path_)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(mode))
                            .arg(QGuiApplication::palette().cacheKey());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    QSvgRenderer renderer(path_);
    if (!renderer.isValid()) return pm;
    QSize actual = renderer.defaultSize();
    if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
    if (actual.isEmpty()) return pm;
    QImage image(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x00000000);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    pm = QPixmap::fromImage(image);
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
      if (!generated.isNull()) pm = generated;
    }
    QPixmapCache::insert(key, pm);
    return pm;
  }

  QString key() const override { return QStringLiteral("svg"); }
  bool isNull() override { return !exists_; }
  QIconEngine* clone() const override { return new svg_file_icon_engine(*this); }

 private:
  QString path_;
  bool exists_ = false;
};

// A compressed image of the build as an image of the words' format; a null image when the data
// does not hold the image. Touches nothing shared, so any thread may inflate.
QImage inflate_image(const resources::compressed_image& image, QImage::Format format) {
  auto* pixels =
      new QByteArray(qUncompress(image.compressed.data(), qsizetype(image.compressed.size())));
  const qsizetype side = image.side;
  if (pixels->size() != side * side * 4) {
    delete pixels;
    return QImage();
  }
  return QImage(
      reinterpret_cast<uchar*>(pixels->data()), int(side), int(side), side * 4, format,
      [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, pixels);
}

// The same as a pixmap, which keeps the image's format as it is.
QPixmap inflate(const resources::compressed_image& image, QImage::Format format) {
  return QPixmap::fromImage(inflate_image(image, format), Qt::NoFormatConversion);
}

// The window icon's sizes as the start-up thread inflated them, in the order of
// resources::window_icon(); empty once taken or dropped.
std::vector<QImage> window_icon_ahead;

// The sizes of the window icon that stay inflated while the icon is kept (keep_window_icon).
std::optional<std::map<int, QPixmap>> kept_window_icon;

// A size of the window icon to keep: the one inflated ahead, or else inflated now.
QPixmap inflate_window_icon(const resources::compressed_image& image) {
  // What the start-up thread inflates is the GUI thread's once that thread has ended.
  startup_preload::wait();
  const auto at = std::size_t(&image - resources::window_icon().data());
  if (at < window_icon_ahead.size() && !window_icon_ahead[at].isNull())
    return QPixmap::fromImage(std::exchange(window_icon_ahead[at], QImage()),
                              Qt::NoFormatConversion);
  return inflate(image, QImage::Format_ARGB32);
}

// The window icon. Each window hands every size of it to the window manager while the window is
// made, so the icon keeps nothing but the program's compressed data: a size is inflated when
// asked for, straight into the window manager's pixel format, and dropped once handed over
// (about 360 KB of pixels never stay in memory), unless the icon is kept.
class window_icon_engine : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const resources::compressed_image* image = closest(size);
    if (!image) return QPixmap();
    QPixmap whole;
    if (!kept_window_icon) {
      whole = inflate(*image, QImage::Format_ARGB32);
    } else if (const auto kept = kept_window_icon->find(image->side);
               kept != kept_window_icon->end()) {
      whole = kept->second;
    } else {
      whole = inflate_window_icon(*image);
      if (!whole.isNull()) kept_window_icon->emplace(image->side, whole);
    }
    // Never larger than asked, as Qt's own icons answer.
    if (image->side > size.width() || image->side > size.height())
      return whole.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return whole;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const resources::compressed_image* image = closest(size);
    return image ? QSize(image->side, image->side).boundedTo(size) : QSize();
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const resources::compressed_image& image : resources::window_icon())
      sizes.append(QSize(image.side, image.side));
    return sizes;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QIconEngine* clone() const override { return new window_icon_engine; }
  QString key() const override { return QStringLiteral("varnex-window-icon"); }

 private:
  // The size asked for, or else the smallest larger one, or else the largest.
  static const resources::compressed_image* closest(const QSize& size) {
    const std::span<const resources::compressed_image> images = resources::window_icon();
    if (images.empty()) return nullptr;
    const int wanted = std::max(size.width(), size.height());
    for (const resources::compressed_image& image : images)
      if (image.side >= wanted) return &image;
    return &images.back();
  }
};

QIcon window_icon() {
  return QIcon(new window_icon_engine);
}

}  // namespace

void inflate_window_icon_ahead() {
  std::vector<QImage> sizes;
  for (const resources::compressed_image& image : resources::window_icon())
    sizes.push_back(inflate_image(image, QImage::Format_ARGB32));
  window_icon_ahead = std::move(sizes);
}

void keep_window_icon(bool keep) {
  if (!keep) {
    kept_window_icon.reset();
    startup_preload::wait();
    window_icon_ahead.clear();
  } else if (!kept_window_icon) {
    kept_window_icon.emplace();
  }
}

// The drawings are parsed when first drawn: most icons wait in menus and hidden panels.
QIcon load_icon(const QString& name) {
  return deferred_icon([path = image_path(name)] { return QIcon(new svg_file_icon_engine(path)); });
}

QIcon load_icon(const app_icon& icon) {
  const auto data = [base64 = icon.base64()] {
    return QByteArray::fromBase64(QByteArray::fromStdString(base64));
  };
  const QByteArray format = QByteArray::fromStdString(icon.format()).toLower();
  const std::array sizes = {16, 24, 32, 48};
  // A drawing is drawn as Qt's SVG image reader draws it, but without loading the image plugins,
  // parsed once for all its sizes instead of once for each, and drawn only when first shown. To
  // tell a tool button that it has an icon, the start parses it once more and keeps only the
  // answer, not the parsed drawing of every action.
  if (format == "svg")
    return deferred_icon(
        [data, sizes] {
          QIcon result;
          QSvgRenderer renderer(data());
          if (!renderer.isValid()) return result;
          for (const int size : sizes) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            result.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
          }
          return result;
        },
        [data] { return QSvgRenderer(data()).isValid(); });
  return deferred_icon([data, sizes, format] {
    const QByteArray bytes = data();
    QIcon result;
    for (const int size : sizes) {
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, format);
      reader.setScaledSize(QSize(size, size));
      const QImage image = reader.read();
      if (!image.isNull()) result.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
    }
    return result;
  });
}

QPixmap load_png(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

QPixmap sign_in_image() {
  return inflate(resources::sign_in_image(), QImage::Format_ARGB32_Premultiplied);
}

std::optional<app_icon> load_app_icon(const QString& name) {
  QFile file(image_path(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return app_icon(file.readAll().toBase64().toStdString(), "svg");
}

void install_icon_theme() {
  QStringList paths = QIcon::themeSearchPaths();
  paths.removeAll(QStringLiteral(":/icons"));
  paths.prepend(QStringLiteral(":/icons"));
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QStringLiteral("varnex-theme"));
  // Qt looks at the fallback only behind a named theme: where the platform names none
  // (offscreen, plain X11), ours is the theme itself.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("varnex-theme"));
  QGuiApplication::setWindowIcon(window_icon());
}

}  // namespace varnex::ui
