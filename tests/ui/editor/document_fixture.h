/*
 * Shared base for tests that need loaded text documents without a server, a disk or a real model.
 * document_fixture makes documents whose agents share one agent_script on a virtual event loop,
 * and test_document_manager lets a test pick the selected one and sends the notifications that go
 * with it. Ownership stays with the test: the manager keeps a plain pointer, so deselect a
 * document before destroying it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/text_agent.h"
#include "documents/ai_text_document.h"
#include "documents/cloud_document_list.h"
#include "documents/document_manager.h"
#include "documents/document_storage.h"
#include "documents/loadable_document.h"
#include "scripted_agent_impl.h"
#include "text/text_document.h"
#include "virtual_event_queue.h"

namespace penlark_test {

// The smallest loaded AI text document, with a scripted model behind its agent.
class test_text_document : public varnex::ai_text_document {
 public:
  using ai_text_document::ai_text_document;
  varnex::wstring name() const override { return u"notes"; }
  varnex::async::operation_handle save(const save_callback&) override { return {}; }
};

// A store that never answers: the tests here open no cloud documents.
class silent_storage : public varnex::document_storage {
 public:
  // Each operation here drops its callback and returns an empty handle, so a caller's request
  // stays unanswered.
  handle save(const varnex::wstring&, const varnex::wstring&, const bytes&,
              const callback<bool>&) override {
    return {};
  }
  handle delete_document(const varnex::wstring&, const callback<bool>&) override { return {}; }
  handle load(const varnex::wstring&, const callback<bytes>&) override { return {}; }
  handle get_list(const callback<std::vector<varnex::document_storage_item>>&) override {
    return {};
  }
  handle create(varnex::wstring, const bytes&,
                const callback<varnex::document_storage_item>&) override {
    return {};
  }
  handle update(const varnex::document_storage_item&, const callback<bool>&) override { return {}; }
};

// The document manager as the edit actions see it: a selected document, set by the test.
class test_document_manager : public varnex::document_manager {
 public:
  test_document_manager(varnex::cloud_document_list& list, varnex::document_manager_ui& ui)
      : document_manager(list, ui) {}
  // Done here so that lifetime_ is retired before selected_ and the base class are destroyed.
  ~test_document_manager() override { lifetime_.retire(); }

  varnex::document* selected_document() const override { return selected_; }
  bool modified() const override { return false; }

  // The order matters: the first hook still sees the old selected_, the second one the new. Null
  // deselects, and selecting the same document again runs both hooks too.
  void select(varnex::document* doc) {
    before_document_selected();
    selected_ = doc;
    after_document_selected();
  }

 private:
  varnex::document* selected_ = nullptr;
};

class document_fixture {
 public:
  varnex::test::virtual_event_loop loop;
  std::shared_ptr<varnex::test::agent_script> script =
      std::make_shared<varnex::test::agent_script>(loop.queue);

  std::unique_ptr<test_text_document> make_document(const std::u16string& text) {
    auto doc = std::make_unique<varnex::text::text_document>();
    doc->set_plain_text(text);
    // Cleared after the text is set, so the document starts unmodified whatever setting the text
    // did to the flag.
    doc->set_modified(false);
    // The agent is built on *doc before doc is moved away. The move passes on ownership and leaves
    // the object at its address, so a reference to it stays valid.
    auto agent = std::make_unique<varnex::text::text_agent>(
        std::make_unique<varnex::test::scripted_agent_impl>(script), loop.queue, *doc,
        varnex::text::doc_access_mode::read);
    return std::make_unique<test_text_document>(std::move(doc), std::move(agent),
                                                varnex::chat_history{});
  }
};

}  // namespace penlark_test
