/*
 * Declares the two logging options, reads them from the command line and hands their values to
 * log::initialize.
 */
#include "core/log_init.h"

#include <boost/program_options.hpp>

#include "core/log/log.h"

namespace po = boost::program_options;

namespace varnex::log_init {

po::options_description log_options() {
  po::options_description options("Logging options", 80, 40);
  // clang-format off
  options.add_options()
    ("log-level", po::value<std::string>(),
     "Log levels config (e.g. \"prefix:trace,prefix:debug,info\")")
    // A plain string, so that a path with blanks survives intact.
    ("log-file", po::value<std::string>(), "Path to log file");
  // clang-format on
  return options;
}

void initialize(int argc, const char* const* argv) {
  po::variables_map vm;
  // Without allow_unregistered, an option known only to another part of the program would throw
  // here.
  po::store(po::command_line_parser(argc, argv).options(log_options()).allow_unregistered().run(),
            vm);
  po::notify(vm);
  // An absent option becomes an empty string, which log::initialize takes as no prefix rules with
  // the default level info, or as no log file.
  const std::string levels = vm.count("log-level") ? vm["log-level"].as<std::string>() : "";
  const std::string file = vm.count("log-file") ? vm["log-file"].as<std::string>() : "";
  log::initialize(widen_bytes(levels), true, std::filesystem::path(file));
}

}  // namespace varnex::log_init
