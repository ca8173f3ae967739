#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/cloud_document_list.h"
#include "memory_document_storage.h"
#include "virtual_event_queue.h"

namespace {

using namespace std::chrono_literals;

using varnex::cloud_document_list;
using varnex::document_storage;
using varnex::document_storage_item;
using varnex::wstring;
using varnex::bench::decimal;
using varnex::bench::fastest;
using varnex::bench::memory_storage;


std::vector<document_storage_item> entries(int n) {
  std::vector<document_storage_item> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    out.push_back({decimal(i), u"Document " + decimal(i), 0, "chat-" + std::to_string(i)});
  return out;
}


// The first load of a user's documents: every entry becomes an item and is signalled.
// Budget: near-linear, 10,000 documents at most 15 times the cost of 1,000 (and well under
// 50 ms for 10,000).
void first_load(benchmark::State& state) {
  const auto answer = entries(static_cast<int>(state.range(0)));
  std::size_t signalled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto storage = std::make_unique<memory_storage>(loop->queue, answer, 0ms);
    state.ResumeTiming();

    cloud_document_list list(loop->queue, std::move(storage), nullptr);
    list.item_added.connect([&](auto*) { ++signalled; });
    loop->run_pending();

    state.PauseTiming();
    if (list.items().size() != answer.size()) state.SkipWithError("the list did not load");
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(signalled);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(first_load)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// An answer that meets as many items already in the list (made while the load ran) and
// differs from them in 100 places: 40 renamed, 30 gone, 30 new. Only the answer's arrival is
// timed. Budget: near-linear, 10,000 at most 15 times the cost of 1,000.
void matching_a_second_answer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto answer = entries(n);
  for (int i = 0; i < 40; ++i)
    answer[i * (n / 40)].name += u" (renamed)";
  answer.erase(answer.end() - 30, answer.end());
  for (int i = 0; i < 30; ++i)
    answer.push_back({u"new-" + decimal(i), u"New " + decimal(i), 0, ""});
  const auto made = entries(n);

  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto list = std::make_unique<cloud_document_list>(
        loop->queue, std::make_unique<memory_storage>(loop->queue, answer, 1ms), nullptr);
    {
      std::vector<cloud_document_list::handle> creations;
      creations.reserve(n);
      for (const auto& e : made)
        creations.push_back(list->create(e.name, {}, [](const auto&) {}));
      loop->run_pending();
    }
    // The cloud storage's items carry no chat id; give the created ones theirs so that only
    // the 100 differences show.
    for (std::size_t i = 0; i < list->items().size(); ++i)
      list->items()[i]->chat_id = made[i].chat_id;
    state.ResumeTiming();

    loop->advance(1ms);

    state.PauseTiming();
    if (list->items().size() != static_cast<std::size_t>(n))
      state.SkipWithError("the answer was not matched");
    list.reset();
    loop.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(matching_a_second_answer)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// The worst name search a user can reach: every name from "New Document" to "New
// Document N" already taken. Budget: near-linear, 10,000 at most 15 times 1,000.
void new_document_name_with_every_number_taken(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<document_storage_item> answer;
  for (int i = 1; i <= n; ++i)
    answer.push_back({decimal(i), i == 1 ? u"New Document" : u"New Document " + decimal(i), 0, ""});
  varnex::test::virtual_event_loop loop;
  cloud_document_list list(loop.queue, std::make_unique<memory_storage>(loop.queue, answer, 0ms),
                           nullptr);
  loop.run_pending();
  if (list.items().size() != answer.size()) state.SkipWithError("the list did not load");
  for (auto _ : state)
    benchmark::DoNotOptimize(list.new_document_name());
  state.SetComplexityN(n);
}
BENCHMARK(new_document_name_with_every_number_taken)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest)
    ->Complexity();

// A storage that holds every call until `answer_all`, which answers them in call order (those
// asked meanwhile too) without going through the event queue: only the list's own work is
// measured, and the same storage answering the same calls alone is the yardstick.
class held_storage : public document_storage {
 public:
  // `hold_listing`: the list answer waits for `answer_list`, so that creations asked for
  // after it can be answered first.
  explicit held_storage(std::vector<document_storage_item> listing, bool hold_listing = false)
      : listing_(std::move(listing)), hold_listing_(hold_listing) {}
  ~held_storage() override {
    for (auto& [op, answer] : pending_)
      op->given_up ? delete op : void(op->orphaned = true);
  }

