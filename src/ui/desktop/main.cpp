#include <spdlog/common.h>
#include <boost/program_options/errors.hpp>
#include <iostream>

#include "core/application_config.h"
#include "core/log/log.h"
#include "core/log_init.h"
#include "ui/qt_string_converter.h"

int main(int argc, char** argv) {
  varnex::qt_string_converter converter;
  varnex::application_config config;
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

  VARNEX_LOG_INFO("app", "The desktop window is not available yet; exiting");
  return 0;
}
