#pragma once

#include <memory>
#include <string>
#include <vector>

#include "acc/memory_credential_store.h"
#include "app/application.h"
#include "documents/multi_document_manager.h"
#include "memory_settings_storage.h"
#include "recording_http_client_impl.h"
#include "scripted_account_screens.h"
#include "scripted_cloud_client.h"
#include "scripted_document_manager_ui.h"
#include "test_documents.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// The application with the user interface's part played by the test: virtual time, an HTTP
// back end that sends nothing, the scripted cloud service and screens, and a log of the
// start-up calls in the same log as the dialogs.
class test_application : public scripted_account_screens<application> {
 public:
  test_application(std::shared_ptr<virtual_time> time, account_ui_log& log)
      : scripted_account_screens(
            log, std::make_unique<virtual_event_queue_impl>(time),
            std::make_unique<recording_http_client_impl>(std::make_shared<recorded_http_log>()),
            std::make_unique<scripted_oauth_client>()),
        log(log) {
    cfg.set_server_url(u"https://cloud.test.example/api");
  }
  ~test_application() override {
    end_session();
    cancel_operations();
  }

  using application::clear_session;

  account_ui_log& log;
  scripted_cloud_client client{*this};
  memory_settings_storage settings_store;
  acc::memory_credential_store credential_store;
  scripted_document_manager_ui documents_ui;
  application_config cfg;
  std::vector<text_action_info> defaults;
  // The cloud documents the manager opened, for the test to edit.
  std::vector<test_cloud_document*> cloud_docs;

  const application_config& config() const override { return cfg; }
  multi_document_manager* manager() const {
    return dynamic_cast<multi_document_manager*>(doc_manager());
  }

 protected:
  net::cloud_client& cloud_client() override { return client; }
  settings_storage& sett_storage() override { return settings_store; }
  acc::credential_store& credentials() override { return credential_store; }
  void clear_session() override {
    log.note("clear_session");
    cloud_docs.clear();
    application::clear_session();
  }
  // As the user interface does: the session's objects are built when the list has loaded.
  void complete_start() override {
    log.note("complete_start");
    init_document_manager();
  }
  std::vector<text_action_info> default_action_infos() override { return defaults; }
  void on_document_list_error(const wstring& reason) override {
    log.note("list error: " + to_utf8(reason));
  }
  std::unique_ptr<document_manager> create_document_manager() override {
    return std::make_unique<multi_document_manager>(
        *documents(), *this, documents_ui, [this](cloud_document_list_item* it) {
          auto doc = std::make_unique<test_cloud_document>(*this, *documents(), it);
          cloud_docs.push_back(doc.get());
          return doc;
        });
  }
};

}  // namespace varnex::test