  std::size_t answer_all() {
    std::size_t answered = 0;
    while (!pending_.empty()) {
      auto [op, answer] = std::move(pending_.front());
      pending_.pop_front();
      if (!op->cancelled) answer();
      op->done = true;
      if (op->given_up) delete op;
      ++answered;
    }
    return answered;
  }

  void answer_list() {
    if (auto answer = std::exchange(listing_answer_, nullptr)) answer();
  }

  handle get_list(const callback<std::vector<document_storage_item>>& done) override {
    if (!hold_listing_) return hold([this, done] { done(listing_); });
    // Never cancelled here: the list keeps this handle until the answer.
    listing_answer_ = [this, done] { done(listing_); };
    auto* op = new held;
    op->orphaned = true;  // deleted when the list lets it go
    return handle(op);
  }
  handle save(const wstring&, const wstring&, const bytes&, const callback<bool>& d) override {
    return succeed(d);
  }
  handle update(const document_storage_item&, const callback<bool>& d) override {
    return succeed(d);
  }
  handle delete_document(const wstring&, const callback<bool>& d) override { return succeed(d); }
  handle create(wstring name, const bytes&, const callback<document_storage_item>& done) override {
    return hold([done, item = document_storage_item{decimal(next_id_++), std::move(name), 0, ""}] {
      done(item);
    });
  }
  handle load(const wstring&, const callback<bytes>& done) override {
    return hold([done] { done(bytes{}); });
  }

 private:
  struct held : varnex::async::abstract_async_operation {
    void cancel() override { cancelled = true; }
    void release_operation() override {
      given_up = true;
      if (done || orphaned) delete this;
    }
    bool cancelled = false;
    bool given_up = false;
    bool done = false;
    bool orphaned = false;
  };

  handle hold(std::function<void()> answer) {
    auto* op = new held;
    pending_.emplace_back(op, std::move(answer));
    return handle(op);
  }
  handle succeed(const callback<bool>& done) {
    return hold([done] { done(true); });
  }

