#include "ui/ui_application.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include "acc/credential_stores.h"
#include "core/log/log.h"
#include "documents/ai_text_document.h"
#include "documents/document_kind.h"
#include "documents/loadable_document.h"
#include "net/fake/fake_cloud_client.h"
#include "net/http_cloud_client.h"
#include "ui/acc/account_dialogs.h"
#include "ui/acc/loading_dialog.h"
#include "ui/acc/qt_oauth_desktop_browser.h"
#include "ui/backend_module.h"
#include "ui/chat/selected_ai_chat.h"
#include "ui/deferred_icon_engine.h"
#include "ui/editor/cloud_document_list_model.h"
#include "ui/editor/default_action_infos.h"
#include "ui/editor/document_edit_actions.h"
#include "ui/editor/loadable_document_widget.h"
#include "ui/editor/text_actions_actions.h"
#include "ui/editor/text_document_widget.h"
#include "ui/font_model.h"
#include "ui/icon_loader.h"
#include "ui/qt_document_manager_ui.h"
#include "ui/qt_event_queue_impl.h"
#include "ui/qt_settings_storage.h"
#include "ui/startup_preload.h"
#include "ui/ui_app_settings.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

QString qstr(const wstring& text) {
  return QString::fromStdU16String(text);
}

QIcon icon_sizes(const QString& prefix) {
  return deferred_icon([prefix] {
    QIcon icon;
    for (const char* size : {"16", "22", "24", "32", "48"})
      icon.addFile(prefix + QLatin1String(size) + QStringLiteral(".png"));
    return icon;
  });
}

}  // namespace

QEvent::Type callback_event::event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

ui_application::ui_application(int& argc, char** argv)
    : application(std::make_unique<qt_event_queue_impl>(*this),
                  // Qt's network manager wants the application object, which the core is
                  // built before; both back ends also come from a module loaded at first use.
                  std::make_unique<deferred_http_client_impl>(),
                  std::make_unique<deferred_oauth_client>(
                      std::make_unique<acc::qt_oauth_desktop_browser>())),
      QApplication(argc, argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("Quorlan Labs"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("penlark.example"));
  app_icon_ = icon_sizes(QStringLiteral(":/images/icon-colored-"));
  app_icon_blue_ = icon_sizes(QStringLiteral(":/images/app-icon-blue-"));
  // Opened before the application name is set: the store is named after the executable.
  settings_storage_ = std::make_unique<qt_settings_storage>();
  QTimer::singleShot(settings_poll_ms, Qt::PreciseTimer, [this] { check_settings_loaded(); });
  // The wait for the settings store leaves the event loop idle: the font database (over the
  // font configuration that the program reads on a thread of its own meanwhile), the small
  // text's font, which the main window's chat panel asks for, and the SVG renderer, which the
  // first window needs, are loaded then. The drawing goes through the program's own icon
  // engine, as every drawing does; Qt's would load two plugins that no window of the start
  // uses.
  QTimer::singleShot(0, this, [] {
    startup_preload::wait();
    QFontMetrics(QApplication::font()).height();
    if (ui_theme::theme_) QFontMetrics(ui_theme::theme_->small_text_font()).height();
    load_icon(QStringLiteral("action-add")).pixmap(16, 16);
  });
}

ui_application::~ui_application() {
  prepared_loading_dialog_.reset();
  keep_window_icon(false);
  // Nothing of the session may outlive the cloud client or the document-manager UI.
  // The session's views of the document manager go before it.
  text_actions_.reset();
  edit_actions_.reset();
  selected_chat_.reset();
  rename_failed_.disconnect();
  document_list_model_.reset();
  end_session();
  cancel_operations();
  font_model_.reset();
}

void ui_application::post(const std::function<void()>& function) {
  QCoreApplication::postEvent(this, new callback_event(function), Qt::NormalEventPriority);
}

bool ui_application::event(QEvent* e) {
  if (e->type() == callback_event::event_type()) {
    static_cast<callback_event*>(e)->run();
    return true;
  }
  return QApplication::event(e);
}

void ui_application::check_settings_loaded() {
  if (settings_storage_->qt_settings().status() != QSettings::NoError) {
    // A malformed file stays unreadable for good: waiting longer would never show a window.
    if (settings_waited_ms_ >= settings_give_up_ms) return on_settings_storage_unreadable();
    settings_waited_ms_ += settings_poll_ms;
    QTimer::singleShot(settings_poll_ms, Qt::PreciseTimer, [this] { check_settings_loaded(); });
    return;
  }
  on_settings_storage_loaded();
}

void ui_application::on_settings_storage_unreadable() {
  const QString file = settings_storage_->qt_settings().fileName();
  const QString copy = file + QStringLiteral(".unreadable-") +
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  const bool kept = QFile::copy(file, copy);
  VARNEX_LOG_ERROR("app", "The settings file {} cannot be read; going on with defaults{}",
                   file.toStdString(), kept ? ", a copy is " + copy.toStdString() : "");
  QString text = QObject::tr(
                     "The settings file %1 could not be read. The program goes on with "
                     "default settings.")
                     .arg(file);
  if (kept) text += QLatin1Char(' ') + QObject::tr("A copy of the file was kept as %1.").arg(copy);
  ui_theme::theme_->show_critical(nullptr, QObject::tr("Settings Error"), text);
  on_settings_storage_loaded();
}

