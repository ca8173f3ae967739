#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log/log.h"

namespace varnex::test {

// Collects what one named logger writes while it lives.
class log_capture {
 public:
  explicit log_capture(const char* name)
      : logger_(log::get_logger(name)),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(100)) {
    sink_->set_pattern("%l %v");
    logger_->sinks().push_back(sink_);
  }
  ~log_capture() {
    auto& sinks = logger_->sinks();
    std::erase(sinks, sink_);
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  std::vector<std::string> lines() const { return sink_->last_formatted(); }

 private:
  spdlog::logger* logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace varnex::test
