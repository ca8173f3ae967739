/*
 * Collects the start-up settings from the command line and from JSON, given as text or as a file.
 * Both sources write the same fields and touch only the settings they are given, so the later call
 * wins where they overlap. Command-line failures are printed here and returned as a code, while
 * JSON failures come back as a message in the result.
 */
#include "core/application_config.h"

#include <boost/program_options.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/log_init.h"
#include "core/openai_test_address.h"
#include "core/product.h"
#include "core/string_converter.h"

namespace po = boost::program_options;

namespace varnex {

application_config::application_config() : server_url_(widen_bytes(default_server_url)) {}

int application_config::parse_command_line(int argc, const char* const* argv,
                                           const std::string& program_name) {
  po::options_description options("Options", 80, 40);
  // clang-format off
  options.add_options()
    ("help", "Show this help message")
    ("version", "Show version information")
    ("fake-cloud", "Use fake in-memory cloud client")
    ("openai", "Use OpenAI API instead of cloud backend")
    ("openai-key", po::value<std::string>(), "OpenAI API key (default: $OPENAI_API_KEY)")
    ("openai-model", po::value<std::string>(), "OpenAI model name")
    ("server-url", po::value<std::string>(), "Override server URL");
  // clang-format on
  options.add(log_init::log_options());

  po::variables_map vm;
  // Options that are not registered are passed over instead of throwing, but a known option that
  // lacks its required value still throws out of this function.
  po::store(po::command_line_parser(argc, argv).options(options).allow_unregistered().run(), vm);
  po::notify(vm);

  // Help and version return before any field is written, and help wins when both are given.
  if (vm.count("help")) {
    std::cout << "Usage: " << program_name << " [options]\n\n" << options << "\n";
    return parse_stop;
  }
  if (vm.count("version")) {
    std::cout << narrow_units(product_name()) << ' ' << narrow_units(product_version()) << "\n";
    return parse_stop;
  }
  if (vm.count("fake-cloud")) fake_cloud_ = true;
  // Without this switch the key and model options have no effect.
  if (vm.count("openai")) {
    // A key on the command line is visible to every local user; the environment is not.
    const char* from_env = std::getenv("OPENAI_API_KEY");
    std::string key;
    // The option takes precedence over the environment, where an empty variable counts as unset.
    if (vm.count("openai-key"))
      key = vm["openai-key"].as<std::string>();
    else if (from_env && *from_env)
      key = from_env;
    else {
      std::cerr << "Error: --openai-key is required when --openai is set\n";
      return parse_error;
    }
    // The key goes to this address, so a value that is not the loopback stand-in's stops the
    // start instead of being passed over: the key is never sent anywhere else.
    if (const char* moved = std::getenv(openai_test_address_variable); moved && *moved) {
      if (!is_openai_test_address(moved)) {
        std::cerr << "Error: " << openai_test_address_variable
                  << " must be http://127.0.0.1:PORT\n";
        return parse_error;
      }
      openai_address_ = moved;
    }
    // Set only after the key and address checks, so an error return leaves the OpenAI settings as
    // they were.
    openai_enabled_ = true;
    openai_key_ = string_from_utf8(key);
    if (vm.count("openai-model"))
      openai_model_ = string_from_utf8(vm["openai-model"].as<std::string>());
  }
  if (vm.count("server-url")) server_url_ = string_from_utf8(vm["server-url"].as<std::string>());
  return parse_run;
}

config_read_result application_config::read_json_string(const std::string& json) {
  // With exceptions off, bad syntax yields a discarded value, which has to be tested before
  // anything else is read from it.
  const auto root = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return {false, "malformed JSON"};
  if (!root.is_object()) return {false, "JSON root must be an object"};

  // Each setting is stored as soon as its own check passes, so a later error does not undo it:
  // {"fake_cloud":true,"server_url":5} fails, yet `fake_cloud_` is already true. Unknown keys are
  // ignored.
  if (auto it = root.find("fake_cloud"); it != root.end()) {
    if (!it->is_boolean()) return {false, "\"fake_cloud\" must be a boolean"};
    fake_cloud_ = it->get<bool>();
  }
  if (auto it = root.find("server_url"); it != root.end()) {
    if (!it->is_string()) return {false, "\"server_url\" must be a string"};
    server_url_ = string_from_utf8(it->get<std::string>());
  }
  if (auto it = root.find("openai"); it != root.end()) {
    if (!it->is_object()) return {false, "\"openai\" must be an object"};
    if (auto key = it->find("key"); key != it->end()) {
      if (!key->is_string()) return {false, "\"openai.key\" must be a string"};
      // The presence of a key is what enables OpenAI here; an object with only a model stores the
      // model and leaves the switch alone.
      openai_enabled_ = true;
      openai_key_ = string_from_utf8(key->get<std::string>());
    }
    if (auto model = it->find("model"); model != it->end()) {
      if (!model->is_string()) return {false, "\"openai.model\" must be a string"};
      openai_model_ = string_from_utf8(model->get<std::string>());
    }
  }
  return {true, {}};
}

// Binary mode hands the parser the file's bytes unchanged. An empty file opens normally and is
// then reported as malformed JSON.
config_read_result application_config::read_json_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, "could not open file: " + path};
  std::ostringstream content;
  content << in.rdbuf();
  return read_json_string(content.str());
}

}  // namespace varnex
