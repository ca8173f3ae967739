#pragma once

#include <string_view>
#include <vector>

#include "tmvc/simple_text_data.h"
#include "tmvc/text_model_signals.h"

namespace tmvc {

// Storage plus the change signals. Edits go through the protocol functions below, which signal
// before and after every change of the storage.
template <class Char>
class basic_simple_text_model : public text_model_signals, public basic_simple_text_data<Char> {
 public:
  explicit basic_simple_text_model(
      std::size_t chunk_lines = basic_simple_text_data<Char>::default_chunk_lines)
      : basic_simple_text_data<Char>(chunk_lines) {}
  basic_simple_text_model(const basic_simple_text_model&) = delete;
  basic_simple_text_model& operator=(const basic_simple_text_model&) = delete;
};

// The protocols check positions and ranges before they signal anything: a bad one throws
// std::out_of_range (see basic_simple_text_data) and no listener hears of it.

// Insert protocol: before_insert from inside the storage insert, then after_inserted and
// after_inserted_late. Empty characters change and emit nothing.
template <class Char>
range model_insert(basic_simple_text_model<Char>& model, position p,
                   std::basic_string_view<Char> chars) {
  model.check(p);
  if (chars.empty()) return {p, p};
  const range r = model.insert(p, chars, [&](const range& future) { model.before_insert(future); });
  model.after_inserted(r);
  model.after_inserted_late(r);
  return r;
}

template <class Char>
range model_insert(basic_simple_text_model<Char>& model, position p,
                   const std::vector<Char>& chars) {
  return model_insert(model, p, std::basic_string_view<Char>(chars.data(), chars.size()));
}

// Erase protocol: nothing for an empty range; the signals carry the erased range in the
// coordinates it had before the erase.
template <class Char>
void model_erase(basic_simple_text_model<Char>& model, const range& r) {
  model.check(r);
  if (r.empty()) return;
  const range erased = r;
  model.before_erase(erased);
  model.erase(erased);
  model.after_erased(erased);
  model.after_erased_late(erased);
}

// Replace protocol: an in-place overwrite on one line; positions do not move, so there is no
// late signal.
template <class Char>
void model_replace(basic_simple_text_model<Char>& model, position p,
                   std::basic_string_view<Char> chars) {
  model.check_overwrite(p, chars);
  if (chars.empty()) return;
  const range r{p, {p.line, p.column + chars.size()}};
  model.before_replace(r);
  model.replace(p, chars);
  model.after_replaced(r);
}

}  // namespace tmvc
