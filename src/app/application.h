#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "acc/account_manager.h"
#include "actions/text_action_info.h"
#include "actions/text_action_list.h"
#include "core/application_config.h"
#include "core/async/event_queue.h"
#include "core/openai_config.h"
#include "documents/cloud_document_list.h"
#include "documents/document_manager.h"
#include "http/http_client.h"

namespace varnex {

// The core of the program: its event queue, its one HTTP client and its account manager in
// one object, and the owner of the signed-in user's document manager and cloud document
// list. Once a user is signed in it makes sure the user has text actions, loads the
// document list and then lets the user interface complete its start; a sign-out drops the
// session, after the open documents have been saved or given up with the user's consent.
//
// The user interface derives from it and supplies the cloud client, the stores, the dialogs,
// the messages, the configuration, the built-in actions and the document manager. A derived
// class that owns the cloud client or the document-manager UI calls `end_session()` and
// `cancel_operations()` from its destructor, so that nothing of the session outlives what it
// uses.
class application : public async::event_queue,
                    public net::http_client,
                    public acc::account_manager {
 public:
  application(std::unique_ptr<async::event_queue_impl> queue_impl,
              std::unique_ptr<net::http_client_impl> http_impl,
              std::unique_ptr<acc::oauth_client> oauth);
  ~application() override;

  // The application object while it exists, otherwise null.
  static application* instance();

  // Gives the cloud client the configured server and starts the account manager.
  virtual void start();

  virtual const application_config& config() const = 0;
  virtual std::filesystem::path documents_storage_path() const;

  // Builds the signed-in user's cloud document list; its first successful answer runs
  // `complete_start()` and then `callback`, a failed one `on_document_list_error`.
  void load_document_list(const std::function<void()>& callback);
  // Makes the document manager; the user interface calls it while it completes its start.
  void init_document_manager();

  document_manager* doc_manager() const { return doc_manager_.get(); }
  cloud_document_list* documents() const { return documents_.get(); }
  text_action_list& text_actions() { return settings().text_actions(); }
  std::optional<openai_config> openai_cfg();

 protected:
  void complete_login(const std::function<void()>& callback) override;
  void clear_session() override;
  // Open documents are saved, or given up, before the session goes: the user's answer to the
  // document manager's save-all question decides, and cancel keeps the session.
  void confirm_logout(const std::function<void(bool proceed)>& proceed) override;

  // The first document list has loaded.
  virtual void complete_start();
  virtual std::vector<text_action_info> default_action_infos() = 0;
  // The first load of the document list failed.
  virtual void on_document_list_error(const wstring& reason);
  virtual std::unique_ptr<document_manager> create_document_manager() = 0;

  // Cancels everything the session runs and drops its objects, in the order of destruction.
  void end_session();

 private:
  // Declared so that destruction runs as a sign-out does: the pending save, then the manager
  // with its documents, which refer to the list, then the list.
  std::unique_ptr<cloud_document_list> documents_;
  std::unique_ptr<document_manager> doc_manager_;
  async::operation_handle defaults_save_;
};

}  // namespace varnex
