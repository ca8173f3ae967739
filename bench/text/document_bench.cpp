// Editor document benchmarks. Run a Release build without sanitizers:
//   build/<release>/bench/text/penlark_text_document_bench
//
// Budgets:
// - one-character insert and erase in the middle of a 1,000,000-line, 50 MB text cost at most
//   2x the same in a 1,000-line text (BM_char_insert_erase, BM_insert_erase);
// - a multi-line paste and its erase move line handles, never characters of other lines
//   (BM_multiline_paste_erase: the cost grows only with the handles moved);
// - set_plain_text of 50 MB is within 2x of a plain loop that decodes the same UTF-8 bytes to
//   UTF-16 and splits the lines (BM_load_* ), and the model then holds at most 2.5x the UTF-16
//   size of the text (counter memory_ratio);
// - a keystroke with an active search in a 10 MB text costs at most 10x one in a 10 KB text
//   (BM_typing_with_search*), and replace_all costs about one scan, not one per match;
// - undo and redo of a 10 MB paste cost in proportion to the 10 MB (a few copies of it at most),
//   and 1000 small undo steps cost in proportion to 1000.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/text_document.h"

namespace {

using varnex::text::text_document;

// About 50 bytes of UTF-8 per line (49 characters and a line feed), with a non-ASCII word now
// and then so that decoding has real work to do.
std::string make_utf8(std::size_t lines) {
  static const char* const words[] = {"lorem",  "ipsum", "dolor",  "sit",   "amet",   "caf\xC3\xA9",
                                      "elit",   "sed",   "tempor", "ut",    "labore", "et",
                                      "dolore", "magna", "aliqua", "minim", "veniam", "quis"};
  std::string out;
  out.reserve(lines * 51);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line;
    while (line.size() < 49) {
      seed = seed * 1664525u + 1013904223u;
      if (!line.empty()) line += ' ';
      line += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
    }
    line.resize(49);
    if ((line.back() & 0xC0) == 0xC0) line.back() = 'x';  // never cut a sequence in two
    out += line;
    if (i + 1 < lines) out += '\n';
  }
  return out;
}

// A plain UTF-8 decoder (no validation beyond what the test data needs).
std::u16string decode(const std::string& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
      i += 2;
    } else if ((c & 0xF0) == 0xE0) {
      out.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                                          (bytes[i + 2] & 0x3F)));
      i += 3;
    } else {
      const std::uint32_t cp = ((c & 0x07u) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) |
                               ((bytes[i + 2] & 0x3Fu) << 6) | (bytes[i + 3] & 0x3Fu);
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      i += 4;
    }
  }
  return out;
}

const std::string& utf8_text(std::size_t lines) {
  static std::map<std::size_t, std::string> cache;
  auto& s = cache[lines];
  if (s.empty()) s = make_utf8(lines);
  return s;
}

const std::u16string& wide_text(std::size_t lines) {
  static std::map<std::size_t, std::u16string> cache;
  auto& s = cache[lines];
  if (s.empty()) s = decode(utf8_text(lines));
  return s;
}

std::unique_ptr<text_document> make_document(std::size_t lines) {
  auto doc = std::make_unique<text_document>();
  doc->set_plain_text(wide_text(lines));
  doc->set_modified(false);
  return doc;
}

tmvc::position middle(const text_document& doc) {
  const std::uint64_t line = doc.lines_size() / 2;
  return {line, doc.line_size(line) / 2};
}

void BM_char_insert_erase(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  doc->set_pos_move_anchor(middle(*doc));
  for (auto _ : state) {
    doc->do_char(u'x');
    doc->do_backspace(false, false, false);
  }
  state.SetLabel("typed character and Backspace in the middle");
}
BENCHMARK(BM_char_insert_erase)->Arg(1000)->Arg(1000000);

// A line break is a one-character insert too: it moves one chunk of line handles and shifts
// the later matches of an active search by one offset. Same budget as above.
void BM_enter_backspace(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  doc->set_pos_move_anchor(middle(*doc));
  for (auto _ : state) {
    doc->do_enter(false, false, false);
    doc->do_backspace(false, false, false);
  }
}
BENCHMARK(BM_enter_backspace)->Arg(1000)->Arg(1000000);

void BM_enter_backspace_with_search(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  doc->find(u"dolore", {2, 0});
  doc->set_pos_move_anchor(middle(*doc));
  for (auto _ : state) {
    doc->do_enter(false, false, false);
    doc->do_backspace(false, false, false);
  }
  state.counters["matches"] = static_cast<double>(doc->find_results().size());
}
BENCHMARK(BM_enter_backspace_with_search)->Arg(200)->Arg(200000);

void BM_insert_erase(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  const tmvc::position p = middle(*doc);
  for (auto _ : state) {
    doc->insert(p, u"x");
    doc->erase({p, {p.line, p.column + 1}});
  }
}
BENCHMARK(BM_insert_erase)->Arg(1000)->Arg(1000000);

