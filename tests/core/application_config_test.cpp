#include "core/application_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <boost/program_options/errors.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/string_converter.h"

namespace {

// Plain byte-for-byte UTF-8 handling is enough for the ASCII and UTF-8 values used here.
class utf8_converter : public varnex::string_converter {
 public:
  varnex::wstring string_from_utf8(const std::string& s) const override {
    varnex::wstring out;
    for (std::size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      char32_t cp;
      int n;
      if (c < 0x80) {
        cp = c;
        n = 1;
      } else if (c >> 5 == 6) {
        cp = c & 0x1F;
        n = 2;
      } else if (c >> 4 == 14) {
        cp = c & 0x0F;
        n = 3;
      } else {
        cp = c & 0x07;
        n = 4;
      }
      for (int k = 1; k < n; ++k)
        cp = (cp << 6) | (s[i + k] & 0x3F);
      i += n;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(cp));
      }
    }
    return out;
  }
  varnex::wstring string_from_locale(const std::string& s) const override {
    return string_from_utf8(s);
  }
  std::string string_to_utf8(const varnex::wstring&) const override { return {}; }
};

struct parse_outcome {
  int code;
  std::string out;
  std::string err;
};

parse_outcome parse(varnex::application_config& config, std::vector<std::string> args) {
  args.insert(args.begin(), "penlark");
  std::vector<const char*> argv;
  for (auto& a : args)
    argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = 0;
  try {
    code = config.parse_command_line(static_cast<int>(argv.size()), argv.data(), "penlark");
  } catch (...) {
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    throw;
  }
  return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

// Sets (or, with null, removes) an environment variable for one scope.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~scoped_env() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class application_config_test : public ::testing::Test {
 protected:
  utf8_converter converter;
  varnex::application_config config;
};

const char* const help_text =
    "Usage: penlark [options]\n"
    "\n"
    "Options:\n"
    "  --help                 Show this help message\n"
    "  --version              Show version information\n"
    "  --fake-cloud           Use fake in-memory cloud client\n"
    "  --openai               Use OpenAI API instead of cloud backend\n"
    "  --openai-key arg       OpenAI API key (default: $OPENAI_API_KEY)\n"
    "  --openai-model arg     OpenAI model name\n"
    "  --server-url arg       Override server URL\n"
    "\n"
    "Logging options:\n"
    "  --log-level arg        Log levels config (e.g. \"prefix:trace,prefix:debug,inf\n"
    "                         o\")\n"
    "  --log-file arg         Path to log file\n"
    "\n";

}  // namespace

TEST_F(application_config_test, defaults) {
  EXPECT_FALSE(config.fake_cloud());
  EXPECT_EQ(config.server_url(), u"https://cloud.penlark.example/api");
  EXPECT_FALSE(config.openai_enabled());
  EXPECT_EQ(config.openai_key(), u"");
  EXPECT_EQ(config.openai_model(), u"gpt-5.1");
}

