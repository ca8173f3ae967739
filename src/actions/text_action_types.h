#pragma once

#include <cstdint>

#include "actions/doc_access_mode.h"

namespace varnex {

// What an action does with the model's answer.
enum class action_type : std::int32_t {
  rewrite = 0,       // replaces the selected text
  insert = 1,        // goes in at the caret, in place of the selection if there is one
  insert_after = 2,  // goes in after the selected text
};

// What an action may use besides its prompt and the selected text.
enum class text_action_access_mode : std::int32_t {
  none = 0,            // no chat context, no document access
  context = 1,         // the chat context only
  document_read = 2,   // the chat context and the agent's read access
  document_write = 3,  // the chat context and the agent's read-and-edit access
};

// The document access that an action with this mode runs with.
constexpr text::doc_access_mode text_action_doc_access(text_action_access_mode mode) {
  switch (mode) {
    case text_action_access_mode::document_read:
      return text::doc_access_mode::read;
    case text_action_access_mode::document_write:
      return text::doc_access_mode::edit;
    case text_action_access_mode::none:
    case text_action_access_mode::context:
      break;
  }
  return text::doc_access_mode::none;
}

// Whether an action with this mode sends the chat context along.
constexpr bool text_action_uses_chat_context(text_action_access_mode mode) {
  return mode != text_action_access_mode::none;
}

}  // namespace varnex
