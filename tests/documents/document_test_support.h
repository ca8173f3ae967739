#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/settings_storage.h"
#include "core/utf8.h"
#include "documents/document.h"
#include "documents/loadable_document.h"
#include "documents/loadable_file_ai_text_document.h"
#include "net/cloud_client.h"
#include "scripted_cloud_client.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// A settings store in memory that keeps every key exactly as given.
class memory_settings : public settings_storage {
 public:
  bool try_read_string(const std::string& key, std::string& value) const override {
    auto it = values.find(key);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
  void write_string(const std::string& key, const std::string& value) override {
    values[key] = value;
    ++writes;
  }
  bool try_read_wstring(const std::string& key, wstring& value) const override {
    std::string bytes;
    if (!try_read_string(key, bytes)) return false;
    value = from_utf8(bytes);
    return true;
  }
  void write_wstring(const std::string& key, const wstring& value) override {
    write_string(key, to_utf8(value));
  }

  std::map<std::string, std::string> values;
  int writes = 0;
};

// A folder of its own for each test, removed afterwards.
class scratch_folder {
 public:
  scratch_folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("penlark-docs-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~scratch_folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline net::cloud_client::chat_message message(wstring role, wstring text) {
  return {std::move(role), std::move(text)};
}

// Every signal of a document and of a loadable placeholder, in one log.
struct signal_log {
  std::vector<std::string> entries;

  void watch(document& d) {
    d.name_changed.connect([this](const wstring& n) { add("name " + to_utf8(n)); });
    d.modified_changed.connect([this](bool m) { add(m ? "modified" : "unmodified"); });
    d.autosave_started.connect([this] { add("autosave_started"); });
    d.saved.connect([this](const varnex::document::save_result& r) {
      add(r ? "saved" : "saved failed: " + varnex::to_utf8(r.error()));
    });
  }
  void watch(loadable_document& d) {
    watch(static_cast<document&>(d));
    d.loaded.connect([this](document*) { add("loaded"); });
    d.load_error.connect([this](const wstring& e) { add("error " + to_utf8(e)); });
  }
  document::save_callback saving(std::string what = "save") {
    return [this, what](const document::save_result& r) {
      add(what + (r.ok() ? " done" : " failed " + to_utf8(r.error())));
    };
  }
  void add(std::string entry) { entries.push_back(std::move(entry)); }
  std::vector<std::string> take() { return std::exchange(entries, {}); }
};

// What the tests of local file documents share: the loop, the cloud, the settings, a folder
// of their own and the loader under test.
struct local_file_fixture : testing::Test {
  virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  memory_settings settings;
  scratch_folder folder;
  signal_log log;
  std::unique_ptr<loadable_file_ai_text_document> loader;
};

}  // namespace varnex::test