TEST_F(application_config_test, help_and_version_win_and_change_nothing) {
  struct row {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<row> rows = {
      {{"--help"}, help_text},
      {{"--version", "--help"}, help_text},
      {{"--openai", "--help"}, help_text},
      {{"--fake-cloud", "--help", "--server-url=x"}, help_text},
      {{"--version"}, "Penlark 0.2.0\n"},
      {{"--openai", "--version"}, "Penlark 0.2.0\n"},
      {{"--vers"}, "Penlark 0.2.0\n"},
  };
  for (const auto& r : rows) {
    varnex::application_config c;
    auto result = parse(c, r.args);
    SCOPED_TRACE(r.args.front());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(c.fake_cloud());
    EXPECT_EQ(c.server_url(), u"https://cloud.penlark.example/api");
  }
}

TEST_F(application_config_test, openai_without_key_is_the_one_error) {
  const scoped_env no_key("OPENAI_API_KEY", nullptr);
  auto result = parse(config, {"--fake-cloud", "--openai"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err, "Error: --openai-key is required when --openai is set\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(config.fake_cloud());
  EXPECT_FALSE(config.openai_enabled());
}

TEST_F(application_config_test, values_prefixes_and_ignored_words) {
  auto result = parse(
      config, {"stray", "--fake", "--unknown-option", "--openai", "--openai-key", "sk-\xc3\xa9",
               "--openai-model=gpt-x", "--server-url", "http://127.0.0.1:8080/api"});
  EXPECT_EQ(result.code, 0);
  EXPECT_TRUE(config.fake_cloud());
  EXPECT_TRUE(config.openai_enabled());
  EXPECT_EQ(config.openai_key(), u"sk-\u00e9");
  EXPECT_EQ(config.openai_model(), u"gpt-x");
  EXPECT_EQ(config.server_url(), u"http://127.0.0.1:8080/api");
}

// The key stays out of the process list: the environment gives it when the option is absent,
// and the option wins when both are there. An empty variable counts as no key.
TEST_F(application_config_test, openai_key_from_the_environment) {
  struct row {
    const char* env;
    std::vector<std::string> args;
    int code;
    std::u16string key;
  };
  const std::vector<row> rows = {
      {"sk-env", {"--openai"}, 0, u"sk-env"},
      {"sk-env", {"--openai", "--openai-key", "sk-arg"}, 0, u"sk-arg"},
      {"", {"--openai"}, 2, u""},
  };
  for (const auto& r : rows) {
    const scoped_env key("OPENAI_API_KEY", r.env);
    varnex::application_config c;
    auto result = parse(c, r.args);
    SCOPED_TRACE(r.args.size());
    EXPECT_EQ(result.code, r.code);
    EXPECT_EQ(c.openai_enabled(), r.code == 0);
    EXPECT_EQ(c.openai_key(), r.key);
  }
}

TEST_F(application_config_test, key_and_model_without_openai_change_nothing) {
  auto result = parse(config, {"--openai-key", "k", "--openai-model", "m"});
  EXPECT_EQ(result.code, 0);
  EXPECT_FALSE(config.openai_enabled());
  EXPECT_EQ(config.openai_key(), u"");
  EXPECT_EQ(config.openai_model(), u"gpt-5.1");
}

// The key goes wherever the test variable points, so it may move the OpenAI address to a
// port of the IPv4 loopback and nowhere else: any other value stops the start and leaves
// OpenAI off.
TEST_F(application_config_test, openai_test_address_only_on_the_loopback) {
  const char* const refused_text =
      "Error: PENLARK_OPENAI_TEST_ADDRESS must be http://127.0.0.1:PORT\n";
  struct row {
    const char* value;
    bool accepted;
  };
  const std::vector<row> rows = {
      {"http://127.0.0.1:8080", true},
      {"http://127.0.0.1:1", true},
      {"http://127.0.0.1:65535", true},
      {"http://127.0.0.1:0", false},
      {"http://127.0.0.1:65536", false},
      {"http://127.0.0.1:99999", false},
      {"http://127.0.0.1:123456", false},
      {"http://127.0.0.1:08080", false},
      {"http://127.0.0.1:+80", false},
      {"http://127.0.0.1:", false},
      {"http://127.0.0.1", false},
      {"http://127.0.0.1/", false},
      {"http://127.0.0.1:8080/", false},
      {"http://127.0.0.1:8080/v1", false},
      {"http://127.0.0.1:8080?x=1", false},
      {"http://127.0.0.1:8080#x", false},
      {"http://127.0.0.1:8080 ", false},
      {" http://127.0.0.1:8080", false},
      {"http://127.0.0.1:8080\n", false},
      {"https://127.0.0.1:8080", false},
      {"HTTP://127.0.0.1:8080", false},
      {"http://localhost:8080", false},
      {"http://127.0.0.2:8080", false},
      {"http://[::1]:8080", false},
      {"http://2130706433:8080", false},
      {"http://127.1:8080", false},
      {"http://user@127.0.0.1:8080", false},
      {"http://user:pw@127.0.0.1:8080", false},
      {"http://127.0.0.1:8080@attacker.example", false},
      {"http://127.0.0.1.attacker.example:8080", false},
      {"127.0.0.1:8080", false},
      {"https://api.openai.com", false},
  };
  const scoped_env key("OPENAI_API_KEY", "sk-env");
  for (const auto& r : rows) {
    const scoped_env moved("PENLARK_OPENAI_TEST_ADDRESS", r.value);
    varnex::application_config c;
    SCOPED_TRACE(r.value);
    auto result = parse(c, {"--openai"});
    EXPECT_EQ(result.code, r.accepted ? 0 : 2);
    EXPECT_EQ(result.err, r.accepted ? "" : refused_text);
    EXPECT_EQ(c.openai_enabled(), r.accepted);
    EXPECT_EQ(c.openai_address(), r.accepted ? r.value : "");
  }
}

// Unset or empty, the variable leaves the service's own address; without --openai no key is
// sent anywhere, so the variable is not looked at.
TEST_F(application_config_test, openai_test_address_absent_or_unused) {
  const scoped_env key("OPENAI_API_KEY", "sk-env");
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const scoped_env moved("PENLARK_OPENAI_TEST_ADDRESS", value);
    varnex::application_config c;
    EXPECT_EQ(parse(c, {"--openai"}).code, 0);
    EXPECT_TRUE(c.openai_enabled());
    EXPECT_EQ(c.openai_address(), "");
  }
  const scoped_env moved("PENLARK_OPENAI_TEST_ADDRESS", "http://localhost:1");
  varnex::application_config c;
  EXPECT_EQ(parse(c, {"--fake-cloud"}).code, 0);
  EXPECT_EQ(c.openai_address(), "");
}

TEST_F(application_config_test, option_library_errors_are_thrown) {
  const std::vector<std::vector<std::string>> rows = {
      {"--server-url"},                  // value missing
      {"--fake-cloud=yes"},              // value given to a switch
      {"--fake-cloud", "--fake-cloud"},  // given twice
      {"--open"},                        // prefix of openai, openai-key and openai-model
      {"--log"},                         // prefix of log-level and log-file
  };
  for (const auto& args : rows) {
    varnex::application_config c;
    SCOPED_TRACE(args.front());
    EXPECT_THROW(parse(c, args), boost::program_options::error);
  }
}

TEST_F(application_config_test, json_reader) {
  struct row {
    std::string json;
    bool ok;
    std::string error;
  };
  const std::vector<row> rows = {
      {"{}", true, ""},
      {"[1]", false, "JSON root must be an object"},
      {"{", false, "malformed JSON"},
      {R"({"fake_cloud": 1})", false, "\"fake_cloud\" must be a boolean"},
      {R"({"server_url": true})", false, "\"server_url\" must be a string"},
      {R"({"openai": "x"})", false, "\"openai\" must be an object"},
      {R"({"openai": {"key": 5}})", false, "\"openai.key\" must be a string"},
      {R"({"openai": {"model": null}})", false, "\"openai.model\" must be a string"},
  };
  for (const auto& r : rows) {
    varnex::application_config c;
    SCOPED_TRACE(r.json);
    auto result = c.read_json_string(r.json);
    EXPECT_EQ(result.ok, r.ok);
    EXPECT_EQ(result.error, r.error);
  }

  // A failure keeps what the earlier keys set.
  auto partial = config.read_json_string(R"({"fake_cloud": true, "server_url": 3})");
  EXPECT_FALSE(partial.ok);
  EXPECT_TRUE(config.fake_cloud());

  varnex::application_config model_only;
  EXPECT_TRUE(model_only.read_json_string(R"({"openai": {"model": "m"}})").ok);
  EXPECT_EQ(model_only.openai_model(), u"m");
  EXPECT_FALSE(model_only.openai_enabled());

  varnex::application_config full;
  EXPECT_TRUE(
      full.read_json_string(
              R"({"fake_cloud": true, "server_url": "https://h/api", "openai": {"key": "k"}})")
          .ok);
  EXPECT_TRUE(full.fake_cloud());
  EXPECT_EQ(full.server_url(), u"https://h/api");
  EXPECT_TRUE(full.openai_enabled());
  EXPECT_EQ(full.openai_key(), u"k");
}

TEST_F(application_config_test, json_file_reader) {
  const std::string path = testing::TempDir() + "penlark_config_test.json";
  { std::ofstream(path) << R"({"fake_cloud": true})"; }
  EXPECT_TRUE(config.read_json_file(path).ok);
  EXPECT_TRUE(config.fake_cloud());
  std::remove(path.c_str());

  auto missing = config.read_json_file(path);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "could not open file: " + path);
}