  std::vector<document_storage_item> listing_;
  bool hold_listing_;
  std::function<void()> listing_answer_;
  std::deque<std::pair<held*, std::function<void()>>> pending_;
  int next_id_ = 0;
};

// A list loaded with `n` documents over a held storage.
struct held_list {
  explicit held_list(int n) {
    auto owned = std::make_unique<held_storage>(entries(n));
    storage = owned.get();
    list = std::make_unique<cloud_document_list>(loop.queue, std::move(owned), nullptr);
    storage->answer_all();
  }
  varnex::test::virtual_event_loop loop;
  held_storage* storage = nullptr;
  std::unique_ptr<cloud_document_list> list;
};

// The yardstick of the operation benchmarks below: the held storage alone asked for one
// save per document and answering them all, the least that any list can cost.
void yardstick_storage_saves(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto docs = entries(n);
  std::size_t answered = 0;
  for (auto _ : state) {
    held_storage storage({});
    std::vector<document_storage::handle> handles;
    handles.reserve(n);
    for (const auto& d : docs)
      handles.push_back(storage.save(d.id, d.name, {}, [&](const auto&) { ++answered; }));
    storage.answer_all();
  }
  benchmark::DoNotOptimize(answered);
  state.SetComplexityN(n);
}
BENCHMARK(yardstick_storage_saves)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// Times one operation per document of a loaded list, all asked for at once and then all
// answered.
template <typename Start>
void one_operation_per_document(benchmark::State& state, Start start) {
  const int n = static_cast<int>(state.range(0));
  std::size_t answered = 0;
  const auto note = [&answered](const auto&) { ++answered; };
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<held_list>(n);
    state.ResumeTiming();
    std::vector<document_storage::handle> handles;
    handles.reserve(n);
    for (const auto& it : setup->list->items())
      handles.push_back(start(*setup->list, it.get(), note));
    setup->storage->answer_all();
    state.PauseTiming();
    handles.clear();
    setup.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(answered);
  state.SetComplexityN(n);
}

// A second yardstick over the same items: one load per document, which the list hands to the
// storage without keeping anything of its own.
void yardstick_loads_of_every_document(benchmark::State& state) {
  one_operation_per_document(state, [](cloud_document_list& list, const auto* it,
                                       const auto& note) { return list.load(it, note); });
}
BENCHMARK(yardstick_loads_of_every_document)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// Every document's autosave outstanding at once, then all answered: each finishing operation
// finds its place without going through the others (a scan of all of them took 36 s at
// 100,000). Budget: at most 8 times yardstick_storage_saves at each size; 100,000 at most ~12
// times the cost of 10,000, or, where the 100,000 runs outgrow the processor's caches and
// the yardsticks themselves grow faster than the count, at most 1.3 times the growth of
// yardstick_loads_of_every_document.
void finishing_a_save_of_every_document(benchmark::State& state) {
  one_operation_per_document(state, [](cloud_document_list& list, const auto* it,
                                       const auto& note) { return list.save(it, {}, note); });
}
BENCHMARK(finishing_a_save_of_every_document)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// As many updates of one document as there are documents, asked for at once: they go one
// after another, each started when the one before it ends, and their callers give them up
// at once as the loader does (40 s at 100,000 with a scan per turn). Budget: as for the saves
// above.
void finishing_updates_of_one_document_in_turn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::size_t answered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<held_list>(n);
    const varnex::cloud_document_list_item* first = setup->list->items().front().get();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i)
      setup->list
          ->update(first, first->name, "chat-" + std::to_string(i),
                   [&](const auto&) { ++answered; })
          .release();
    setup->storage->answer_all();
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(answered);
  state.SetComplexityN(n);
}
BENCHMARK(finishing_updates_of_one_document_in_turn)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// The yardstick of the removal below: the first load of as many documents, every one added
// and signalled.
void yardstick_first_load(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::size_t signalled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto owned = std::make_unique<held_storage>(entries(n));
    held_storage* storage = owned.get();
    auto list = std::make_unique<cloud_document_list>(loop->queue, std::move(owned), nullptr);
    list->item_added.connect([&](auto*) { ++signalled; });
    state.ResumeTiming();
    storage->answer_all();
    state.PauseTiming();
    list.reset();
    loop.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(signalled);
  state.SetComplexityN(n);
}
BENCHMARK(yardstick_first_load)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// A load answer that no longer lists every other document of a list made while it ran: half
// of the items go, each signalled while it is still in the list (5.6 s at 100,000 when each
// one went by itself). Budget: at most 2 times yardstick_first_load at each size; 100,000 at
// most ~12 times the cost of 10,000, or at most 1.6 times the growth of yardstick_first_load
// where that grows faster than the count.
void an_answer_that_removes_half(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<document_storage_item> answer;
  for (int i = 0; i < n; i += 2)
    answer.push_back({decimal(i), u"Document " + decimal(i), 0, ""});
  std::size_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loop = std::make_unique<varnex::test::virtual_event_loop>();
    auto owned = std::make_unique<held_storage>(answer, true);
    held_storage* storage = owned.get();
    auto list = std::make_unique<cloud_document_list>(loop->queue, std::move(owned), nullptr);
    for (int i = 0; i < n; ++i)
      list->create(u"Document " + decimal(i), {}, [](const auto&) {}).release();
    storage->answer_all();
    list->item_removed.connect([&](auto*) { ++removed; });
    state.ResumeTiming();
    storage->answer_list();
    state.PauseTiming();
    if (list->items().size() != answer.size()) state.SkipWithError("the answer was not matched");
    list.reset();
    loop.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(removed);
  state.SetComplexityN(n);
}
BENCHMARK(an_answer_that_removes_half)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
