/*
 * Runs the account manager against real dialogs in tests and records what it asks for. Each
 * factory override logs a name in made, shows the dialog and passes it through kept(), which
 * stores it with a guarded pointer to its widget. Tests then drive the screens through login and
 * verification, and the destructor uses the stored pairs to delete dialogs still open.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "acc/account_manager.h"
#include "event_wait.h"
#include "ui/acc/account_dialogs.h"
#include "ui/acc/ui_email_verification_dialog.h"
#include "ui/acc/ui_login_dialog.h"
#include "ui/ui_theme.h"

namespace varnex::test {

// The application's part with the real screens: the dialogs come from the factories the
// program uses, messages go to the theme's boxes.
class screens_account_manager : public acc::account_manager {
 public:
  screens_account_manager(async::event_queue& queue, net::cloud_client& client,
                          settings_storage& settings, acc::credential_store& credentials)
      : account_manager(queue, nullptr),
        client_(client),
        settings_(settings),
        credentials_(credentials) {}
  // The dialogs it leaves open belong to nobody then: they are deleted with it.
  ~screens_account_manager() override {
    // Cancelling comes first, and the event loop then runs so that deferred deletions finish. A
    // dialog deleted that way has a null QPointer by the time of the loop below, which therefore
    // skips it instead of deleting it twice.
    cancel_operations();
    process_pending_events();  // the dialogs it ended go first
    for (auto& [d, window] : dialogs)
      if (window) delete d;
  }

  using account_manager::start;

  // Every dialog made, for the test to delete what the manager leaves open.
  std::vector<std::pair<ui::dialog*, QPointer<QWidget>>> dialogs;
  // Set by the latest login dialog made and not reset when that dialog is deleted, so use it only
  // while the dialog lives.
  ui::acc::ui_login_dialog* login = nullptr;
  ui::acc::ui_email_verification_dialog* verification = nullptr;
  std::vector<std::string> made;
  int completed_logins = 0;

 protected:
  acc::loading_dialog* create_loading_dialog() override {
    made.push_back("loading");
    return kept(ui::acc::show_loading_dialog());
  }
  acc::login_dialog* create_login_dialog() override {
    made.push_back("login");
    auto* d = ui::acc::show_login_dialog();
    login = dynamic_cast<ui::acc::ui_login_dialog*>(d);
    return kept(d);
  }
  acc::email_verification_dialog* create_email_verification_dialog() override {
    made.push_back("verification");
    auto* d = ui::acc::show_email_verification_dialog();
    verification = dynamic_cast<ui::acc::ui_email_verification_dialog*>(d);
    return kept(d);
  }
  acc::logout_dialog* create_logout_dialog() override {
    made.push_back("logout");
    return kept(ui::acc::show_logout_dialog());
  }
  void display_error(const wstring& title, const wstring& message) override {
    ui::ui_theme::theme_->show_critical(nullptr, QString::fromStdU16String(title),
                                        QString::fromStdU16String(message));
  }
  void display_info(const wstring& title, const wstring& message) override {
    ui::ui_theme::theme_->show_information(nullptr, QString::fromStdU16String(title),
                                           QString::fromStdU16String(message));
  }
  void complete_login(const std::function<void()>& callback) override {
    // Counted before the base class runs, so the callback already sees the new total.
    ++completed_logins;
    account_manager::complete_login(callback);
  }
  net::cloud_client& cloud_client() override { return client_; }
  settings_storage& sett_storage() override { return settings_; }
  acc::credential_store& credentials() override { return credentials_; }
  void clear_session() override {}

 private:
  // The interface pointer is cross-cast to ui::dialog and used without a null check, so every
  // dialog passed in must derive from both. The parameter hides the member of the same name.
  template <typename Interface>
  Interface* kept(Interface* made) {
    auto* d = dynamic_cast<ui::dialog*>(made);
    dialogs.emplace_back(d, d->widget());
    return made;
  }

  net::cloud_client& client_;
  settings_storage& settings_;
  acc::credential_store& credentials_;
};

}  // namespace varnex::test
