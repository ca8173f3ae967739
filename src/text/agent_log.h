#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "text/log_message.h"

namespace varnex::text {

// A chat log: messages in the order said. The log owns them; they live as long as the log and
// are never removed or changed, so pointers to them stay valid.
class agent_log {
 public:
  virtual ~agent_log() = default;
  virtual void add(std::unique_ptr<log_message>&& message) = 0;
};

class simple_log : public agent_log {
 public:
  simple_log() = default;
  simple_log(const simple_log&) = delete;
  simple_log& operator=(const simple_log&) = delete;
  // Destroys the messages in the order they were added.
  ~simple_log() override;

  void add(std::unique_ptr<log_message>&& message) override;
  const std::vector<std::unique_ptr<log_message>>& messages() const { return messages_; }

 private:
  std::vector<std::unique_ptr<log_message>> messages_;
};

// A log that announces each message: message_adding before it is appended, message_added
// after, both with the same pointer.
class interactive_log : public simple_log {
 public:
  using message_signal = boost::signals2::signal<void(const log_message*)>;

  message_signal message_adding;
  message_signal message_added;

  void add(std::unique_ptr<log_message>&& message) override;
};

}  // namespace varnex::text
