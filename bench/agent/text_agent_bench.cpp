// Budget (Release, one core of a current desktop): sync_modification_popups with 1, 10 and 50
// recorded edits of about 100 characters each costs at most 2x in a 1 MB document what it
// costs in a 10 KB document with the same edits: its cost follows the edited ranges, not the
// document. 50 edits is more than one answer of the assistant makes in practice.
//
// Budget: after the assistant replaced the whole text of a 40,000-line document, each of its
// next edits (an insertion inside that replacement) costs at most 2x the word-level difference
// of the old and the new whole text that the edit makes it recompute (`whole_text_diff`, the
// yardstick, on the same texts in the same run).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "agent/text_agent.h"
#include "core/log/log.h"
#include "sample_text.h"
#include "text/text_diff.h"
#include "tmvc/text_algorithms.h"
#include "virtual_event_queue.h"

namespace varnex {
namespace {

// A model that never answers: the benchmark calls the agent's tool operations itself.
class silent_impl : public ai::agent_impl {
 public:
  async::operation_handle send_request(std::unique_ptr<ai::agent_request>,
                                       const std::vector<const ai::tools::abstract_tool_def*>&,
                                       const wstring&, bool, response_callback&&) override {
    return {};
  }
};

// Lines of about 50 units: 200 lines are about 10 KB, 20,000 lines about 1 MB.
void sync_popups(benchmark::State& state) {
  const auto lines = static_cast<std::uint64_t>(state.range(0));
  const auto edits = static_cast<std::uint64_t>(state.range(1));
  const std::uint64_t first_line = state.range(2) != 0 ? lines - 200 : 0;
  // One log line per edit would only measure the console.
  log::get_logger("text/agent")->set_level(spdlog::level::off);
  test::virtual_event_loop loop;
  text::text_document doc;
  doc.set_plain_text(bench::sample_text(lines));
  text::text_agent agent(std::make_unique<silent_impl>(), loop.queue, doc,
                         text::doc_access_mode::edit);

  // Each edit rewrites about 100 characters (two lines and a bit), every tenth one changed,
  // spread over 200 lines at the start or at the end of the text, so that both documents hold
  // the same edits.
  for (std::uint64_t i = 0; i < edits; ++i) {
    const tmvc::position start{first_line + i * 200 / edits, 3};
    const tmvc::position end = tmvc::advance_pos(doc, start, 100);
    wstring text = tmvc::characters_str(doc, {start, end});
    for (std::size_t c = 0; c < text.size(); c += 10)
      if (text[c] != u'\n') text[c] = u'X';
    if (agent.tool_replace_text(start, end, text) != u"ok")
      throw std::logic_error("the edit was refused");
  }
  if (agent.modification_popups().size() != edits) throw std::logic_error("edits were merged");

  for (auto _ : state) {
    agent.sync_modification_popups();
    benchmark::DoNotOptimize(agent.modification_popups().data());
  }
  state.counters["units"] = static_cast<double>(doc.plain_text().size());
}

BENCHMARK(sync_popups)
    ->ArgNames({"lines", "edits", "at_end"})
    ->ArgsProduct({{200, 20000}, {1, 10, 50}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

constexpr std::uint64_t whole_text_lines = 40000;

// The assistant's rewrite of the whole sample: one word in every `every` lines changed.
wstring rewritten(const wstring& text, std::uint64_t every) {
  wstring out = text;
  std::uint64_t line = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'\n') {
      ++line;
    } else if (line % every == 0 && (i == 0 || out[i - 1] == u'\n')) {
      for (std::size_t c = i; c < out.size() && out[c] != u' ' && out[c] != u'\n'; ++c)
        out[c] = u'Q';
    }
  }
  return out;
}

// The edit goes in at the middle of the document, a word of its own between two others.
const tmvc::position next_edit_at{whole_text_lines / 2, 6};

void next_edit_after_whole_replace(benchmark::State& state) {
  const auto every = static_cast<std::uint64_t>(state.range(0));
  log::get_logger("text/agent")->set_level(spdlog::level::off);
  test::virtual_event_loop loop;
  text::text_document doc;
  const wstring old_text = bench::sample_text(whole_text_lines);
  doc.set_plain_text(old_text);
  text::text_agent agent(std::make_unique<silent_impl>(), loop.queue, doc,
                         text::doc_access_mode::edit);
  const tmvc::position end{doc.lines_size() - 1, doc.line_size(doc.lines_size() - 1)};
  if (agent.tool_replace_text({0, 0}, end, rewritten(old_text, every)) != u"ok")
    throw std::logic_error("the replacement was refused");

  for (auto _ : state) {
    if (agent.tool_insert_text(next_edit_at, u"new ") != u"ok")
      throw std::logic_error("the edit was refused");
    benchmark::DoNotOptimize(agent.modification_popups().data());
  }
  if (agent.modification_popups().size() != 1) throw std::logic_error("edits were not merged");
  state.counters["pieces"] =
      static_cast<double>(agent.modification_popups().front()->rewrite_list().size());
}

// The yardstick: the difference between the old whole text and the new one with one edit.
void whole_text_diff(benchmark::State& state) {
  const auto every = static_cast<std::uint64_t>(state.range(0));
  const wstring old_text = bench::sample_text(whole_text_lines);
  text::text_document doc;
  doc.set_plain_text(rewritten(old_text, every));
  doc.insert(next_edit_at, u"new ");
  const wstring new_text = doc.plain_text();
  for (auto _ : state)
    benchmark::DoNotOptimize(text::text_diff::compute(old_text, new_text));
}

BENCHMARK(next_edit_after_whole_replace)
    ->ArgName("every")
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(whole_text_diff)->ArgName("every")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnex

BENCHMARK_MAIN();
