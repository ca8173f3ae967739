// The action list editor with 200 actions, each with its own icon. Run a Release build:
//   QT_QPA_PLATFORM=offscreen build/<release>/bench/ui/editor/penlark_ui_action_editor_bench
//
// Budgets:
// - BM_keystroke_in_form: one key typed into the name of the selected action (the entry is
//   renamed at once) followed by a full redraw of the list under 16 ms, one frame; the entry's
//   icon is not decoded again for an edit of another field.
// - Yardsticks in the same run: BM_list_redraw, the redraw alone, and BM_decode_icon, what one
//   icon decoding costs (what every keystroke would pay if the entry's icon were read again).

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <memory>
#include <vector>

#include "qt_bench_main.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/editor/action_edit_widget.h"
#include "ui/editor/actions_edit_widget.h"
#include "ui/icon_loader.h"

namespace {

constexpr int action_count = 200;

varnex::app_icon coloured_icon(int seed) {
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return varnex::app_icon(buffer.data().toBase64().toStdString(), "png");
}

std::vector<std::unique_ptr<varnex::text_action>> many_actions() {
  std::vector<std::unique_ptr<varnex::text_action>> actions;
  for (int i = 0; i < action_count; ++i) {
    varnex::text_action_info info;
    info.name = QStringLiteral("Action number %1").arg(i).toStdU16String();
    info.prompt = std::u16string(400, u'p');
    info.icon = i % 2 ? coloured_icon(i) : *varnex::ui::load_app_icon("spell-check-blue");
    actions.push_back(std::make_unique<varnex::text_action>(info));
  }
  return actions;
}

struct shown_editor {
  shown_editor() : actions(many_actions()), editor(actions) {
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    name = editor.form()->findChild<QLineEdit*>();
  }
  std::vector<std::unique_ptr<varnex::text_action>> actions;
  varnex::ui::actions_edit_widget editor;
  QLineEdit* name = nullptr;
};

void send_key(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

void BM_keystroke_in_form(benchmark::State& state) {
  shown_editor shown;
  bool typed = false;
  for (auto _ : state) {
    // Type and take back in turn, so the name keeps its length.
    if (typed)
      send_key(shown.name, Qt::Key_Backspace, QString());
    else
      send_key(shown.name, Qt::Key_A, QStringLiteral("a"));
    typed = !typed;
    shown.editor.list()->viewport()->repaint();
  }
}
BENCHMARK(BM_keystroke_in_form)->Unit(benchmark::kMillisecond);

void BM_list_redraw(benchmark::State& state) {
  shown_editor shown;
  for (auto _ : state)
    shown.editor.list()->viewport()->repaint();
}
BENCHMARK(BM_list_redraw)->Unit(benchmark::kMillisecond);

void BM_decode_icon(benchmark::State& state) {
  const varnex::app_icon icon = *varnex::ui::load_app_icon("spell-check-blue");
  for (auto _ : state)
    benchmark::DoNotOptimize(varnex::ui::load_icon(icon));
}
BENCHMARK(BM_decode_icon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  varnex::ui::ui_theme::theme_ = std::make_unique<varnex::ui::desktop::desktop_ui_theme>();
  QApplication::setStyle(varnex::ui::ui_theme::theme_->create_app_style().release());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  varnex::ui::ui_theme::theme_.reset();
  return 0;
}
