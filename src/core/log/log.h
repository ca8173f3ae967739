#pragma once

#include <spdlog/spdlog.h>

#include <filesystem>

#include "core/wide_string.h"

namespace varnex::log {

// Replaces the process-wide logging configuration: comma-separated items, each
// "prefix:level" or a bare default level; console output; a log file appended to (empty:
// none). Loggers made earlier keep what they had. A file that cannot be opened throws
// spdlog::spdlog_ex.
void initialize(wstring_view levels, bool console, const std::filesystem::path& file);

// The named logger, made on first request with the current sinks and the level of the
// longest matching prefix.
spdlog::logger* get_logger(const char* name);

// A level word; anything not in the table, the empty word included, means off.
spdlog::level::level_enum parse_level(wstring_view word);

}  // namespace varnex::log

// Log through a named logger with the call's source location.
#define VARNEX_LOG(name, lvl, ...)                                                        \
  do {                                                                                    \
    ::spdlog::logger* varnex_logger_ = ::varnex::log::get_logger(name);                   \
    if (varnex_logger_->should_log(lvl))                                                  \
      varnex_logger_->log(::spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, lvl, \
                          __VA_ARGS__);                                                   \
  } while (false)

#define VARNEX_LOG_TRACE(name, ...) VARNEX_LOG(name, ::spdlog::level::trace, __VA_ARGS__)
#define VARNEX_LOG_DEBUG(name, ...) VARNEX_LOG(name, ::spdlog::level::debug, __VA_ARGS__)
#define VARNEX_LOG_INFO(name, ...) VARNEX_LOG(name, ::spdlog::level::info, __VA_ARGS__)
#define VARNEX_LOG_WARN(name, ...) VARNEX_LOG(name, ::spdlog::level::warn, __VA_ARGS__)
#define VARNEX_LOG_ERROR(name, ...) VARNEX_LOG(name, ::spdlog::level::err, __VA_ARGS__)
