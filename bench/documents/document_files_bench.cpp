// Local file documents and the cloud autosave's content. Run a Release build without
// sanitizers:
//   build/<release>/bench/documents/penlark_document_files_bench
//
// Budgets (1, 10 and 100 MB files of ~50-byte lines, a non-ASCII word now and then):
// - opening a file as a document (BM_open: read, UTF-8 check, decode, text model, agent, chat
//   from the in-memory cloud) costs at most 2x reading the bytes plus set_plain_text of the
//   already decoded text (BM_open_baseline);
// - saving (BM_save: encode, temporary file, fsync, rename) costs at most 2x encoding the text
//   and writing the bytes (BM_save_baseline); BM_save_baseline_fsync adds the flush to disk to
//   the baseline, so that the price of durability shows on its own;
// - the content of an autosave of a 10 MB document (BM_autosave_content) is built on the GUI
//   thread every 10 s of idle time: reported, no budget of its own beyond staying well under
//   one frame per MB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/utf8.h"
#include "documents/cloud_ai_text_document.h"
#include "documents/file_ai_text_document.h"
#include "documents/loadable_file_ai_text_document.h"
#include "net/fake/fake_cloud_client.h"
#include "sample_text.h"
#include "text/text_document.h"
#include "virtual_event_queue.h"

namespace {

namespace fs = std::filesystem;

std::size_t lines_for_mb(std::int64_t mb) {
  return static_cast<std::size_t>(mb) * 20'000;
}

// A settings store that remembers nothing: every open asks for a new chat.
class no_settings : public varnex::settings_storage {
 public:
  bool try_read_string(const std::string&, std::string&) const override { return false; }
  void write_string(const std::string&, const std::string&) override {}
  bool try_read_wstring(const std::string&, varnex::wstring&) const override { return false; }
  void write_wstring(const std::string&, const varnex::wstring&) override {}
};

// One file of the given size for every benchmark of that size, removed at exit.
class sample_file {
 public:
  explicit sample_file(std::int64_t mb) {
    path_ = fs::temp_directory_path() /
            ("penlark-bench-" + std::to_string(::getpid()) + "-" + std::to_string(mb) + ".txt");
    text_ = varnex::bench::sample_text(lines_for_mb(mb));
    bytes_ = varnex::to_utf8(text_);
    std::ofstream(path_, std::ios::binary) << bytes_;
  }
  ~sample_file() { fs::remove(path_); }
  const fs::path& path() const { return path_; }
  const varnex::wstring& text() const { return text_; }
  const std::string& bytes() const { return bytes_; }

 private:
  fs::path path_;
  varnex::wstring text_;
  std::string bytes_;
};

const sample_file& file_of(std::int64_t mb) {
  static std::map<std::int64_t, std::unique_ptr<sample_file>> files;
  auto& f = files[mb];
  if (!f) f = std::make_unique<sample_file>(mb);
  return *f;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

varnex::file_ai_text_document& loaded(varnex::loadable_file_ai_text_document& loader,
                                      varnex::test::virtual_event_loop& loop) {
  while (!loader.document())
    loop.time->run_until_idle();
  return dynamic_cast<varnex::file_ai_text_document&>(*loader.document());
}

void BM_open_baseline(benchmark::State& state) {
  const sample_file& f = file_of(state.range(0));
  for (auto _ : state) {
    std::string bytes = read_all(f.path());
    benchmark::DoNotOptimize(bytes.data());
    varnex::text::text_document doc;
    doc.set_plain_text(f.text());
    benchmark::DoNotOptimize(doc.lines_size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes().size()));
}
BENCHMARK(BM_open_baseline)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_open(benchmark::State& state) {
  const sample_file& f = file_of(state.range(0));
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client cloud(loop.queue);
  no_settings settings;
  for (auto _ : state) {
    varnex::loadable_file_ai_text_document loader(f.path(), u"", cloud, loop.queue, settings,
                                                  std::nullopt);
    benchmark::DoNotOptimize(&loaded(loader, loop));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes().size()));
}
BENCHMARK(BM_open)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void write_plain(const fs::path& p, const std::string& bytes, bool flush_to_disk) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (flush_to_disk) ::fsync(fd);
  ::close(fd);
}

void save_baseline(benchmark::State& state, bool flush_to_disk) {
  const sample_file& f = file_of(state.range(0));
  varnex::text::text_document doc;
  doc.set_plain_text(f.text());
  const fs::path out = f.path().string() + ".out";
  for (auto _ : state)
    write_plain(out, varnex::to_utf8(doc.plain_text()), flush_to_disk);
  fs::remove(out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes().size()));
}

void BM_save_baseline(benchmark::State& state) {
  save_baseline(state, false);
}
BENCHMARK(BM_save_baseline)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_save_baseline_fsync(benchmark::State& state) {
  save_baseline(state, true);
}
BENCHMARK(BM_save_baseline_fsync)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_save(benchmark::State& state) {
  const sample_file& f = file_of(state.range(0));
  varnex::test::virtual_event_loop loop;
  varnex::net::fake_cloud_client cloud(loop.queue);
  no_settings settings;
  const fs::path out = f.path().string() + ".saved";
  varnex::loadable_file_ai_text_document loader(f.path(), u"", cloud, loop.queue, settings,
                                                std::nullopt);
  auto& doc = loaded(loader, loop);
  for (auto _ : state) {
    auto handle = doc.save_file(out, {});
    loop.run_pending();
  }
  fs::remove(out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes().size()));
}
BENCHMARK(BM_save)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_autosave_content(benchmark::State& state) {
  const sample_file& f = file_of(state.range(0));
  varnex::text::text_document doc;
  doc.set_plain_text(f.text());
  for (auto _ : state)
    benchmark::DoNotOptimize(varnex::cloud_ai_text_document::content_of(doc).data());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes().size()));
}
BENCHMARK(BM_autosave_content)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
