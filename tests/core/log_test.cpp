/*
 * Checks how a configuration string picks a logger's level and where its lines go. The
 * configuration is shared by the whole process and is applied when a name is first asked for, so
 * each check initializes first and then asks for an unused name. Tests leave their last
 * configuration behind, so none may rely on a default without setting it.
 */
#include "core/log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "core/product.h"

using spdlog::level::level_enum;
namespace lvl = spdlog::level;

namespace {

// Every check asks for loggers no earlier check made, since loggers keep their first level.
std::string fresh(const std::string& name) {
  // Shared by all tests in the process, so no name comes twice. The number goes at the end to
  // leave prefix matching intact: "cloud" may become "cloud#3", which still starts with "cloud".
  static std::atomic<int> counter{0};
  return name + "#" + std::to_string(counter++);
}

level_enum level_after(const char16_t* config, const std::string& name) {
  varnex::log::initialize(config, false, {});
  return varnex::log::get_logger(fresh(name).c_str())->level();
}

}  // namespace

TEST(log_test, level_words) {
  // Matching is case-sensitive, and a word that is not known gives off rather than the info
  // default.
  const std::pair<const char16_t*, level_enum> rows[] = {
      {u"trace", lvl::trace}, {u"debug", lvl::debug},
      {u"info", lvl::info},   {u"warning", lvl::warn},
      {u"warn", lvl::warn},   {u"error", lvl::err},
      {u"err", lvl::err},     {u"critical", lvl::critical},
      {u"off", lvl::off},     {u"INFO", lvl::off},
      {u"", lvl::off},        {u"verbose", lvl::off},
  };
  for (const auto& [word, level] : rows)
    EXPECT_EQ(varnex::log::parse_level(word), level);
}

TEST(log_test, prefix_levels_and_defaults) {
  struct row {
    const char16_t* config;
    const char* name;
    level_enum level;
  };
  // An item with a colon sets the level for a name prefix, one without sets the default, and later
  // items win. In "debug,,info" the default goes from debug to off to info.
  const row rows[] = {
      {u"", "http", lvl::info},
      {u"debug", "http", lvl::debug},
      {u"cloud:trace,warning", "cloud", lvl::trace},
      {u"cloud:trace,warning", "http", lvl::warn},
      {u"text:debug,text/agent:error", "text/agent", lvl::err},
      {u"text:debug,text/agent:error", "textual", lvl::debug},  // plain prefix, not a path
      {u"cloud:debug,cloud:error", "cloud", lvl::err},          // later item wins
      {u"debug,", "http", lvl::debug},                          // final comma adds nothing
      {u"debug,,", "http", lvl::off},                           // empty item means off
      {u"debug,,info", "http", lvl::info},
      {u",debug", "http", lvl::debug},
      {u"cloud:", "cloud", lvl::off},
      {u":trace", "cloud", lvl::info},  // the empty prefix matches nothing
      {u"cloud:debug:x", "cloud", lvl::off},
      {u"cloud:debug", "clou", lvl::info},  // a prefix longer than the name
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name));
    EXPECT_EQ(level_after(r.config, r.name), r.level);
  }
}

TEST(log_test, logger_keeps_its_level_across_later_configurations) {
  varnex::log::initialize(u"error", false, {});
  const std::string name = fresh("kept");
  auto* first = varnex::log::get_logger(name.c_str());
  varnex::log::initialize(u"trace", false, {});
  // The same object comes back, still at the error level it was created with, although trace is
  // now configured.
  EXPECT_EQ(varnex::log::get_logger(name.c_str()), first);
  EXPECT_EQ(first->level(), lvl::err);
}

TEST(log_test, file_sink_appends_lines_with_source_location) {
  // The file gets a line before logging starts, so truncating it instead of appending would show.
  const std::string path = testing::TempDir() + "penlark log test.log";
  { std::ofstream(path) << "earlier line\n"; }
  varnex::log::initialize(u"", false, path);
  const std::string name = fresh("filetest");
  VARNEX_LOG_INFO(name.c_str(), "hello {}", 42);
  VARNEX_LOG_DEBUG(name.c_str(), "not written at info");
  // Lines may still be buffered, so they are flushed before the file is read back.
  varnex::log::get_logger(name.c_str())->flush();
  varnex::log::initialize(u"", false, {});

  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // starts-with check.
  EXPECT_EQ(text.rfind("earlier line\n", 0), 0u);
  EXPECT_NE(text.find("[" + name + "] [info] [log_test.cpp:"), std::string::npos);
  EXPECT_NE(text.find("] hello 42\n"), std::string::npos);
  EXPECT_EQ(text.find("not written"), std::string::npos);
  std::remove(path.c_str());
}

TEST(log_test, no_sinks_means_a_discarding_logger) {
  varnex::log::initialize(u"trace", false, {});
  auto* logger = varnex::log::get_logger(fresh("silent").c_str());
  ASSERT_EQ(logger->sinks().size(), 1u);
  logger->info("goes nowhere");
}

TEST(product_test, identity) {
  EXPECT_EQ(varnex::product_name(), u"Penlark");
  // The version also appears in the full name below, so both expectations change together.
  EXPECT_EQ(varnex::product_version(), u"0.2.0");
  EXPECT_EQ(varnex::full_product_name(), u"Penlark version 0.2.0");
  EXPECT_EQ(varnex::website_url(), u"https://penlark.example");
}
