#include "tmvc_qt/standard_keys.h"

#include <QHash>

namespace tmvc::qt::impl {
namespace {

// For each key combination that a standard key is bound to alone, the standard keys it stands
// for. Bindings of several combinations in a row never match one key press.
const QHash<int, std::bitset<128>>& bindings() {
  static const QHash<int, std::bitset<128>> table = [] {
    QHash<int, std::bitset<128>> out;
    for (int k = QKeySequence::UnknownKey + 1; k <= QKeySequence::Cancel; ++k)
      for (const QKeySequence& sequence :
           QKeySequence::keyBindings(static_cast<QKeySequence::StandardKey>(k)))
        if (sequence.count() == 1) out[sequence[0].toCombined()].set(static_cast<std::size_t>(k));
    return out;
  }();
  return table;
}

}  // namespace

standard_keys::standard_keys(const QKeyEvent* event) {
  // As matches() does: the keypad and group switch modifiers make no difference.
  const int combined = (event->modifiers() | event->key()) &
                       ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  bits_ = bindings().value(combined);
}

}  // namespace tmvc::qt::impl
