#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "chat_test_support.h"
#include "documents/cloud_document_list.h"
#include "documents/cloud_document_storage.h"
#include "documents/multi_document_manager.h"
#include "scripted_cloud_client.h"
#include "scripted_document_manager_ui.h"
#include "test_documents.h"

namespace varnex::test {

// The program's document manager over a scripted cloud, on virtual time, with AI documents
// whose content loads when the test says and whose agents talk to one scripted model.
class chat_selection_fixture : public testing::Test {
 protected:
  chat_selection_fixture() {
    recording_theme::get().reset();
    list = std::make_unique<cloud_document_list>(
        loop.queue, std::make_unique<cloud_document_storage>(cloud, loop.queue), [] {});
    cloud.script("get_documents",
                 scripted_cloud_client::ok(std::vector<net::cloud_client::document>{}));
    loop.run_pending();
    manager = std::make_unique<multi_document_manager>(
        *list, loop.queue, ui, [](cloud_document_list_item*) { return nullptr; });
  }
  ~chat_selection_fixture() override { recording_theme::get().reset(); }

  // Added and selected, still loading.
  test_ai_loader* add_loading(const std::string& chat_id = "chat-1") {
    test_ai_loader* raw = nullptr;
    manager->add_document([&]() -> std::unique_ptr<document> {
      auto doc = std::make_unique<test_ai_loader>(u"doc", cloud, loop.queue, chat_id, script);
      raw = doc.get();
      return doc;
    });
    return raw;
  }
  // Loads with the given chat history.
  void finish(test_ai_loader* loader, std::vector<net::cloud_client::chat_message> history = {}) {
    cloud.script("get_chat_log", scripted_cloud_client::ok(std::move(history)));
    loader->finish_content();
    loop.run_pending();
  }
  test_ai_loader* add_loaded(std::vector<net::cloud_client::chat_message> history = {}) {
    test_ai_loader* loader = add_loading();
    finish(loader, std::move(history));
    return loader;
  }
  static text::text_agent* agent_of(test_ai_loader* loader) {
    return &loader->loaded()->text_agent();
  }

  virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  scripted_document_manager_ui ui;
  std::shared_ptr<agent_script> script = std::make_shared<agent_script>(loop.queue);
  std::unique_ptr<cloud_document_list> list;
  std::unique_ptr<multi_document_manager> manager;
};

inline net::cloud_client::chat_message said(wstring role, wstring text) {
  return {std::move(role), std::move(text)};
}

}  // namespace varnex::test
