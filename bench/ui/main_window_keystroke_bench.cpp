// A keystroke in the program's main window, as the program builds it against the in-memory
// cloud (offscreen): a 100,000-line file document open and shown, both docks (the cloud
// documents and the chat) shown, the caret at the top. Each keystroke (a typed character, then
// its Backspace) is posted to the editor as a key press and release and timed through the
// event loop until the editor has repainted and the events it caused have run. Run a Release
// build:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/ui/penlark_ui_main_window_keystroke_bench
//
// Budget: a keystroke under 4 ms, the median ("median_ms") and the worst of the run
// ("worst_ms"). Yardstick in the same run, not a budget: the same keystrokes in a bare shown
// QPlainTextEdit holding the same text (BM_keystroke_bare_editor); "ratio" is the medians'.
//
// Measured (Release, 15 cores shared with other builds): median 0.15-0.17 ms, worst
// 0.26-0.58 ms; the bare editor's median 0.14-0.21 ms (0.42 ms against 0.14 ms before the
// text-action tool bar stopped being laid out again on every keystroke).
// Later: median 1.7-2.6 ms, worst 5.9-6.1 ms while the view placed its shown lines on every
// keystroke; then median 0.14 ms against the bare editor's 0.13 ms, worst 0.19 ms.
//
// Typing on one long line (BM_long_line_*): the same keystrokes at the end of a file of one
// line of 30,000 and of 300,000 characters, against the bare editor with the same line.
// Budget on the 30,000-character line: at most 2x the bare editor ("ratio") and under 16 ms.
// The 300,000-character line has no budget of its own: Qt's layout of the line bounds both.
// Measured: 7.7-8.3 ms against the bare editor's 9.7-10.6 ms on 30,000 characters; 67-82 ms
// against 68-116 ms on 300,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "event_wait.h"
#include "private_settings.h"
#include "sample_text.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/desktop/main_window.h"
#include "ui/editor/text_document_view.h"
#include "ui/qt_string_converter.h"

