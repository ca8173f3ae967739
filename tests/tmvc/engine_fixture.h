#pragma once

#include <string>
#include <string_view>

#include "tmvc/edit_controller.h"

namespace penlark_test {

// The engine without the editor document: model, selection, history and edit controller.
struct engine_parts {
  tmvc::basic_simple_text_model<char16_t> model;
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

}  // namespace penlark_test
