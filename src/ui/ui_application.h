#pragma once

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>

#include "app/application.h"
#include "ui/qt_settings_storage.h"

namespace varnex {
class document;
}

namespace varnex::ui {

class font_model;
class qt_document_manager_ui;
class text_actions_actions;
class selected_ai_chat;
class cloud_document_list_model;
class document_edit_actions;
class ui_app_settings;
namespace acc {
class loading_dialog;
}

// A Qt event that carries work for the GUI thread. Destroyed undelivered, it drops the work.
class callback_event : public QEvent {
 public:
  // Registered with Qt once, so that no other event of a user type is taken for this one.
  static QEvent::Type event_type();

  explicit callback_event(std::function<void()> function)
      : QEvent(event_type()), function_(std::move(function)) {}

  void run() const {
    if (function_) function_();
  }

 private:
  std::function<void()> function_;
};

// The core application and Qt's application object in one. It makes the Qt back ends, opens
// the platform settings store and starts the core once the store is readable, makes the
// account dialogs, shows the core's messages, builds and drops the signed-in user's objects
// and the widget of each document, and runs work posted to the GUI thread in posting order,
// also inside nested event loops. The desktop application supplies the configuration, the
// document manager and the settings record, and completes the start with the main window.
class ui_application : public application, public QApplication {
 public:
  // How long the settings store may stay unreadable before the program goes on without it.
  static constexpr int settings_poll_ms = 10;
  static constexpr int settings_give_up_ms = 1000;

  ui_application(int& argc, char** argv);
  ~ui_application() override;

  void post(const std::function<void()>& function);

  // Makes the sign-in's loading screen while the event loop waits for the settings store, so
  // that the start shows it at once. The program asks for it before its event loop runs.
  void prepare_sign_in();

  qt_settings_storage& sett_storage() override;
  virtual ui_app_settings& sett() = 0;
  // A new widget for the document, without parent; null for a kind that has none.
  virtual QWidget* create_document_widget(document& doc);
  bool event(QEvent* e) override;

  net::cloud_client& cloud_client() override;
  QSettings& qt_settings();
  font_model* editor_font() const { return font_model_.get(); }
  // The cloud documents as the documents panel shows them (while a user is signed in).
  cloud_document_list_model* document_list_model() const { return document_list_model_.get(); }
  // The chat of the selected document (while a user is signed in).
  selected_ai_chat* selected_chat() const { return selected_chat_.get(); }
  text_actions_actions* text_action_actions() const { return text_actions_.get(); }
  document_edit_actions* edit_actions() const { return edit_actions_.get(); }
  const QIcon& app_icon() const { return app_icon_; }
  const QIcon& app_icon_blue() const { return app_icon_blue_; }
  QWidget* main_widget() const { return main_widget_; }
  // The session's document-manager UI takes the widget as the parent of its dialogs.
  void set_main_widget(QWidget* widget);
  // The session's document-manager UI (while a user is signed in).
  qt_document_manager_ui& doc_manager_ui() const { return *doc_manager_ui_; }
  // The editor font of sett() reaches the open editors.
  void apply_settings();

  void check_settings_loaded();
  void on_settings_storage_loaded();

 protected:
  void start() override;
  varnex::acc::credential_store& credentials() override;
  varnex::acc::loading_dialog* create_loading_dialog() override;
  varnex::acc::login_dialog* create_login_dialog() override;
  varnex::acc::email_verification_dialog* create_email_verification_dialog() override;
  varnex::acc::logout_dialog* create_logout_dialog() override;
  void display_error(const wstring& title, const wstring& message) override;
  void display_info(const wstring& title, const wstring& message) override;
  void clear_session() override;
  void complete_start() override;
  std::vector<text_action_info> default_action_infos() override;
  void on_document_list_error(const wstring& reason) override;
  std::filesystem::path documents_storage_path() const override;

  // The settings store stayed unreadable: the user learns which file, a copy of it is kept
  // beside it before anything writes over it, and the program goes on with defaults.
  virtual void on_settings_storage_unreadable();

 private:
  std::unique_ptr<qt_settings_storage> settings_storage_;
  std::unique_ptr<net::cloud_client> cloud_client_;
  std::unique_ptr<varnex::acc::credential_store> credentials_;
  std::unique_ptr<document_edit_actions> edit_actions_;
  std::unique_ptr<text_actions_actions> text_actions_;
  std::unique_ptr<cloud_document_list_model> document_list_model_;
  std::unique_ptr<selected_ai_chat> selected_chat_;
  boost::signals2::scoped_connection rename_failed_;
  std::unique_ptr<font_model> font_model_;
  QIcon app_icon_;
  QIcon app_icon_blue_;
  std::unique_ptr<qt_document_manager_ui> doc_manager_ui_;
  QPointer<QWidget> main_widget_;
  std::unique_ptr<acc::loading_dialog> prepared_loading_dialog_;
  int settings_waited_ms_ = 0;
};

}  // namespace varnex::ui