void BM_multiline_paste_erase(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  const std::u16string block = wide_text(100);
  const tmvc::position p = middle(*doc);
  for (auto _ : state) {
    const tmvc::range r = doc->insert(p, block);
    doc->erase(r);
  }
  state.SetLabel("100-line paste and erase in the middle");
}
BENCHMARK(BM_multiline_paste_erase)->Arg(1000)->Arg(1000000);

// The reference: decode UTF-8 and split into line strings.
void BM_load_baseline_decode_and_split(benchmark::State& state) {
  const std::string& bytes = utf8_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::u16string wide = decode(bytes);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= wide.size(); ++i) {
      if (i == wide.size() || wide[i] == u'\n') {
        lines.emplace_back(wide, start, i - start);
        start = i + 1;
      }
    }
    benchmark::DoNotOptimize(lines.data());
    state.PauseTiming();
    { auto drop = std::move(lines); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_load_baseline_decode_and_split)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_load_set_plain_text(benchmark::State& state) {
  const std::u16string& wide = wide_text(static_cast<std::size_t>(state.range(0)));
  double ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<text_document>();
    const auto before = mallinfo2().uordblks;
    state.ResumeTiming();
    doc->set_plain_text(wide);
    state.PauseTiming();
    ratio =
        static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(wide.size() * 2);
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["memory_ratio"] = ratio;
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * utf8_text(state.range(0)).size()));
}
BENCHMARK(BM_load_set_plain_text)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Loading as the documents do it: decode the file's bytes, then set the text.
void BM_load_decode_and_set_plain_text(benchmark::State& state) {
  const std::string& bytes = utf8_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<text_document>();
    state.ResumeTiming();
    doc->set_plain_text(decode(bytes));
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_load_decode_and_set_plain_text)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Arguments: lines (200 lines is 10 KB, 200,000 lines 10 MB of text).
void BM_typing_with_search(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  doc->find(u"dolore", {2, 0});
  const auto matches = doc->find_results().size();
  doc->set_pos_move_anchor(middle(*doc));
  for (auto _ : state) {
    doc->do_char(u'x');
    doc->do_backspace(false, false, false);
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_typing_with_search)->Arg(200)->Arg(200000);

// Each keystroke makes and then breaks a match, so the match list changes length.
void BM_typing_with_search_toggling_a_match(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t line = doc->lines_size() / 2;
  doc->insert({line, 0}, u"dolor ");
  doc->find(u"dolore", {2, 1});
  doc->set_pos_move_anchor({line, 5});
  for (auto _ : state) {
    doc->do_char(u'e');
    doc->do_backspace(false, false, false);
  }
  state.counters["matches"] = static_cast<double>(doc->find_results().size());
}
BENCHMARK(BM_typing_with_search_toggling_a_match)->Arg(200)->Arg(200000);

// Replace-all against one full scan of the same text.
void BM_find_full_scan(benchmark::State& state) {
  auto doc = make_document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    doc->find(u"dolore", {2, 0});
    benchmark::DoNotOptimize(doc->find_results().size());
  }
  state.counters["matches"] = static_cast<double>(doc->find_results().size());
}
BENCHMARK(BM_find_full_scan)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_replace_all(benchmark::State& state) {
  std::size_t matches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = make_document(static_cast<std::size_t>(state.range(0)));
    doc->find(u"dolore", {2, 0});
    matches = doc->find_results().size();
    state.ResumeTiming();
    doc->replace_all(u"DOLORES");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_replace_all)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_undo_redo_10mb_paste(benchmark::State& state) {
  auto doc = make_document(1000);
  const std::u16string& big = wide_text(200000);
  doc->set_pos_move_anchor(middle(*doc));
  doc->paste(big);
  for (auto _ : state) {
    doc->undo();
    doc->redo();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big.size() * 2));
}
BENCHMARK(BM_undo_redo_10mb_paste)->Unit(benchmark::kMillisecond);

void BM_paste_10mb(benchmark::State& state) {
  const std::u16string& big = wide_text(200000);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = make_document(1000);
    doc->set_pos_move_anchor(middle(*doc));
    state.ResumeTiming();
    doc->paste(big);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_paste_10mb)->Unit(benchmark::kMillisecond);

void BM_undo_redo_1000_small(benchmark::State& state) {
  auto doc = make_document(1000);
  doc->set_pos_move_anchor(middle(*doc));
  for (int i = 0; i < 1000; ++i)
    doc->do_char(u'a' + static_cast<char16_t>(i % 26));
  for (auto _ : state) {
    while (doc->can_undo())
      doc->undo();
    while (doc->can_redo())
      doc->redo();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_undo_redo_1000_small)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
