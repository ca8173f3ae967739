#include "ui/icon_loader.h"

#include "ui/deferred_icon_engine.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

namespace varnex::ui {

namespace {

QString image_path(const QString& name) {
  return QStringLiteral(":/images/") + name + ".svg";
}

}  // namespace

// The drawings are parsed when first drawn: most icons wait in menus and hidden panels.
QIcon load_icon(const QString& name) {
  return deferred_icon([path = image_path(name)] { return QIcon(path); });
}

QIcon load_icon(const app_icon& icon) {
  return deferred_icon([base64 = icon.base64(), format = icon.format()] {
    const QByteArray data = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    QIcon result;
    for (const int size : {16, 24, 32, 48}) {
      QBuffer buffer;
      buffer.setData(data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, QByteArray::fromStdString(format));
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
  QGuiApplication::setWindowIcon(
      deferred_icon([] { return QIcon(QStringLiteral(":/windows-icon/penlark.ico")); }));
}

}  // namespace varnex::ui
