// The user settings with a long text-action list: each action carries a 4 KB icon, the most
// an icon keeps in its own format before it is shrunk, so 500 actions make a 2 MB document.
//
// Budgets (Release, one core of a current desktop), each linear in the number of actions:
// - load_from_json of 500 actions from the parsed document takes at most 5 ms;
// - to_json of 500 actions and its compact text, as every save builds it, at most 10 ms;
// - are_actions_changed over 500 equal actions, as the settings dialog asks on OK, at most
//   1 ms.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "acc/user_settings.h"

namespace {

using nlohmann::json;

struct idle_saver : varnex::acc::user_settings_saver {
  varnex::async::operation_handle save_user_settings(
      const json&, const std::function<void(const varnex::async::async_result<void>&)>&) override {
    return {};
  }
};

json settings_document(std::int64_t count) {
  json actions = json::array();
  const std::string icon(4096, 'A');
  for (std::int64_t i = 0; i < count; ++i) {
    actions.push_back(
        {{"name", "Action \xC3\xA9t\xC3\xA9 " + std::to_string(i)},
         {"prompt", "Rewrite the selected text so that it reads well, number " + std::to_string(i)},
         {"icon", {{"base64", icon}, {"format", "png"}}},
         {"shortcut", "Ctrl+Shift+" + std::to_string(i % 10)},
         {"display_in_toolbar", i % 2 == 0},
         {"type", "insert_after"},
         {"access_mode", "document_read"}});
  }
  return {{"version", 1}, {"actions", actions}};
}

void load(benchmark::State& state) {
  const json document = settings_document(state.range(0));
  idle_saver saver;
  varnex::acc::user_settings settings(saver);
  for (auto _ : state) {
    settings.load_from_json(document);
    benchmark::DoNotOptimize(settings.text_actions().actions().data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(load)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

void write(benchmark::State& state) {
  idle_saver saver;
  varnex::acc::user_settings settings(saver);
  settings.load_from_json(settings_document(state.range(0)));
  for (auto _ : state) {
    std::string text = settings.to_json().dump(-1, ' ', false, json::error_handler_t::replace);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(write)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

void compare(benchmark::State& state) {
  idle_saver saver;
  varnex::acc::user_settings settings(saver);
  settings.load_from_json(settings_document(state.range(0)));
  std::vector<varnex::text_action_info> infos;
  for (const auto& action : settings.text_actions().actions())
    infos.push_back(action->info());
  for (auto _ : state)
    benchmark::DoNotOptimize(settings.text_actions().are_actions_changed(infos));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(compare)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
