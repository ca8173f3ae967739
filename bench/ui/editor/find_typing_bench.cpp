// Typing a five-character query into the find panel over a shown text document widget of a
// 1,000,000-line document (offscreen). Run a Release build:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/ui/editor/penlark_ui_find_typing_bench
//
// Budget: every keystroke, with the search and the repaint of the highlights it causes, under
// 50 ms, both with 999 matches (all highlighted) and with 100,000 matches (too many to
// highlight); "worst_key_ms" is the slowest keystroke of the run, "median_key_ms" the median and
// "key_ms" the mean.
//
// Measured (Release, 15 cores shared with other builds, load average 9 to 20): with 999
// matches median 0.5-1.2 ms, worst 26-42 ms; with 100,000 matches median 9-14 ms, worst 35-56
// ms, over the budget only under the heaviest load. The worst keystroke is always the first,
// whose one-character query scans the whole text; each later one only tries the longer query
// at the previous matches. Scanning the whole text on every keystroke, the same machine gave
// medians of 33-59 and 38-43 ms and worsts of 48-60 and 67-72 ms.
// Yardstick in the same run, not a budget: the document's own search for the same five
// prefixes with no widget at all (BM_find_prefixes_no_widget), the part that the panel and the
// view do not add.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "actions/text_action_list.h"
#include "agent/text_agent.h"
#include "ai/agent_impl.h"
#include "documents/ai_text_document.h"
#include "documents/cloud_document_list.h"
#include "documents/document_manager.h"
#include "documents/document_storage.h"
#include "qt_bench_main.h"
#include "text/text_document.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/find_panel_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_document_widget.h"
#include "ui/font_model.h"
#include "virtual_event_queue.h"

namespace {

using namespace varnex;

constexpr std::size_t lines = 1000000;
const QString query = QStringLiteral("zqxwv");

// Short lines of words without a "z"; every `every`-th line holds the query word.
std::u16string text_with_matches(std::size_t matches) {
  static const char16_t* const words[] = {u"lorem", u"ipsum", u"dolor", u"sit",      u"amet",
                                          u"elit",  u"sed",   u"magna", u"caf\u00E9"};
  const std::size_t every = lines / matches;
  std::u16string out;
  out.reserve(lines * 24);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < lines; ++i) {
    for (int w = 0; w < 3; ++w) {
      seed = seed * 1664525u + 1013904223u;
      out += words[(seed >> 16) % 9];
      out += u' ';
    }
    if (i % every == every / 2) out += u"zqxwv";
    out += u'\n';
  }
  return out;
}

class silent_agent : public ai::agent_impl {
 public:
  async::operation_handle send_request(std::unique_ptr<ai::agent_request>,
                                       const std::vector<const ai::tools::abstract_tool_def*>&,
                                       const wstring&, bool, response_callback&&) override {
    return {};
  }
};

class bench_document : public ai_text_document {
 public:
  using ai_text_document::ai_text_document;
  wstring name() const override { return u"bench"; }
  async::operation_handle save(const save_callback&) override { return {}; }
};

class silent_storage : public document_storage {
 public:
  handle save(const wstring&, const wstring&, const bytes&, const callback<bool>&) override {
    return {};
  }
  handle delete_document(const wstring&, const callback<bool>&) override { return {}; }
  handle load(const wstring&, const callback<bytes>&) override { return {}; }
  handle get_list(const callback<std::vector<document_storage_item>>&) override { return {}; }
  handle create(wstring, const bytes&, const callback<document_storage_item>&) override {
    return {};
  }
  handle update(const document_storage_item&, const callback<bool>&) override { return {}; }
};

class no_documents : public document_manager {
 public:
  using document_manager::document_manager;
  ~no_documents() override { lifetime_.retire(); }
  document* selected_document() const override { return nullptr; }
  bool modified() const override { return false; }
};

class empty_action_list : public text_action_list {
 public:
  async::operation_handle save(const done_callback&) override { return {}; }
};

class quiet_ui : public document_manager_ui {
 public:
  void show_create_document_error(const wstring&) override {}
  void show_open_file_error(const wstring&) override {}
  void show_load_document_error(const wstring&) override {}
  void confirm_remove_document(const wstring&, const std::function<void(bool)>&) override {}
  void select_upload_document(const std::function<void(wstring, bytes)>&) override {}
  void save_document_content(const wstring&, const bytes&) override {}
  void confirm_close_document(const wstring&, const std::function<void(close_action)>&) override {}
  void pick_save_as_path(const wstring&,
                         const std::function<void(std::filesystem::path)>&) override {}
  void show_save_error(const wstring&) override {}
  void confirm_save_all_on_exit(int, const std::function<void(close_action)>&) override {}
};

std::unique_ptr<bench_document> make_document(test::virtual_event_loop& loop, std::size_t matches) {
  auto doc = std::make_unique<text::text_document>();
  doc->set_plain_text(text_with_matches(matches));
  doc->set_modified(false);
  auto agent = std::make_unique<text::text_agent>(std::make_unique<silent_agent>(), loop.queue,
                                                  *doc, text::doc_access_mode::read);
  return std::make_unique<bench_document>(std::move(doc), std::move(agent), chat_history{});
}

void BM_type_query(benchmark::State& state) {
  test::virtual_event_loop loop;
  quiet_ui ui;
  cloud_document_list list(loop.queue, std::make_unique<silent_storage>(), [] {});
  no_documents manager(list, ui);
  ui::document_edit_actions edit_actions(manager);
  empty_action_list actions;
  ui::text_actions_actions text_actions(manager, actions);
  ui::font_model font(QFont("DejaVu Sans Mono", 11));
  auto doc = make_document(loop, std::size_t(state.range(0)));

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* widget = new ui::text_document_widget(*doc, edit_actions, text_actions, font);
  layout->addWidget(widget);
  auto* panel = new ui::find_panel_widget(&window);
  panel->hide();
  panel->set_find_target(doc.get());
  window.resize(1000, 700);
  window.show();
  QCoreApplication::processEvents();
  doc->find_requested(u"");
  QCoreApplication::processEvents();
  QLineEdit* field = panel->find_field();

  std::vector<double> times;
  std::size_t found = 0;
  for (auto _ : state) {
    for (QChar c : query) {
      const auto start = std::chrono::steady_clock::now();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier,
                      QString(c));
      QCoreApplication::sendEvent(field, &press);
      QCoreApplication::processEvents();  // the repaint of the highlights
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      times.push_back(ms);
    }
    found = doc->text_doc().find_results().size();
    state.PauseTiming();
    field->clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  if (found != std::size_t(state.range(0))) state.SkipWithError("wrong number of matches");
  std::sort(times.begin(), times.end());
  double total = 0;
  for (const double t : times)
    total += t;
  state.counters["key_ms"] = total / double(times.size());
  state.counters["median_key_ms"] = times[times.size() / 2];
  state.counters["worst_key_ms"] = times.back();
  state.counters["matches"] = double(found);
}
BENCHMARK(BM_type_query)->Arg(999)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_find_prefixes_no_widget(benchmark::State& state) {
  test::virtual_event_loop loop;
  auto doc = make_document(loop, std::size_t(state.range(0)));
  for (auto _ : state) {
    std::u16string text;
    for (QChar c : query) {
      text += char16_t(c.unicode());
      doc->find(text, false, false);
    }
    doc->find(u"", false, false);
  }
}
BENCHMARK(BM_find_prefixes_no_widget)
    ->Arg(999)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return varnex::bench::run_qt_benchmarks(argc, argv);
}
