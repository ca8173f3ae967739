#pragma once

#include "ai/tools/descriptors.h"
#include "ai/tools/value_parser.h"
#include "tmvc/position.h"

namespace varnex::text {

namespace detail {

namespace tools = ai::tools;

using line_member = tools::member<"line", tools::integer>;
using column_member = tools::member<"column", tools::integer>;
using position_type = tools::object<line_member, column_member>;
using start_member = tools::member<"start", position_type>;
using end_member = tools::member<"end", position_type>;
using range_type = tools::object<start_member, end_member>;

// The parameter types of the document tools: a place in the text and a stretch of it.
position_type make_position_type();
range_type make_range_type();

}  // namespace detail

using position_value = ai::tools::value_t<detail::position_type>;
using range_value = ai::tools::value_t<detail::range_type>;

// The model's numbers are signed; a position takes the unsigned value with the same bits, so
// a negative number is refused as a very large one.
tmvc::position to_position(const position_value& value);

using get_text_def = ai::tools::tool_def<"get_text">;
using get_text_range_def =
    ai::tools::tool_def<"get_text_range", ai::tools::parameter<detail::range_type>>;
using get_selected_text_def = ai::tools::tool_def<"get_selected_text">;
using insert_text_def =
    ai::tools::tool_def<"insert_text", ai::tools::parameter<detail::position_type>,
                        ai::tools::parameter<ai::tools::string>>;
using replace_text_def =
    ai::tools::tool_def<"replace_text", ai::tools::parameter<detail::range_type>,
                        ai::tools::parameter<ai::tools::string>>;
using delete_text_def =
    ai::tools::tool_def<"delete_text", ai::tools::parameter<detail::range_type>>;

// The definitions of the tools that read the document, in the order the model sees them.
struct document_read_tool_defs {
  get_text_def get_text;
  get_text_range_def get_text_range;
  get_selected_text_def get_selected_text;
};

// The definitions of the tools that change the document, in the order the model sees them.
struct document_edit_tool_defs {
  insert_text_def insert_text;
  replace_text_def replace_text;
  delete_text_def delete_text;
};

// Built once; every agent copies them into its tools.
extern const document_read_tool_defs text_document_tools;
extern const document_edit_tool_defs text_document_edit_tools;

}  // namespace varnex::text
