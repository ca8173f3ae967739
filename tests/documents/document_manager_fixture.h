#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "documents/cloud_document_list.h"
#include "documents/cloud_document_storage.h"
#include "documents/loadable_cloud_ai_text_document.h"
#include "documents/multi_document_manager.h"
#include "scripted_cloud_client.h"
#include "scripted_document_manager_ui.h"
#include "test_documents.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// A multi-document manager over a cloud document list over the scripted cloud client, on
// virtual time. The manager's signals and the user interface's questions and messages all
// go into one log, so that tests see their order.
class document_manager_fixture : public testing::Test {
 protected:
  using item = cloud_document_list_item;

  // Loads the list with these documents, then makes the manager.
  void start(std::vector<net::cloud_client::document> docs = {}) {
    list = std::make_unique<cloud_document_list>(
        loop.queue, std::make_unique<cloud_document_storage>(cloud, loop.queue), [] {});
    cloud.script("get_documents", scripted_cloud_client::ok(std::move(docs)));
    loop.run_pending();
    make_manager();
  }

  void make_manager() {
    manager = std::make_unique<multi_document_manager>(
        *list, loop.queue, ui, [this](item* it) -> std::unique_ptr<document> {
          if (real_cloud_documents) {
            last_cloud = nullptr;
            return std::make_unique<loadable_cloud_ai_text_document>(cloud, loop.queue, *list, it,
                                                                     std::nullopt);
          }
          auto doc = std::make_unique<test_cloud_document>(loop.queue, *list, it);
          last_cloud = doc.get();
          return doc;
        });
    auto& log = ui.log;
    auto& m = *manager;
    m.selected_cloud_document_changed.connect(
        [&log](item* it) { log.push_back("cloud " + (it ? to_utf8(it->name) : "none")); });
    m.before_document_selected.connect([&log] { log.push_back("before"); });
    m.after_document_selected.connect([&log] { log.push_back("after"); });
    m.selected_loaded_document_changed.connect(
        [&log](document* d) { log.push_back("loaded " + (d ? to_utf8(d->name()) : "none")); });
    m.selected_document_modified_changed.connect(
        [&log](bool on) { log.push_back(on ? "modified" : "unmodified"); });
    m.operation_started.connect(
        [&log](const wstring& t) { log.push_back("status " + to_utf8(t)); });
    m.operation_finished.connect([&log](const wstring& t) { log.push_back("done " + to_utf8(t)); });
    m.blocked_operation_started.connect(
        [&log](const wstring& t) { log.push_back("blocked " + to_utf8(t)); });
    m.blocked_operation_finished.connect([&log] { log.push_back("unblocked"); });
    m.document_added.connect([&log](document* d) { log.push_back("added " + to_utf8(d->name())); });
    m.document_removed.connect(
        [&log](document* d) { log.push_back("removed " + to_utf8(d->name())); });
    m.recent_files_changed.connect([&log] { log.push_back("recent"); });
  }

  // A local file document (untitled with an empty path), added and selected.
  test_file_document* add_file(const std::filesystem::path& path, bool modified = false,
                               const wstring& name = u"") {
    test_file_document* raw = nullptr;
    manager->add_document([&]() -> std::unique_ptr<document> {
      auto doc = std::make_unique<test_file_document>(loop.queue, path, name);
      raw = doc.get();
      return doc;
    });
    raw->set_modified(modified);
    return raw;
  }

  test_cloud_document* open_cloud(std::size_t index, bool modified = false) {
    manager->open_cloud_document(list->items().at(index).get());
    last_cloud->set_modified(modified);
    return last_cloud;
  }

  void close_everything() {
    while (!manager->documents().empty())
      manager->do_remove_document(manager->documents().front().get());
  }

  item* at(std::size_t i) const { return list->items().at(i).get(); }

  std::vector<std::string> open_names() const {
    std::vector<std::string> out;
    for (const auto& d : manager->documents())
      out.push_back(to_utf8(d->name()));
    return out;
  }

  std::function<void(bool)> note(std::string what) {
    return [this, what](bool ok) { ui.log.push_back(what + (ok ? " true" : " false")); };
  }

  static document::save_result failure(const wstring& e) {
    return document::save_result::failure(e);
  }

  std::vector<std::string> take_log() { return std::exchange(ui.log, {}); }

  virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  scripted_document_manager_ui ui;
  std::unique_ptr<cloud_document_list> list;
  std::unique_ptr<multi_document_manager> manager;
  test_cloud_document* last_cloud = nullptr;
  // Cloud documents of the program's own kind, loaded and saved over the scripted client.
  bool real_cloud_documents = false;
};

}  // namespace varnex::test
