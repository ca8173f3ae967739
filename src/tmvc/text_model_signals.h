#pragma once

#include <boost/signals2/signal.hpp>

#include "tmvc/position.h"

namespace tmvc {

// The change signals of a text model. The selection model is the only listener of the two
// late signals, so caret and anchor move after everyone else has seen an edit.
struct text_model_signals {
  using range_signal = boost::signals2::signal<void(const range&)>;

  range_signal before_insert;
  range_signal after_inserted;
  range_signal after_inserted_late;
  range_signal before_erase;
  range_signal after_erased;
  range_signal after_erased_late;
  range_signal before_replace;
  range_signal after_replaced;
};

}  // namespace tmvc
