#include <malloc.h>
#include <spdlog/common.h>
#include <QApplication>
#include <QStyle>

#include <boost/program_options/errors.hpp>
#include <iostream>

#include "core/log/log.h"
#include "core/log_init.h"
#include "core/product.h"
#include "core/string_converter.h"
#include "ui/desktop/desktop_application.h"
#include "ui/desktop/desktop_ui_theme.h"
#include "ui/qt_string_converter.h"
#include "ui/startup_preload.h"
#include "ui/ui_theme.h"

int main(int argc, char** argv) {
  // glibc raises its threshold for mapping a large block on its own after the first one is
  // freed, and the large short-lived buffers that follow (each window hands its icon to the
  // window manager twice, an image is decoded) then stay resident in the heap. At the default
  // threshold, fixed, they go back to the system when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The number of heaps stays glibc's: with one heap for all threads, the start-up thread and
  // the GUI thread took turns at its lock while the application object was made, 1.5-2 ms of
  // the start for about 150 KB of memory saved.
  varnex::qt_string_converter converter;
  varnex::ui::desktop::desktop_application_config config;
  try {
    switch (config.parse_command_line(argc, argv, "penlark")) {
      case varnex::application_config::parse_stop:
        return 0;
      case varnex::application_config::parse_error:
        return 1;
      default:
        break;
    }
    varnex::log_init::initialize(argc, argv);
  } catch (const boost::program_options::error& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  } catch (const spdlog::spdlog_ex& e) {
    std::cerr << "Error: cannot set up logging: " << e.what() << "\n";
    return 1;
  }

  VARNEX_LOG_INFO("app", "Starting {} {}", varnex::narrow_units(varnex::product_name()),
                  varnex::narrow_units(varnex::product_version()));
  varnex::ui::ui_theme::theme_ = std::make_unique<varnex::ui::desktop::desktop_ui_theme>();
  int exit_code = 0;
  {
    const varnex::ui::startup_preload preload;
    varnex::ui::desktop::desktop_application app(argc, argv);
    app.set_config(config);
    app.prepare_sign_in();
    if (std::unique_ptr<QStyle> style = varnex::ui::ui_theme::theme_->create_app_style())
      QApplication::setStyle(style.release());
    exit_code = QApplication::exec();
  }
  return exit_code;
}
