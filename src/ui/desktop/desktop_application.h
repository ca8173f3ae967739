#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/application_config.h"
#include "ui/ui_app_settings.h"
#include "ui/ui_application.h"

namespace varnex {
class multi_document_manager;
}

namespace varnex::ui::desktop {

class main_window;

// The user-interface settings of the desktop program: the editor font.
class desktop_app_settings : public ui_app_settings {};

// The start-up configuration of the desktop program.
class desktop_application_config : public application_config {
 public:
  virtual ~desktop_application_config() = default;
};

// The desktop program: it names the application, installs the icon theme, holds the
// configuration and the settings, decides which documents the manager makes, opens local
// files and builds the main window once the first document list has loaded.
class desktop_application : public ui_application {
 public:
  // Returns the chosen file, or an empty text when the user cancelled.
  using file_picker = std::function<QString(QWidget* parent)>;

  desktop_application(int& argc, char** argv);
  ~desktop_application() override;

  void set_config(const desktop_application_config& config);
  const application_config& config() const override;
  desktop_app_settings& sett() override { return settings_; }
  multi_document_manager& multi_doc_manager();
  main_window* window() const { return main_window_.get(); }

  void new_document();
  void open();
  void open_file(const std::filesystem::path& path);
  void save_and_apply_settings(const desktop_app_settings& settings);

  // The seam to the modal open-file dialog; Qt's own by default.
  file_picker pick_open_file;

 protected:
  void start() override;
  void complete_start() override;
  void clear_session() override;
  std::unique_ptr<document_manager> create_document_manager() override;

 private:
  desktop_app_settings settings_;
  desktop_application_config config_;
  std::unique_ptr<main_window> main_window_;
};

}  // namespace varnex::ui::desktop
