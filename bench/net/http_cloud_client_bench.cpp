// The REST cloud client on large replies and bodies.
//
// Budgets (Release, one core of a current desktop):
// - Reading a get_documents reply of 10,000 records (about 2 MB) takes at most 60 ms, and the
//   time grows linearly with the number of records. The JSON dependency's parse is most of it.
// - Building the multipart body of a 10 MB upload takes at most 10 ms: the content is
//   copied once into a body sized in advance, and the time grows linearly with its size.
// - load_document of 50 MB, from the reply's arrival to the callback, takes at most 100 ms:
//   one copy of the body into the result, close to copy_baseline below (a fresh buffer that
//   large costs the kernel's first touch of every page, whatever copies into it).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "http/http_client.h"
#include "net/http_cloud_client.h"
#include "net/http_cloud_framing.h"
#include "net/http_cloud_operations.h"

namespace {

namespace rest = varnex::net::rest;
using varnex::net::cloud_client;

std::string document_list(std::int64_t count) {
  std::string body = "[";
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0) body += ',';
    body +=
        R"({"id":)" + std::to_string(i) + R"(,"name":"Document )" + std::to_string(i) +
        R"( \u00e9t\u00e9.txt","contentType":"text/plain","sizeBytes":)" +
        std::to_string(1000 + i) +
        R"(,"updatedAt":"2024-03-01T10:20:30Z","associatedChatSessionId":"6f1c2a9e-0b7d-4c1e-9a51-)" +
        std::to_string(100000000000 + i) + R"("})";
  }
  return body + "]";
}

void read_document_list(benchmark::State& state) {
  const std::string body = document_list(state.range(0));
  for (auto _ : state) {
    auto parsed = rest::parse_body(body);
    auto documents = rest::parse_document_list(*parsed);
    if (!documents || documents->size() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("unreadable list");
      break;
    }
    benchmark::DoNotOptimize(documents);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(read_document_list)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void build_multipart_body(benchmark::State& state) {
  const cloud_client::bytes content(static_cast<std::size_t>(state.range(0)), 'x');
  const std::string boundary = rest::multipart_boundary();
  for (auto _ : state) {
    std::string body =
        rest::build_document_multipart_body(boundary, u"notes.txt", content, "text/plain");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(build_multipart_body)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(40 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A back end that keeps each request's completion for the benchmark to report.
class held_request : public varnex::net::http_request_impl {
 public:
  void cancel() override {}
};

class held_back_end : public varnex::net::http_client_impl {
 public:
  std::unique_ptr<varnex::net::http_request_impl> request(
      varnex::net::http_request_type, const std::string&, const varnex::net::http_headers&,
      const std::string&, const varnex::net::http_completion& completion) override {
    last = completion;
    return std::make_unique<held_request>();
  }
  varnex::net::http_completion last;
};

void load_document(benchmark::State& state) {
  auto owned = std::make_unique<held_back_end>();
  held_back_end& back_end = *owned;
  varnex::net::http_client http(std::move(owned));
  varnex::net::http_cloud_client cloud(http);
  cloud.set_url(u"https://cloud.penlark.example/api");
  const auto reply = varnex::async::async_result<varnex::net::http_response>::success(
      {200, {}, std::string(static_cast<std::size_t>(state.range(0)), 'x')});
  std::size_t received = 0;
  for (auto _ : state) {
    varnex::async::operation_handle handle = cloud.load_document(
        7, [&received](const varnex::async::async_result<cloud_client::bytes>& r) {
          received = r.ok() ? r.value().size() : 0;
        });
    const varnex::net::http_completion completion = back_end.last;
    completion(reply);
    if (received != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("content lost");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(load_document)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

// The floor for load_document: one copy of the body into a fresh byte vector.
void copy_baseline(benchmark::State& state) {
  const std::string body(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    cloud_client::bytes content(body.begin(), body.end());
    benchmark::DoNotOptimize(content.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(copy_baseline)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
