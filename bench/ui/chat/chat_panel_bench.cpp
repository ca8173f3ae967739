// Chat panel: switching to a long conversation, one more answer, one animation frame. Run a
// Release build:
//   QT_QPA_PLATFORM=offscreen build/<release>/bench/ui/chat/penlark_ui_chat_bench
//
// Budgets:
// - BM_switch_to_log/1000 and /10000: selecting a document whose chat holds that many
//   messages (the log emptied and replayed, laid out and painted once) under 500 ms for
//   10,000, and 10x the messages at most 12x the time. BM_plain_document/N, the yardstick:
//   the same texts put into a bare QTextDocument, one block each, and painted in a QTextEdit
//   of the same size.
// - BM_append_answer: one more answer appended to a 10,000-message log and painted, under 5 ms.
// - BM_animation_frame: one frame of the "Thinking..." animation in a 2,000-pixel viewport full
//   of bubbles with a 20,000-line message partly in view, under 5 ms.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <vector>

#include "agent/text_agent.h"
#include "ai/agent_impl.h"
#include "core/async/event_queue.h"
#include "core/async/event_queue_impl.h"
#include "text/log_message.h"
#include "text/text_document.h"
#include "ui/chat/chat_message_log_widget.h"
#include "ui/chat/chat_widget.h"
#include "ui/desktop/desktop_ui_theme.h"

namespace {

using varnex::wstring;

// Nothing is sent in these benchmarks: the back end and the queue never run anything.
class idle_impl : public varnex::ai::agent_impl {
 public:
  varnex::async::operation_handle send_request(
      std::unique_ptr<varnex::ai::agent_request>,
      const std::vector<const varnex::ai::tools::abstract_tool_def*>&, const wstring&, bool,
      response_callback&&) override {
    return {};
  }
};
class idle_queue : public varnex::async::event_queue_impl {
 public:
  void post_action(const std::function<void()>&) override {}
  void post_action_delayed(std::chrono::milliseconds, const std::function<void()>&) override {}
};

wstring message_text(int i) {
  static const wstring user =
      u"Could you look at the second paragraph and tell me whether it reads well?";
  static const wstring answer =
      u"It reads well on the whole. The second sentence is long; splitting it after the comma "
      u"would make the point clearer, and the last word repeats the first.";
  return i % 2 == 0 ? user : answer;
}

struct conversation {
  explicit conversation(int messages)
      : agent(std::make_unique<idle_impl>(), queue, doc, varnex::text::doc_access_mode::read) {
    for (int i = 0; i < messages; ++i)
      add(i);
  }
  void add(int i) {
    if (i % 2 == 0)
      agent.chat_log.add(std::make_unique<varnex::text::user_message>(message_text(i)));
    else
      agent.chat_log.add(std::make_unique<varnex::text::agent_response>(message_text(i)));
  }

  varnex::async::event_queue queue{std::make_unique<idle_queue>()};
  varnex::text::text_document doc;
  varnex::text::text_agent agent;
};

// The log view as the panel shows it, painted as the screen would.
struct shown_log {
  explicit shown_log(QSize size) {
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
  }
  void paint() {
    view.viewport()->repaint();
    QCoreApplication::processEvents();
  }
  varnex::ui::chat_message_log_model model;
  varnex::ui::chat_message_log_widget view{model};
};

const QSize panel_size(340, 720);

void BM_switch_to_log(benchmark::State& state) {
  conversation chat(static_cast<int>(state.range(0)));
  shown_log log(panel_size);
  for (auto _ : state) {
    log.view.set_agent(nullptr);
    log.view.set_agent(&chat.agent);
    log.paint();
  }
  state.counters["blocks"] = log.model.document()->blockCount();
}
BENCHMARK(BM_switch_to_log)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_plain_document(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTextEdit view;
  view.resize(panel_size);
  view.show();
  for (auto _ : state) {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    for (int i = 0; i < n; ++i) {
      if (i) cursor.insertBlock();
      cursor.insertText(QString::fromStdU16String(message_text(i)));
    }
    cursor.endEditBlock();
    view.setDocument(doc.get());
    // Laid out whole, as the scroll range needs, and shown at its end.
    benchmark::DoNotOptimize(doc->size());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    QCoreApplication::processEvents();
    view.setDocument(nullptr);
  }
}
BENCHMARK(BM_plain_document)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_append_answer(benchmark::State& state) {
  conversation chat(10000);
  shown_log log(panel_size);
  log.view.set_agent(&chat.agent);
  log.paint();
  int i = 1;
  for (auto _ : state) {
    chat.add(i);
    i += 2;
    log.paint();
  }
}
BENCHMARK(BM_append_answer)->Unit(benchmark::kMillisecond);

void BM_animation_frame(benchmark::State& state) {
  conversation chat(0);
  for (int i = 0; i < 40; ++i)
    chat.agent.chat_log.add(std::make_unique<varnex::text::user_message>(message_text(0)));
  wstring tall;
  for (int line = 0; line < 20000; ++line)
    tall += u"a line of a very long message\n";
  chat.agent.chat_log.add(std::make_unique<varnex::text::user_message>(tall));
  for (int i = 0; i < 30; ++i)
    chat.agent.chat_log.add(std::make_unique<varnex::text::user_message>(message_text(0)));
  chat.agent.set_thinking(true);
  shown_log log(QSize(340, 2000));
  log.view.set_agent(&chat.agent);
  log.paint();
  for (auto _ : state) {
    log.model.move_state_animation();
    log.paint();
  }
}
BENCHMARK(BM_animation_frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The program's theme and style: the style decides how the scroll bars take room.
  varnex::ui::ui_theme::theme_ = std::make_unique<varnex::ui::desktop::desktop_ui_theme>();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(varnex::ui::ui_theme::theme_->create_app_style().release());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
