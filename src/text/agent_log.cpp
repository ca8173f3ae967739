#include "text/agent_log.h"

namespace varnex::text {

simple_log::~simple_log() {
  for (auto& m : messages_)
    m.reset();
}

void simple_log::add(std::unique_ptr<log_message>&& message) {
  // A log holds messages only; an empty owner adds nothing.
  if (!message) return;
  messages_.push_back(std::move(message));
}

void interactive_log::add(std::unique_ptr<log_message>&& message) {
  if (!message) return;
  const log_message* const added = message.get();
  message_adding(added);
  simple_log::add(std::move(message));
  message_added(added);
}

}  // namespace varnex::text
