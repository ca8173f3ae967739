#pragma once

#include <string>

#include "core/wide_string.h"

namespace varnex {

// The cloud service's built-in base address; request paths are appended after a slash.
inline constexpr const char* default_server_url = "https://cloud.penlark.example/api";

struct config_read_result {
  bool ok = true;
  std::string error;
};

// The start-up configuration, filled from the command line.
class application_config {
 public:
  application_config();
  virtual ~application_config() = default;

  bool fake_cloud() const { return fake_cloud_; }
  void set_fake_cloud(bool value) { fake_cloud_ = value; }
  const wstring& server_url() const { return server_url_; }
  void set_server_url(const wstring& value) { server_url_ = value; }
  bool openai_enabled() const { return openai_enabled_; }
  void set_openai_enabled(bool value) { openai_enabled_ = value; }
  const wstring& openai_key() const { return openai_key_; }
  void set_openai_key(const wstring& value) { openai_key_ = value; }
  const wstring& openai_model() const { return openai_model_; }
  void set_openai_model(const wstring& value) { openai_model_ = value; }
  // Where the OpenAI back end sends its calls; empty means the service's own fixed address.
  // Only the test variable of openai_test_address.h sets it, and only to this computer.
  const std::string& openai_address() const { return openai_address_; }
  void set_openai_address(const std::string& value) { openai_address_ = value; }

  enum parse_outcome { parse_run = 0, parse_stop = 1, parse_error = 2 };

  // 0: run; 1: help or version printed; 2: error reported on standard error.
  // Errors of the option library itself (a missing value, an ambiguous prefix, ...) are
  // thrown as boost::program_options::error for the program entry to report.
  int parse_command_line(int argc, const char* const* argv, const std::string& program_name);

  // Optional JSON configuration; not used by the program entry.
  config_read_result read_json_string(const std::string& json);
  config_read_result read_json_file(const std::string& path);

 private:
  bool fake_cloud_ = false;
  wstring server_url_;
  bool openai_enabled_ = false;
  wstring openai_key_;
  wstring openai_model_ = u"gpt-5.1";
  std::string openai_address_;
};

}  // namespace varnex
