#pragma once

#include <boost/program_options/options_description.hpp>

namespace varnex::log_init {

// The "Logging options" group of the command line.
boost::program_options::options_description log_options();

// Reads "log-level" and "log-file" from the arguments (ignoring everything else) and sets up
// logging with console output. Errors of the option and logging libraries are thrown.
void initialize(int argc, const char* const* argv);

}  // namespace varnex::log_init
