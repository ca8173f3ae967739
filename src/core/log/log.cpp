/*
 * Keeps one process-wide logging configuration and builds named spdlog loggers from it on demand.
 * A level string is split into a default level and prefix rules, and the result replaces the
 * configuration as a whole. A logger takes its sinks and level from there when its name is first
 * requested, then lives in spdlog's registry. Configuration therefore has to come before the first
 * request for a name, since a registered logger is returned as it is.
 */
#include "core/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varnex::log {
namespace {

struct config {
  spdlog::level::level_enum default_level = spdlog::level::info;
  std::map<std::string, spdlog::level::level_enum> prefix_levels;
  std::vector<spdlog::sink_ptr> sinks;
};

config make_default_config() {
  config c;
  c.sinks.push_back(
      std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic));
  return c;
}

// Built on first use, so a logger requested before initialize still gets a console sink and the
// info level.
config& g_config() {
  static config c = make_default_config();
  return c;
}

spdlog::level::level_enum level_for(const std::string& name, const config& c) {
  auto level = c.default_level;
  std::size_t longest = 0;
  for (const auto& [prefix, prefix_level] : c.prefix_levels) {
    // Only a strictly longer match wins: with "net:debug,net.http:trace", net.http.client gets
    // trace and net.ui gets debug. An empty prefix is skipped, so ":debug" has no effect.
    if (!prefix.empty() && prefix.size() > longest && name.starts_with(prefix)) {
      longest = prefix.size();
      level = prefix_level;
    }
  }
  return level;
}

}  // namespace

spdlog::level::level_enum parse_level(wstring_view word) {
  static const std::map<std::string, spdlog::level::level_enum, std::less<>> table = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},   {"warning", spdlog::level::warn},
      {"warn", spdlog::level::warn},   {"error", spdlog::level::err},
      {"err", spdlog::level::err},     {"critical", spdlog::level::critical},
      {"off", spdlog::level::off}};
  auto it = table.find(narrow_units(word));
  return it == table.end() ? spdlog::level::off : it->second;
}

void initialize(wstring_view levels, bool console, const std::filesystem::path& file) {
  config next;
  while (!levels.empty()) {
    const auto comma = levels.find(u',');
    const wstring_view item = levels.substr(0, comma);
    // The last item needs its own case: npos + 1 wraps to 0, which would keep the same text and
    // loop forever.
    levels = comma == wstring_view::npos ? wstring_view() : levels.substr(comma + 1);
    if (const auto colon = item.find(u':'); colon != wstring_view::npos)
      next.prefix_levels[narrow_units(item.substr(0, colon))] = parse_level(item.substr(colon + 1));
    else
      next.default_level = parse_level(item);
  }
  if (console)
    next.sinks.push_back(
        std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic));
  if (!file.empty())
    next.sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
  // Installed last, so a log file that throws on opening leaves the previous configuration in
  // force.
  g_config() = std::move(next);
}

spdlog::logger* get_logger(const char* name) {
  if (auto existing = spdlog::get(name)) return existing.get();
  const config& c = g_config();
  std::shared_ptr<spdlog::logger> logger;
  if (c.sinks.empty())
    logger =
        std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
  else
    logger = std::make_shared<spdlog::logger>(name, c.sinks.begin(), c.sinks.end());
  logger->set_level(level_for(name, c));
  // The program usually ends by being closed or killed: every line reaches the file at once.
  logger->flush_on(spdlog::level::trace);
  spdlog::register_logger(logger);
  // The registry shares ownership, so the raw pointer stays valid after the local shared_ptr goes,
  // until the logger is dropped there.
  return logger.get();
}

}  // namespace varnex::log
