// Build tool: renders the application icon set from the one SVG drawing of the application icon.
// Usage: penlark_app_icon_tool <app-icon.svg> <output folder>
// Writes icon-colored.png (700 px), icon-colored-128.png (the sign-in window's),
// icon-colored-<n>.png and app-icon-blue-<n>.png for n in 16, 22, 24, 32, 48, and penlark.ico
// holding 16, 24, 32, 48, 64, 128 and 256 px.

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

QImage render(QSvgRenderer& svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, size, size));
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The blue set: the drawing's lightness laid over the product blue, dark parts blue and light
// parts white, keeping the shape's alpha.
QImage tint_blue(const QImage& source) {
  const QColor blue(0x00, 0x7a, 0xcc);
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = line[x];
      const double light = qGray(px) / 255.0;
      const double t = light < 0.6 ? 0.0 : (light - 0.6) / 0.4;
      const auto mix = [t](int c) { return int(c + (255 - c) * t + 0.5); };
      line[x] = qRgba(mix(blue.red()), mix(blue.green()), mix(blue.blue()), qAlpha(px));
    }
  }
  return image;
}

bool save_png(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// Qt's ICO writer stores one image per file; the images it writes are joined into one icon
// file: a 6-byte header, a 16-byte directory entry per image, then the images' data.
bool save_ico(const std::vector<QImage>& images, const QString& path) {
  std::vector<QByteArray> entries;
  std::vector<QByteArray> datas;
  for (const QImage& image : images) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image)) {
      std::fprintf(stderr, "cannot write an ICO image: %s\n", qPrintable(writer.errorString()));
      return false;
    }
    const QByteArray single = buffer.data();
    if (single.size() < 22 || qFromLittleEndian<quint16>(single.constData() + 4) != 1) return false;
    const quint32 offset = qFromLittleEndian<quint32>(single.constData() + 18);
    const quint32 size = qFromLittleEndian<quint32>(single.constData() + 14);
    if (offset + size > quint32(single.size())) return false;
    entries.push_back(single.mid(6, 16));
    datas.push_back(single.mid(offset, size));
  }
  QByteArray out(6, '\0');
  qToLittleEndian<quint16>(0, out.data());
  qToLittleEndian<quint16>(1, out.data() + 2);
  qToLittleEndian<quint16>(quint16(images.size()), out.data() + 4);
  quint32 offset = 6 + 16 * quint32(images.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    QByteArray entry = entries[i];
    qToLittleEndian<quint32>(offset, entry.data() + 12);
    out += entry;
    offset += quint32(datas[i].size());
  }
  for (const QByteArray& data : datas)
    out += data;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <app-icon.svg> <output folder>\n", argv[0]);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  if (!QDir().mkpath(out.path())) return 1;

  bool ok = save_png(render(svg, 700), out.filePath("icon-colored.png"));
  ok = save_png(render(svg, 128), out.filePath("icon-colored-128.png")) && ok;
  for (const int size : {16, 22, 24, 32, 48}) {
    const QImage image = render(svg, size);
    ok = save_png(image, out.filePath(QString("icon-colored-%1.png").arg(size))) && ok;
    ok = save_png(tint_blue(image), out.filePath(QString("app-icon-blue-%1.png").arg(size))) && ok;
  }
  std::vector<QImage> ico;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    ico.push_back(render(svg, size));
  ok = save_ico(ico, out.filePath("penlark.ico")) && ok;
  return ok ? 0 : 1;
}
