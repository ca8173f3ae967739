// Reviewing a large rewrite result in the editor view shown under the offscreen platform: the
// answer of a rewrite of a whole document of about 1 MB (20,000 lines of 50 units) that
// differs from the old text in 20,000 fragments, one a line, every fourth a pure deletion. The yardstick, in the same run, is a bare shown
// QPlainTextEdit with the same text. Run a Release build:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/ui/editor/penlark_ui_rewrite_review_bench
//
// Budgets:
// - Reject All (each fragment its own undo entry), with the repaint, under 1 s
//   (BM_reject_all_shown);
// - Accept All, with the repaint, under 0.3 s (BM_accept_all_shown);
// - a keystroke with the result shown (BM_keystroke_with_result) at most 2x one in the same
//   view without it (BM_keystroke_without_result); BM_keystroke_bare is the bare widget's;
// - showing the result (the answer put in, the difference worked out, the highlights and the
//   repaint; BM_show_result) at most 10x the bare widget's replacement of its whole text
//   with the repaint (BM_replace_text_bare).

#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstdint>
#include <memory>
#include <string>

#include "qt_bench_main.h"
#include "sample_text.h"
#include "text/rewrite_action_result.h"
#include "text/text_document.h"
#include "ui/editor/text_document_view.h"

namespace {

using varnex::text::rewrite_action_result;
using varnex::text::text_document;
using varnex::ui::text_document_view;

constexpr std::size_t lines = 20000;

// The answer of the rewrite: about 1 MB.
const std::u16string& answer() {
  static const std::u16string t = varnex::bench::sample_text(lines);
  return t;
}

// The text before the rewrite: the answer's lines with their first word replaced by "other",
// and every fourth one with "gone " in front, so that the difference is 20,000 fragments, one
// a line, every fourth a pure deletion.
const std::u16string& old_text() {
  static const std::u16string t = [] {
    std::u16string out;
    const std::u16string& a = answer();
    for (std::size_t at = 0; at < a.size();) {
      std::size_t end = a.find(u'\n', at);
      if (end == std::u16string::npos) end = a.size();
      const std::u16string_view line(a.data() + at, end - at);
      const std::size_t word = line.find(u' ');
      const std::size_t index = at / 50;  // 49 units and a line feed a line
      if (index % 4 == 3) {
        out += u"gone ";
        out += line;
      } else {
        out += u"other";
        out += line.substr(word);
      }
      if (end < a.size()) out += u'\n';
      at = end + 1;
    }
    return out;
  }();
  return t;
}

struct shown_view {
  text_document doc;
  std::unique_ptr<text_document_view> view;

  shown_view() {
    doc.set_plain_text(old_text());
    view = std::make_unique<text_document_view>(doc);
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
  }

  // The old text back, the caret at the top and no result or undo entry left.
  void reset() {
    doc.set_plain_text(old_text());
    QCoreApplication::processEvents();
  }

  // What the program does with the answer of a rewrite of the whole text: one edit puts the
  // answer in, and the difference from the old text makes the result's fragments.
  rewrite_action_result* apply_answer() {
    const tmvc::position end{doc.lines_size() - 1, doc.line_size(doc.lines_size() - 1)};
    tmvc::range inserted;
    {
      auto t = doc.begin_transaction();
      t.erase_characters({{0, 0}, end});
      inserted = t.insert_characters({0, 0}, std::u16string_view(answer()));
    }
    auto result = rewrite_action_result::from_difference(&doc, inserted, old_text());
    rewrite_action_result* raw = result.get();
    doc.add_popup(std::move(result));
    return raw;
  }

  rewrite_action_result* show_result() {
    rewrite_action_result* result = apply_answer();
    QCoreApplication::processEvents();
    return result;
  }
};

void send_key(QWidget* w, int key, const QString& t) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
  QCoreApplication::sendEvent(w, &release);
}

// Two keystrokes an iteration: a character and its Backspace, each repainted.
void type_and_erase(benchmark::State& state, QWidget* target) {
  for (auto _ : state) {
    send_key(target, Qt::Key_A, "a");
    QCoreApplication::processEvents();
    send_key(target, Qt::Key_Backspace, QString());
    QCoreApplication::processEvents();
  }
  state.counters["per_keystroke"] = benchmark::Counter(
      double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_replace_text_bare(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.resize(1000, 700);
  edit.show();
  const QString t = QString::fromStdU16String(answer());
  for (auto _ : state) {
    edit.setPlainText(t);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_replace_text_bare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_show_result(benchmark::State& state) {
  shown_view v;
  std::size_t fragments = 0;
  for (auto _ : state) {
    state.PauseTiming();
    v.reset();
    state.ResumeTiming();
    fragments = v.show_result()->rewrite_list().size();
  }
  state.counters["fragments"] = double(fragments);
}
BENCHMARK(BM_show_result)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_accept_all_shown(benchmark::State& state) {
  shown_view v;
  for (auto _ : state) {
    state.PauseTiming();
    v.reset();
    v.show_result();
    state.ResumeTiming();
    v.doc.accept_all();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_accept_all_shown)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_reject_all_shown(benchmark::State& state) {
  shown_view v;
  for (auto _ : state) {
    state.PauseTiming();
    v.reset();
    v.show_result();
    state.ResumeTiming();
    v.doc.reject_all();
    QCoreApplication::processEvents();
  }
  if (v.doc.has_action_results()) state.SkipWithError("the result is still shown");
}
BENCHMARK(BM_reject_all_shown)->Unit(benchmark::kMillisecond)->Iterations(3);

// The keystrokes go to the start of a line on the screen, below the bar of the result.
constexpr std::uint64_t typed_line = 10;

void BM_keystroke_bare(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.setPlainText(QString::fromStdU16String(answer()));
  edit.resize(1000, 700);
  edit.show();
  QTextCursor at(edit.document()->findBlockByNumber(int(typed_line)));
  edit.setTextCursor(at);
  QCoreApplication::processEvents();
  type_and_erase(state, &edit);
}
BENCHMARK(BM_keystroke_bare)->Unit(benchmark::kMicrosecond);

void BM_keystroke_without_result(benchmark::State& state) {
  shown_view v;
  v.doc.set_pos_move_anchor({typed_line, 0});
  QCoreApplication::processEvents();
  type_and_erase(state, v.view.get());
}
BENCHMARK(BM_keystroke_without_result)->Unit(benchmark::kMicrosecond);

// Typed in front of the line's fragment, which moves along and stays.
void BM_keystroke_with_result(benchmark::State& state) {
  shown_view v;
  v.show_result();
  v.doc.set_pos_move_anchor({typed_line, 0});
  QCoreApplication::processEvents();
  type_and_erase(state, v.view.get());
  if (!v.doc.has_action_results()) state.SkipWithError("the result went away");
}
BENCHMARK(BM_keystroke_with_result)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
