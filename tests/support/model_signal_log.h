#pragma once

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

#include "tmvc/position.h"

namespace penlark_test {

inline std::string to_string(const tmvc::range& r) {
  return std::to_string(r.start.line) + "," + std::to_string(r.start.column) + "-" +
         std::to_string(r.end.line) + "," + std::to_string(r.end.column);
}

// Records the eight change signals of a text model, or of anything that offers them (the
// editor document), as "name l,c-l,c" in the order they fire.
template <class Model>
void record_model_signals(Model& m, std::vector<std::string>& log,
                          std::vector<boost::signals2::scoped_connection>& connections) {
  const auto hook = [&](auto& sig, const char* name) {
    connections.emplace_back(sig.connect([&log, name](const tmvc::range& r) {
      log.push_back(std::string(name) + " " + to_string(r));
    }));
  };
  hook(m.before_insert, "before_insert");
  hook(m.after_inserted, "after_inserted");
  hook(m.after_inserted_late, "after_inserted_late");
  hook(m.before_erase, "before_erase");
  hook(m.after_erased, "after_erased");
  hook(m.after_erased_late, "after_erased_late");
  hook(m.before_replace, "before_replace");
  hook(m.after_replaced, "after_replaced");
}

}  // namespace penlark_test
