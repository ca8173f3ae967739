#include "ui/desktop/desktop_application.h"

#include <QFileDialog>

#include "core/log/log.h"
#include "documents/loadable_cloud_ai_text_document.h"
#include "documents/loadable_file_ai_text_document.h"
#include "documents/multi_document_manager.h"
#include "ui/desktop/main_window.h"
#include "ui/icon_loader.h"
#include "ui/qt_document_manager_ui.h"
#include "ui/qt_settings_storage.h"
#include "ui/ui_theme.h"

namespace varnex::ui::desktop {

desktop_application::desktop_application(int& argc, char** argv)
    : ui_application(argc, argv), pick_open_file([](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QObject::tr("Select file to open"));
      }) {
  QCoreApplication::setApplicationName(QStringLiteral("penlark-desktop"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Penlark"));
  ui_theme::theme_->init_app(*this);
  QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
  install_icon_theme();
}

desktop_application::~desktop_application() {
  main_window_.reset();
  end_session();
  cancel_operations();
}

void desktop_application::set_config(const desktop_application_config& config) {
  config_ = config;
}

const application_config& desktop_application::config() const {
  return config_;
}

multi_document_manager& desktop_application::multi_doc_manager() {
  return static_cast<multi_document_manager&>(*doc_manager());
}

void desktop_application::start() {
  settings_.read(sett_storage());
  ui_application::start();
}

void desktop_application::complete_start() {
  ui_application::complete_start();
  new_document();
  main_window_ = std::make_unique<main_window>(*this);
  main_window_->show();
  VARNEX_LOG_INFO("app", "Main window shown");
}

void desktop_application::clear_session() {
  main_window_.reset();
  ui_application::clear_session();
}

std::unique_ptr<document_manager> desktop_application::create_document_manager() {
  return std::make_unique<multi_document_manager>(
      *documents(), *this, doc_manager_ui(), [this](cloud_document_list_item* it) {
        return std::make_unique<loadable_cloud_ai_text_document>(cloud_client(), *this,
                                                                 *documents(), it, openai_cfg());
      });
}

void desktop_application::new_document() {
  multi_doc_manager().new_document([this](const wstring& name) {
    return std::make_unique<loadable_file_ai_text_document>(
        std::filesystem::path(), name, cloud_client(), *this, sett_storage(), openai_cfg());
  });
}

void desktop_application::open() {
  const QString path = pick_open_file(main_window_.get());
  if (path.isEmpty()) return;
  open_file(std::filesystem::path(path.toStdU16String()));
}

void desktop_application::open_file(const std::filesystem::path& path) {
  multi_document_manager& manager = multi_doc_manager();
  if (document* open = manager.find_open_file_document(path)) {
    manager.set_selected_document(open);
    return;
  }
  manager.add_document([this, path]() -> std::unique_ptr<document> {
    return std::make_unique<loadable_file_ai_text_document>(path, wstring(), cloud_client(), *this,
                                                            sett_storage(), openai_cfg());
  });
}

void desktop_application::save_and_apply_settings(const desktop_app_settings& settings) {
  settings_.font = settings.font;
  settings_.write(sett_storage());
  apply_settings();
}

}  // namespace varnex::ui::desktop
