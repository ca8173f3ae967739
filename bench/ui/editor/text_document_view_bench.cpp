// Benchmarks of the editor view, shown under the offscreen platform, against a bare shown
// QPlainTextEdit holding the same text in the same run. Run a Release build:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/ui/editor/penlark_ui_editor_view_bench
//
// Budgets (one keystroke is a typed character or its Backspace, each followed by the repaint):
// - a keystroke at the top of a 100,000-line document costs at most 2x the bare widget's
//   (BM_keystroke_at_top_bare) and under 2 ms (BM_keystroke_at_top_view);
// - the same with 999 find matches, under 8 ms (BM_keystroke_at_top_with_matches; those on
//   the shown lines are highlighted);
// - a pointer move across a rewrite result of 5,000 pieces (finding the rewrite under it),
//   under 1 ms a move (BM_pointer_sweep_over_rewrites);
// - Accept all on 5,000 pieces, one rebuild of the highlights, under 100 ms
//   (BM_accept_all_rewrites; the "text_changed" counter is the number of rebuilds asked for).
//   For comparison, not a budget: the same on the document with no view
//   (BM_accept_all_rewrites_no_view), the part that the view does not add.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <memory>
#include <string>
#include <vector>

#include "qt_bench_main.h"
#include "sample_text.h"
#include "text/rewrite_action_result.h"
#include "text/text_document.h"
#include "ui/editor/text_document_view.h"

namespace {

using varnex::text::rewrite_action_result;
using varnex::text::text_document;
using varnex::ui::text_document_view;

constexpr std::size_t lines = 100000;

const std::u16string& long_text() {
  static const std::u16string text = varnex::bench::sample_text(lines);
  return text;
}

// The long text with the word "zq" opening 999 lines spread over it, the first on screen.
const std::u16string& text_with_matches() {
  static const std::u16string text = [] {
    std::u16string out;
    const std::u16string& base = long_text();
    std::size_t line = 0;
    int marked = 0;
    out.reserve(base.size() + 4000);
    for (std::size_t i = 0; i < base.size(); ++i) {
      if (i == 0 || base[i - 1] == u'\n') {
        if (line % 100 == 5 && marked < 999) {
          out += u"zq ";
          ++marked;
        }
        ++line;
      }
      out += base[i];
    }
    return out;
  }();
  return text;
}

void send_key(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

// Two keystrokes an iteration: a character at the top and its Backspace, each repainted.
void type_and_erase(benchmark::State& state, QWidget* target) {
  for (auto _ : state) {
    send_key(target, Qt::Key_A, "a");
    QCoreApplication::processEvents();
    send_key(target, Qt::Key_Backspace, QString());
    QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["per_keystroke"] = benchmark::Counter(
      double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct shown_view {
  text_document doc;
  std::unique_ptr<text_document_view> view;

  explicit shown_view(const std::u16string& text) {
    doc.set_plain_text(text);
    doc.set_modified(false);
    view = std::make_unique<text_document_view>(doc);
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
  }
};

void BM_keystroke_at_top_bare(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.setPlainText(QString::fromStdU16String(long_text()));
  edit.resize(1000, 700);
  edit.show();
  edit.moveCursor(QTextCursor::Start);
  QCoreApplication::processEvents();
  type_and_erase(state, &edit);
}
BENCHMARK(BM_keystroke_at_top_bare)->Unit(benchmark::kMicrosecond);

void BM_keystroke_at_top_view(benchmark::State& state) {
  shown_view v(long_text());
  v.doc.set_pos_move_anchor({0, 0});
  QCoreApplication::processEvents();
  type_and_erase(state, v.view.get());
}
BENCHMARK(BM_keystroke_at_top_view)->Unit(benchmark::kMicrosecond);

void BM_keystroke_at_top_with_matches(benchmark::State& state) {
  shown_view v(text_with_matches());
  v.doc.find(u"zq", {});
  v.view->update_extra_selections();
  v.doc.set_pos_move_anchor({0, 0});
  QCoreApplication::processEvents();
  if (v.doc.find_results().size() != 999) state.SkipWithError("expected 999 matches");
  type_and_erase(state, v.view.get());
  // Only the matches on the shown lines are highlighted.
  state.counters["highlighted"] = double(v.view->extraSelections().size());
}
BENCHMARK(BM_keystroke_at_top_with_matches)->Unit(benchmark::kMicrosecond);

// 5,000 one-word rewrites over 500 lines of ten words.
struct rewritten_view {
  text_document doc;
  std::unique_ptr<text_document_view> view;

  rewritten_view() {
    std::u16string text;
    for (int line = 0; line < 500; ++line) {
      for (int w = 0; w < 10; ++w)
        text += w ? u" word" : u"word";
      text += u"\n";
    }
    doc.set_plain_text(text);
    view = std::make_unique<text_document_view>(doc);
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
  }

  rewrite_action_result* add_result() {
    auto result = std::make_unique<rewrite_action_result>(&doc, tmvc::range{{0, 0}, {500, 0}},
                                                          std::u16string());
    for (std::uint64_t line = 0; line < 500; ++line)
      for (std::uint64_t w = 0; w < 10; ++w)
        result->add_rewrite({{line, w * 5}, {line, w * 5 + 4}}, u"term", u"word");
    rewrite_action_result* raw = result.get();
    doc.add_popup(std::move(result));
    return raw;
  }
};

void BM_pointer_sweep_over_rewrites(benchmark::State& state) {
  rewritten_view v;
  v.add_result();
  // At the end of the text, where the rewrites found last in the list stand.
  v.view->verticalScrollBar()->setValue(v.view->verticalScrollBar()->maximum() - 40);
  QCoreApplication::processEvents();
  std::vector<QPoint> points;
  const QRect area = v.view->viewport()->rect();
  for (int y = area.top(); y < area.bottom(); y += 7)
    for (int x = area.left(); x < area.right(); x += 13)
      points.emplace_back(x, y);
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const QPoint p = points[i++ % points.size()];
    QMouseEvent move(QEvent::MouseMove, QPointF(p), v.view->viewport()->mapToGlobal(QPointF(p)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view->viewport(), &move);
    found += v.view->rewrite_at(p) != nullptr;
  }
  state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_pointer_sweep_over_rewrites)->Unit(benchmark::kMicrosecond);

void BM_accept_all_rewrites(benchmark::State& state) {
  rewritten_view v;
  int changes = 0;
  boost::signals2::scoped_connection counted =
      v.doc.text_changed.connect([&changes] { ++changes; });
  for (auto _ : state) {
    state.PauseTiming();
    rewrite_action_result* result = v.add_result();
    QCoreApplication::processEvents();
    changes = 0;
    state.ResumeTiming();
    result->accept();
    QCoreApplication::processEvents();
  }
  state.counters["text_changed"] = changes;
}
BENCHMARK(BM_accept_all_rewrites)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_accept_all_rewrites_no_view(benchmark::State& state) {
  rewritten_view v;
  v.view.reset();
  for (auto _ : state) {
    state.PauseTiming();
    rewrite_action_result* result = v.add_result();
    state.ResumeTiming();
    result->accept();
  }
}
BENCHMARK(BM_accept_all_rewrites_no_view)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
