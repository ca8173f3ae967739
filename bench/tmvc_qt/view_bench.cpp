// Benchmarks of the Qt text-edit binding, through a real widget under the offscreen platform.
// Run a Release build without sanitizers:
//   QT_QPA_PLATFORM=offscreen build/<release>/bench/tmvc_qt/penlark_tmvc_qt_view_bench
//
// Budgets:
// - after init() the widget is never reloaded whole: a keystroke (a typed character and its
//   Backspace, as key events to the view) at the end of a 100,000-line document costs at most
//   5x the same in a 100-line document (BM_keystroke_at_end, with and without the repaint);
// - loading a 10 MB document into a view (construction with init(), then the first layout and
//   paint) is measured and reported beside a bare QTextEdit::setPlainText of the same text
//   (BM_load_view, BM_load_bare_widget); loading into a view that already shows a text goes
//   through the document's change signals (BM_reload_through_document);
// - replacing all of 200,000 matches on one line shown in a view, then the repaint, takes at
//   most 2 s: the widget gets one erase and one insert for the line, not two edits a match
//   (BM_replace_all_one_line, also at 20,000 matches).
// For comparison, not budgets: a keystroke at the start of the text (BM_keystroke_at_start),
// where QTextEdit's own layout moves every later block, and the same edits made straight on a
// bare QTextEdit (BM_bare_widget_edit).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "qt_bench_main.h"
#include "sample_text.h"
#include "text/text_document.h"
#include "tmvc_qt/document_view.h"

namespace {

using varnex::text::text_document;
using view_type = tmvc::qt::document_view_impl;

// Made once per size: building 10 MB of text is not what is measured.
const std::u16string& text_of(std::size_t lines) {
  static std::map<std::size_t, std::u16string> cache;
  std::u16string& out = cache[lines];
  if (!out.empty() || lines == 0) return out;
  out = varnex::bench::sample_text(lines);
  return out;
}

// Lines for about 10 MB of UTF-8.
constexpr std::size_t ten_mb_lines = 10 * 1000 * 1000 / 50;

void send_key(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

struct shown_view {
  text_document doc;
  std::unique_ptr<view_type> view;

  explicit shown_view(std::size_t lines) {
    doc.set_plain_text(text_of(lines));
    doc.set_modified(false);
    view = std::make_unique<view_type>(&doc, &doc, &doc);
    view->resize(800, 600);
    view->show();
    QCoreApplication::processEvents();
  }
};

void keystroke_at_end(benchmark::State& state, bool repaint) {
  shown_view v(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t last = v.doc.lines_size() - 1;
  v.doc.set_pos_move_anchor({last, v.doc.line_size(last)});
  QCoreApplication::processEvents();
  for (auto _ : state) {
    send_key(v.view.get(), Qt::Key_A, "a");
    send_key(v.view.get(), Qt::Key_Backspace, {});
    if (repaint) QCoreApplication::processEvents();
  }
  state.SetLabel(repaint ? "key and Backspace, then the repaint" : "key and Backspace");
}

void BM_keystroke_at_end(benchmark::State& state) {
  keystroke_at_end(state, false);
}
BENCHMARK(BM_keystroke_at_end)->Arg(100)->Arg(100000);

void BM_keystroke_at_end_with_repaint(benchmark::State& state) {
  keystroke_at_end(state, true);
}
BENCHMARK(BM_keystroke_at_end_with_repaint)->Arg(100)->Arg(100000);

// The start of the text, where the widget's layout moves every later block.
void BM_keystroke_at_start(benchmark::State& state) {
  shown_view v(static_cast<std::size_t>(state.range(0)));
  v.doc.set_pos_move_anchor({0, 0});
  for (auto _ : state) {
    send_key(v.view.get(), Qt::Key_A, "a");
    send_key(v.view.get(), Qt::Key_Backspace, {});
  }
}
BENCHMARK(BM_keystroke_at_start)->Arg(100)->Arg(100000);

// The same edit made straight on a bare QTextEdit of the same text, through a text cursor:
// what the widget's own layout costs, without the document and the binding.
void BM_bare_widget_edit(benchmark::State& state) {
  QTextEdit edit;
  edit.setUndoRedoEnabled(false);
  edit.setPlainText(QString::fromStdU16String(text_of(static_cast<std::size_t>(state.range(0)))));
  edit.resize(800, 600);
  edit.show();
  QCoreApplication::processEvents();
  const bool at_start = state.range(1) != 0;
  const auto edit_once = [&] {
    QTextCursor c(edit.document());
    c.movePosition(at_start ? QTextCursor::Start : QTextCursor::End);
    c.insertText("a");
    c.deletePreviousChar();
  };
  edit_once();  // the first edit finishes the lazy layout of the text before it
  for (auto _ : state)
    edit_once();
  state.SetLabel(at_start ? "insert and delete at the start" : "insert and delete at the end");
}
BENCHMARK(BM_bare_widget_edit)
    ->Args({100, 0})
    ->Args({100000, 0})
    ->Args({100, 1})
    ->Args({100000, 1});

void BM_load_view(benchmark::State& state) {
  const std::u16string& text = text_of(ten_mb_lines);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<text_document>();
    doc->set_plain_text(text);
    state.ResumeTiming();
    auto view = std::make_unique<view_type>(doc.get(), doc.get(), doc.get());
    if (state.range(0)) {
      view->resize(800, 600);
      view->show();
      QCoreApplication::processEvents();
    }
    state.PauseTiming();
    view.reset();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) ? "10 MB: init, show, first layout and paint" : "10 MB: init");
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_load_view)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_load_bare_widget(benchmark::State& state) {
  const QString text = QString::fromStdU16String(text_of(ten_mb_lines));
  for (auto _ : state) {
    auto edit = std::make_unique<QTextEdit>();
    edit->setUndoRedoEnabled(false);
    edit->setPlainText(text);
    edit->resize(800, 600);
    edit->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    edit.reset();
    state.ResumeTiming();
  }
  state.SetLabel("10 MB: QTextEdit::setPlainText, show, first layout and paint");
}
BENCHMARK(BM_load_bare_widget)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_reload_through_document(benchmark::State& state) {
  shown_view v(100);
  const std::u16string& text = text_of(ten_mb_lines);
  for (auto _ : state) {
    v.doc.set_plain_text(text);
    QCoreApplication::processEvents();
    state.PauseTiming();
    v.doc.set_plain_text(text_of(100));
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel("10 MB into a shown view through the document's signals");
}
BENCHMARK(BM_reload_through_document)->Unit(benchmark::kMillisecond)->Iterations(3);

// `matches` times "needle, " on one line, shown in a view, with the search for it set.
void BM_replace_all_one_line(benchmark::State& state) {
  std::u16string line;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    line += u"needle, ";
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<text_document>();
    doc->set_plain_text(line);
    auto view = std::make_unique<view_type>(doc.get(), doc.get(), doc.get());
    view->resize(800, 600);
    view->show();
    QCoreApplication::processEvents();
    doc->find(u"needle", {2, 0});
    state.ResumeTiming();
    doc->replace_all(u"pin");
    QCoreApplication::processEvents();
    state.PauseTiming();
    view.reset();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetLabel("replace all, then the repaint");
}
BENCHMARK(BM_replace_all_one_line)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