void ui_application::on_settings_storage_loaded() {
  start();
}

void ui_application::start() {
  VARNEX_LOG_DEBUG("app", "Settings store ready; starting");
  keep_window_icon(true);
  if (config().fake_cloud())
    cloud_client_ = std::make_unique<net::fake_cloud_client>(*this);
  else
    cloud_client_ = std::make_unique<net::http_cloud_client>(*this);
  credentials_ = varnex::acc::make_credential_store(config().fake_cloud(), *settings_storage_,
                                                    *this, make_secret_service_store);
  application::start();
}

net::cloud_client& ui_application::cloud_client() {
  return *cloud_client_;
}

qt_settings_storage& ui_application::sett_storage() {
  return *settings_storage_;
}

QSettings& ui_application::qt_settings() {
  return settings_storage_->qt_settings();
}

varnex::acc::credential_store& ui_application::credentials() {
  return *credentials_;
}

void ui_application::prepare_sign_in() {
  // After the warm-up of the fonts, which the screen's texts need.
  QTimer::singleShot(0, this, [this] {
    if (prepared_loading_dialog_) return;
    keep_window_icon(true);
    prepared_loading_dialog_ = acc::prepare_loading_dialog();
  });
}

varnex::acc::loading_dialog* ui_application::create_loading_dialog() {
  if (prepared_loading_dialog_)
    return acc::show_prepared_loading_dialog(std::move(prepared_loading_dialog_));
  return acc::show_loading_dialog();
}

varnex::acc::login_dialog* ui_application::create_login_dialog() {
  return acc::show_login_dialog();
}

varnex::acc::email_verification_dialog* ui_application::create_email_verification_dialog() {
  return acc::show_email_verification_dialog();
}

varnex::acc::logout_dialog* ui_application::create_logout_dialog() {
  return acc::show_logout_dialog();
}

void ui_application::display_error(const wstring& title, const wstring& message) {
  ui_theme::theme_->show_critical(main_widget_, qstr(title), qstr(message));
}

void ui_application::display_info(const wstring& title, const wstring& message) {
  ui_theme::theme_->show_information(main_widget_, qstr(title), qstr(message));
}

void ui_application::on_document_list_error(const wstring& reason) {
  display_error(u"Document List Error", u"Can't load document list: " + reason);
}

std::vector<text_action_info> ui_application::default_action_infos() {
  return ui::default_action_infos();
}

std::filesystem::path ui_application::documents_storage_path() const {
  QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (path.isEmpty()) path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return std::filesystem::path(path.toStdU16String());
}

void ui_application::complete_start() {
  VARNEX_LOG_DEBUG("app", "Document list loaded");
  doc_manager_ui_ = std::make_unique<qt_document_manager_ui>(main_widget_);
  init_document_manager();
  document_list_model_ = std::make_unique<cloud_document_list_model>(*documents());
  rename_failed_ = document_list_model_->rename_failed.connect(
      [this](const wstring& error) { doc_manager_ui_->show_rename_error(error); });
  selected_chat_ = std::make_unique<selected_ai_chat>(*doc_manager());
  font_model_ = std::make_unique<font_model>(sett().font);
  edit_actions_ = std::make_unique<document_edit_actions>(*doc_manager());
  text_actions_ = std::make_unique<text_actions_actions>(*doc_manager(), text_actions());
}

void ui_application::clear_session() {
  text_actions_.reset();
  edit_actions_.reset();
  selected_chat_.reset();
  rename_failed_.disconnect();
  document_list_model_.reset();
  font_model_.reset();
  main_widget_ = nullptr;
  application::clear_session();
  doc_manager_ui_.reset();
}

void ui_application::set_main_widget(QWidget* widget) {
  main_widget_ = widget;
  if (doc_manager_ui_) doc_manager_ui_->set_parent(widget);
}

void ui_application::apply_settings() {
  if (font_model_) font_model_->set_font(sett().font);
}

QWidget* ui_application::create_document_widget(document& doc) {
  if (auto* loadable = as_placeholder(&doc))
    return new loadable_document_widget(
        [this](document& loaded) { return create_document_widget(loaded); }, *loadable, nullptr);
  // Only the program's own kinds: a text document bound to a cloud item or a local file.
  ai_text_document* text = nullptr;
  if (as_cloud_document(&doc) || as_file_document(&doc)) text = assistant_text_document(&doc);
  if (!text || !font_model_ || !edit_actions_ || !text_actions_) return nullptr;
  return new text_document_widget(*text, *edit_actions_, *text_actions_, *font_model_);
}

}  // namespace varnex::ui