namespace {

using namespace varnex;

constexpr std::size_t lines = 100000;

ui::desktop::desktop_application& app() {
  return *static_cast<ui::desktop::desktop_application*>(QCoreApplication::instance());
}

// Counts the paints of the editor's viewport.
class paint_counter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One keystroke through the event loop: posted, then the loop runs until the viewport has
// painted and what was posted meanwhile has run. Milliseconds.
double keystroke(QPlainTextEdit& editor, paint_counter& counter, int key, const QString& text) {
  const int before = counter.paints;
  QElapsedTimer timer;
  timer.start();
  QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(&editor,
                              new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
  QDeadlineTimer deadline(5000);
  while (counter.paints == before && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  if (counter.paints == before) std::fprintf(stderr, "no repaint after a keystroke\n");
  return ms;
}

// Two keystrokes an iteration, a character at the caret (put at the top or at the end) and its
// Backspace; reports the budget's counters and returns the median.
double type_at(benchmark::State& state, QPlainTextEdit& editor,
               QTextCursor::MoveOperation where = QTextCursor::Start) {
  paint_counter counter;
  editor.viewport()->installEventFilter(&counter);
  editor.setFocus();
  // Through a key, as the program's editor takes its caret from its text model.
  const int key = where == QTextCursor::Start ? Qt::Key_Home : Qt::Key_End;
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QCoreApplication::sendEvent(&editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QCoreApplication::sendEvent(&editor, &release);
  QCoreApplication::processEvents();
  const auto pair = [&](std::vector<double>* out) {
    const double typed = keystroke(editor, counter, Qt::Key_X, QStringLiteral("x"));
    const double erased = keystroke(editor, counter, Qt::Key_Backspace, QString());
    if (out) {
      out->push_back(typed);
      out->push_back(erased);
    }
    return typed + erased;
  };
  // The first paints of the shown lines' glyphs are not timed.
  keystroke(editor, counter, Qt::Key_X, QStringLiteral("x"));
  const QString block = editor.textCursor().block().text();
  const bool typed = where == QTextCursor::Start ? block.startsWith(QLatin1Char('x'))
                                                 : block.endsWith(QLatin1Char('x'));
  keystroke(editor, counter, Qt::Key_Backspace, QString());
  if (!typed) {
    state.SkipWithError("the keystrokes did not reach the text");
    return 0;
  }
  for (int i = 0; i < 2; ++i)
    pair(nullptr);
  std::vector<double> ms;
  for (auto _ : state)
    state.SetIterationTime(pair(&ms) / 1000);
  editor.viewport()->removeEventFilter(&counter);
  const double mid = ms.empty() ? 0 : median(ms);
  state.counters["median_ms"] = mid;
  state.counters["worst_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  return mid;
}

double bare_median_ms = 0;

void BM_keystroke_bare_editor(benchmark::State& state) {
  QPlainTextEdit editor;
  editor.setPlainText(QString::fromStdU16String(bench::sample_text(lines)));
  editor.resize(1000, 600);
  editor.show();
  test::process_events_until([&] { return editor.isVisible(); });
  QCoreApplication::processEvents();
  bare_median_ms = type_at(state, editor);
}

// Writes the text to a file, opens it in the main window with both docks shown and returns its
// shown view, or null after reporting why not.
ui::text_document_view* open_in_main_window(benchmark::State& state, const QTemporaryDir& dir,
                                            const std::u16string& text) {
  if (!test::process_events_until([] { return app().window() && app().window()->isVisible(); })) {
    state.SkipWithError("no main window");
    return nullptr;
  }
  ui::desktop::main_window& window = *app().window();
  static int files = 0;
  const QString path = dir.filePath(QStringLiteral("text-%1.txt").arg(++files));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    state.SkipWithError("cannot write the document");
    return nullptr;
  }
  const QString content = QString::fromStdU16String(text);
  file.write(content.toUtf8());
  file.close();
  app().open_file(std::filesystem::path(path.toStdU16String()));

  ui::text_document_view* view = nullptr;
  const bool shown = test::process_events_until(
      [&] {
        for (auto* v : window.findChildren<ui::text_document_view*>())
          if (v->isVisible() && v->document()->characterCount() == content.size() + 1) view = v;
        return view != nullptr;
      },
      30000);
  if (!shown) {
    state.SkipWithError("the document was not shown");
    return nullptr;
  }
  int docks = 0;
  for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
    dock->show();
    docks += dock->isVisible() ? 1 : 0;
  }
  if (docks < 2) {
    state.SkipWithError("the docks are not shown");
    return nullptr;
  }
  state.counters["docks_shown"] = docks;
  QCoreApplication::processEvents();
  return view;
}

void BM_keystroke_main_window(benchmark::State& state) {
  const QTemporaryDir dir;
  ui::text_document_view* view = open_in_main_window(state, dir, bench::sample_text(lines));
  if (!view) return;
  const double mid = type_at(state, *view);
  if (bare_median_ms > 0) state.counters["ratio"] = mid / bare_median_ms;
}

// One line of words, as long as asked.
std::u16string long_line(std::size_t length) {
  std::u16string text = bench::sample_text(length / 50 + 1);
  std::replace(text.begin(), text.end(), u'\n', u' ');
  text.resize(length);
  return text;
}

double bare_long_line_ms[2] = {0, 0};

int long_line_case(std::int64_t length) { return length > 100000 ? 1 : 0; }

void BM_long_line_bare_editor(benchmark::State& state) {
  QPlainTextEdit editor;
  editor.setPlainText(QString::fromStdU16String(long_line(state.range(0))));
  editor.resize(1000, 600);
  editor.show();
  test::process_events_until([&] { return editor.isVisible(); });
  QCoreApplication::processEvents();
  bare_long_line_ms[long_line_case(state.range(0))] = type_at(state, editor, QTextCursor::End);
}

void BM_long_line_main_window(benchmark::State& state) {
  const QTemporaryDir dir;
  ui::text_document_view* view = open_in_main_window(state, dir, long_line(state.range(0)));
  if (!view) return;
  const double mid = type_at(state, *view, QTextCursor::End);
  const double bare = bare_long_line_ms[long_line_case(state.range(0))];
  if (bare > 0) state.counters["ratio"] = mid / bare;
}

}  // namespace

BENCHMARK(BM_keystroke_bare_editor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(BM_keystroke_main_window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(BM_long_line_bare_editor)
    ->Arg(30000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(BM_long_line_main_window)
    ->Arg(30000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Inside the desktop application as the program builds it, against the in-memory cloud, with
// the settings stores and the local data in temporary folders.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const test::private_settings settings;
  qputenv("XDG_DATA_HOME", (settings.path() + "/data").toUtf8());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qt_string_converter converter;
  ui::ui_theme::theme_ = std::make_unique<ui::desktop::desktop_ui_theme>();
  {
    ui::desktop::desktop_application application(argc, argv);
    ui::desktop::desktop_application_config config;
    config.set_fake_cloud(true);
    application.set_config(config);
    QApplication::setStyle(ui::ui_theme::theme_->create_app_style().release());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  ui::ui_theme::theme_.reset();
  return 0;
}
