#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tmvc/edit_controller.h"

namespace penlark_test {

// The engine without the editor document: model, selection, history and edit controller.
struct engine_parts {
  using model_type = tmvc::basic_simple_text_model<char16_t>;

  // Lines per chunk of the line index: tiny chunks make short texts span many chunks.
  explicit engine_parts(std::size_t chunk_lines = model_type::default_chunk_lines)
      : model(chunk_lines) {}

  model_type model;
  tmvc::simple_single_selection_model<char16_t> selection{model};
  tmvc::modification_history<char16_t> history;
  tmvc::std_edit_controller<char16_t> controller{model, selection, history};

  std::u16string text() const {
    return tmvc::characters_str(model, {{0, 0}, tmvc::impl::end_of_text(model)});
  }
  void undo() {
    history.undo([this](tmvc::modification& m) { controller.perform_undo(m); });
  }
  void redo() {
    history.redo([this](tmvc::modification& m) { controller.perform_redo(m); });
  }
};

inline std::string narrow(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// The line index's chunk sizes that the randomised tests run with: the default, and chunks so
// small that their texts cross chunk boundaries all the time.
inline constexpr std::size_t chunk_sizes[] = {
    tmvc::basic_simple_text_model<char16_t>::default_chunk_lines, 1, 3};

}  // namespace penlark_test
