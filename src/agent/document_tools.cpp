/*
 * Describes to the model the tools that text_agent runs, and converts the positions that the model
 * sends back. One position type, alone or twice inside a range, serves each tool that takes a
 * place in the text. The tool names are fixed by the definition types; the wording and the
 * parameter names are added here. text_agent builds its tool groups from the two tables.
 */
#include "agent/document_tools.h"

#include <cstdint>

namespace varnex::text {

namespace detail {

// Both numbers count from zero, so 0:0 is the start of the document. A column equal to the line's
// length is accepted as the place after its last character.
position_type make_position_type() {
  return position_type(line_member(u"Zero-based line number in the document"),
                       column_member(u"Zero-based column (character) offset within the line"));
}

// The end is exclusive: 5:10 to 5:13 covers columns 10, 11 and 12, and equal ends make an empty
// range.
range_type make_range_type() {
  return range_type(start_member(u"Start position of the range (inclusive)", make_position_type()),
                    end_member(u"End position of the range (exclusive)", make_position_type()));
}

}  // namespace detail

// Nothing is checked here. A line of -1 becomes 18446744073709551615, which
// text_agent::validate_position() then refuses as out of range.
tmvc::position to_position(const position_value& value) {
  return {static_cast<std::uint64_t>(value.get<"line">()),
          static_cast<std::uint64_t>(value.get<"column">())};
}

namespace {

using ai::tools::parameter;
using detail::make_position_type;
using detail::make_range_type;
using detail::position_type;
using detail::range_type;
using string_type = ai::tools::string;

}  // namespace

// The initialisers follow the member order of document_read_tool_defs. make_range_type() runs
// during static initialisation, so an agent must not be built from another file's static
// initialiser, where this table may not exist yet.
const document_read_tool_defs text_document_tools{
    get_text_def(
        u"Returns the complete text content of the document as a single string. Lines are "
        u"separated by newline characters (\\n). Use this tool to read the full document before "
        u"making targeted edits."),
    get_text_range_def(
        u"Returns the text content within the specified range of the document. The start "
        u"position is inclusive and the end position is exclusive. Use this tool to read a "
        u"specific section of the document without loading the full content.",
        parameter<range_type>(u"range",
                              u"The range of text to retrieve, defined by start (inclusive) and "
                              u"end (exclusive) positions",
                              make_range_type())),
    get_selected_text_def(
        u"Returns the text that is currently selected by the user in the editor. Returns an "
        u"empty string if no text is selected. Use this tool when the user refers to 'the "
        u"selected text' or 'the selection'."),
};

// Parameters keep the order of the handler's arguments in add_edit_tools(): the place or range
// first, then the text. The doubled backslash gives the model the two characters \n and not a line
// break.
const document_edit_tool_defs text_document_edit_tools{
    insert_text_def(
        u"Inserts new text at the specified position in the document. All existing text at and "
        u"after the insertion point is shifted forward. The position must be within the current "
        u"document bounds. Use \\n in the text to insert line breaks.",
        parameter<position_type>(u"position", u"The position at which to insert the text",
                                 make_position_type()),
        parameter<string_type>(u"text", u"The text to insert. Use \\n to insert line breaks.")),
    replace_text_def(
        u"Removes the characters in the specified range and inserts the given text at that "
        u"position. Only the characters within [start, end) are affected \u2014 do NOT include "
        u"surrounding context in the replacement text. The replacement text may be shorter, "
        u"longer, or the same length as the removed range. Example: to fix 'teh' (3 chars) at "
        u"5:10 - 5:13, pass text='the' (3 chars). Example: to fix 'sped' (4 chars) at 2:18 - "
        u"2:22, pass text='speed' (5 chars). Use \\n in the replacement text to introduce line "
        u"breaks.",
        parameter<range_type>(u"range",
                              u"The range of text to replace, defined by start (inclusive) and "
                              u"end (exclusive) positions",
                              make_range_type()),
        parameter<string_type>(u"text",
                               u"The replacement text. Use \\n to introduce line breaks.")),
    delete_text_def(
        u"Deletes all text within the specified range from the document. The start position is "
        u"inclusive and the end position is exclusive. Text after the deleted range is shifted "
        u"back to fill the gap.",
        parameter<range_type>(u"range",
                              u"The range of text to delete, defined by start (inclusive) and "
                              u"end (exclusive) positions",
                              make_range_type())),
};

}  // namespace varnex::text
