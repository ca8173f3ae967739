#pragma once

#include "core/wide_string.h"

namespace varnex::text {

// The standing instructions that go with a chat message, by the agent's document access.
extern const wstring text_document_read_tools_description;
extern const wstring text_document_read_instructions;
extern const wstring text_document_edit_instructions;

// The standing instructions of the text actions, by type; the read forms add the description
// of the read tools.
extern const wstring text_action_instructions;
extern const wstring text_insert_instructions;
extern const wstring text_insert_after_instructions;
extern const wstring text_action_read_instructions;
extern const wstring text_insert_read_instructions;
extern const wstring text_insert_after_read_instructions;

}  // namespace varnex::text
