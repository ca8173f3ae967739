#include "app/application.h"

#include <utility>

#include "documents/cloud_document_storage.h"
#include "documents/multi_document_manager.h"

namespace varnex {

namespace {
application* the_application = nullptr;
}  // namespace

application::application(std::unique_ptr<async::event_queue_impl> queue_impl,
                         std::unique_ptr<net::http_client_impl> http_impl,
                         std::unique_ptr<acc::oauth_client> oauth)
    : event_queue(std::move(queue_impl)),
      http_client(std::move(http_impl)),
      account_manager(*this, std::move(oauth)) {
  the_application = this;
}

application::~application() {
  end_session();
  cancel_operations();
  if (the_application == this) the_application = nullptr;
}

application* application::instance() {
  return the_application;
}

std::filesystem::path application::documents_storage_path() const {
  return {};
}

void application::start() {
  cloud_client().set_url(config().server_url());
  account_manager::start();
}

void application::complete_login(const std::function<void()>& callback) {
  text_action_list& list = text_actions();
  if (!list.actions().empty()) return load_document_list(callback);
  // A user without actions gets the built-in ones; the list is wanted whatever the save
  // answers, and a failed save keeps them in the list for this session.
  defaults_save_ = list.update_actions(default_action_infos(),
                                       [this, callback](const async::async_result<void>&) {
                                         defaults_save_.reset();
                                         load_document_list(callback);
                                       });
}

void application::load_document_list(const std::function<void()>& callback) {
  auto storage = std::make_unique<cloud_document_storage>(cloud_client(), *this);
  auto list = std::make_unique<cloud_document_list>(*this, std::move(storage), [this, callback] {
    complete_start();
    if (callback) callback();
  });
  // Lasts as long as the list, which owns the signal.
  list->list_error.connect([this](const wstring& reason) { on_document_list_error(reason); });
  // The manager refers to the list it was made with: it goes before that list does.
  doc_manager_.reset();
  documents_ = std::move(list);
}

void application::init_document_manager() {
  doc_manager_ = create_document_manager();
}

std::optional<openai_config> application::openai_cfg() {
  const application_config& cfg = config();
  if (!cfg.openai_enabled()) return std::nullopt;
  return openai_config(*this, cfg.openai_key(), cfg.openai_model(), cfg.openai_address());
}

void application::complete_start() {}

void application::on_document_list_error(const wstring&) {}

void application::clear_session() {
  end_session();
}

void application::end_session() {
  defaults_save_.reset();
  doc_manager_.reset();
  documents_.reset();
}

void application::confirm_logout(const std::function<void(bool)>& proceed) {
  auto* manager = dynamic_cast<multi_document_manager*>(doc_manager_.get());
  if (!manager) return proceed(true);
  // Local documents are asked about (save, discard or cancel), cloud documents with pending
  // edits are saved; a cancel or a failed local save keeps the session.
  manager->save_all([proceed](bool may_close) { proceed(may_close); });
}

}  // namespace varnex
