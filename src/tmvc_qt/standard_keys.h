#pragma once

#include <QKeyEvent>
#include <QKeySequence>

#include <bitset>

namespace tmvc::qt::impl {

// The platform's standard keys that a key event stands for, as QKeyEvent::matches decides them.
// matches() builds the list of one standard key's bindings from the platform theme on every
// call, and a key press asks about some thirty standard keys; this reads the bindings once and
// answers each question with a bit.
class standard_keys {
 public:
  explicit standard_keys(const QKeyEvent* event);

  bool has(QKeySequence::StandardKey key) const {
    return key >= 0 && static_cast<std::size_t>(key) < bits_.size() && bits_.test(key);
  }

 private:
  std::bitset<128> bits_;
};

}  // namespace tmvc::qt::impl
