// Icons: what the program's first menu show pays for its icons. Run a Release build:
//   QT_QPA_PLATFORM=offscreen build/<release>/bench/ui/penlark_ui_icon_bench
//
// Budgets:
// - BM_render_every_icon: each icon of the program made by name and rendered once at 16 and at
//   24 px (about 60 icons, cold: a new icon engine each time) under 20 ms in all, so a first
//   menu or toolbar show, which needs a handful of them, pays a few milliseconds at most.
// - BM_text_action_icon/png:0: a text action's SVG icon read at its four sizes under 1 ms (a menu
//   of twenty text actions stays under 20 ms); /png:1, the worst case, a full-colour 256 px PNG,
//   which is decoded whole for each size, under 5 ms.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QPixmap>

#include "qt_bench_main.h"
#include "ui/icon_loader.h"

namespace {

QStringList icon_names() {
  QStringList names;
  QDirIterator it(":/images");
  while (it.hasNext()) {
    const QString file = it.next();
    if (file.endsWith(".svg")) names << QFileInfo(file).completeBaseName();
  }
  return names;
}

void BM_render_every_icon(benchmark::State& state) {
  const QStringList names = icon_names();
  for (auto _ : state) {
    for (const QString& name : names) {
      const QIcon icon = varnex::ui::load_icon(name);
      benchmark::DoNotOptimize(icon.pixmap(16, 16));
      benchmark::DoNotOptimize(icon.pixmap(24, 24));
    }
  }
  state.counters["icons"] = double(names.size());
}
BENCHMARK(BM_render_every_icon)->Unit(benchmark::kMillisecond);

varnex::app_icon png_icon() {
  // The largest PNG a text action is likely to carry: a full-colour picture of 256 px.
  QImage image(256, 256, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgba(x, y, x ^ y, 255));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return varnex::app_icon(buffer.data().toBase64().toStdString(), "png");
}

void BM_text_action_icon(benchmark::State& state) {
  const varnex::app_icon icon =
      state.range(0) == 0 ? *varnex::ui::load_app_icon("spell-check-blue") : png_icon();
  for (auto _ : state)
    benchmark::DoNotOptimize(varnex::ui::load_icon(icon));
}
BENCHMARK(BM_text_action_icon)->ArgName("png")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
